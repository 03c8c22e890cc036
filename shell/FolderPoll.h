#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/PrintQueue.h"

class QWidget;

namespace qlk::shell {

// One entry of a polled folder. File names are bytes on Linux: a name that
// is no valid UTF-8 (written by a program with another character set) is
// met like any other, by its bytes.
struct FolderEntry {
    QByteArray nome;  // the name's bytes
    bool ehArquivo = false;
    qint64 tamanho = -1;
    qint64 modificado = -1;  // nanoseconds since the epoch

    // Whether the name reads as UTF-8 text, so that a QString path reaches it.
    bool nomeLegivel() const;
    bool operator==(const FolderEntry& outra) const = default;
};

// The entries of `pasta` that a search for "*.qlk" meets (files and folders
// alike, hidden ones too, the extension in any case), in name order.
std::vector<FolderEntry> entradasQlk(const QString& pasta);

// The entry a tick prints from `pasta`: the first match that is not in
// `jaImpressos` (files printed but kept by the folder, as they were then),
// when its name holds no blank and it is a file; nothing otherwise. A match
// that is skipped stays the first one, so it holds the folder back until
// someone removes or renames it.
std::optional<FolderEntry> arquivoDaVez(const QString& pasta,
                                        const std::vector<FolderEntry>& jaImpressos = {});

// Marks a print in progress outside the print engine's own call (the
// automatic run, from its fetch and question to its end): while one lives,
// no tick of the poller starts a print, in this process.
class PrintInProgress {
public:
    PrintInProgress();
    ~PrintInProgress();
    PrintInProgress(const PrintInProgress&) = delete;
    PrintInProgress& operator=(const PrintInProgress&) = delete;

    static bool ativa();
};

// What the poller reads of the printing page's folder option, as it is at
// each tick, saved or not.
struct FolderPollSource {
    // The folder to poll: "Imprimir Periodicamente Tudo Do Diretório:"'s
    // folder while that option is ticked, empty otherwise.
    std::function<QString()> folder;
    // The poll's timer (5000 ms, started and stopped by the settings load and
    // Save) is off while a tick runs and on again when it ends.
    std::function<void()> pause;
    std::function<void()> resume;
};

struct FolderPollServices {
    PrintJobFile imprimir;
    // Whether a print is in progress (a preview, question or message of
    // another print runs its own event loop, in which ticks keep coming).
    std::function<bool()> imprimindo;
    // Whether the last print read its job file but could not delete it.
    std::function<bool()> arquivoMantido;
    // The program's bulk mode (the main window's settings value): on for the
    // poller's own print, off afterwards. None: left alone.
    bool* emMassa = nullptr;
};

class FileClaim;

// The folder chooser of the desktop: the chosen folder, empty when cancelled.
QString escolhePastaDoSistema(QWidget* pai, const QString& atual);

// Folder printing: while the option is on, every tick prints the first job
// file of the folder in bulk mode (the records' keys are not checked); the
// print engine deletes the file once it has read it, so the folder drains by
// one file per tick. A file that the folder does not let go is printed once:
// it is remembered by name, size and time until it changes, the user is told
// once, and the files behind it go on. The tick reads the folder option as
// the page shows it, saved or not. Several programs may poll one folder: a tick takes its file
// before it prints it, and passes over the files that another has taken, so that no file is printed
// twice. The print's messages name the file.
class FolderPoll final : public QObject {
    Q_OBJECT
public:
    FolderPoll(FolderPollSource fonte, FolderPollServices servicos, QObject* parent = nullptr);
    ~FolderPoll() override;

    // The tick: the timer is off while it runs and on again afterwards,
    // whatever the print did.
    void ImpPerDirTimer();

private:
    // Prints the entry; true when it was read but is still in the folder.
    bool imprime(const QString& pasta, const FolderEntry& entrada);
    void avisaMantido(const QString& caminho) const;

    struct KeptFile {
        FolderEntry entrada;
        std::unique_ptr<FileClaim> reserva;
    };

    FolderPollSource fonte_;
    FolderPollServices servicos_;
    std::vector<KeptFile> mantidos_;
};

}  // namespace qlk::shell
