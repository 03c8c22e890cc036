#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "shell/Queue.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace qlk::shell {

// The first entry that a search of `pasta` for "*.qlk" meets (files and
// folders alike, hidden ones too, the extension in any case), in name order;
// empty when there is none.
QString primeiroArquivoQlk(const QString& pasta);

// The job file a tick of the poller prints from `pasta`: the path of the
// first match when its name holds no blank and it is a file; empty otherwise.
// A match that is skipped stays the first one, so it holds the folder back
// until someone removes or renames it.
QString arquivoDaVez(const QString& pasta);

// The printing page's controls of the folder option, and its timer.
struct ControlesPasta {
    QCheckBox* chkImpDirPer = nullptr;  // "Imprimir Periodicamente Tudo Do Diretório:"
    QLabel* txtImpDirPer = nullptr;     // the polled folder; a click chooses it
    QPushButton* cmdImpDirPer = nullptr;
    QTimer* ImpPerDir = nullptr;  // 5000 ms; started and stopped by the settings load and Save
};

struct ServicosPasta {
    ImprimirArquivo imprimir;
    // Whether a print is in progress (a preview, question or message of
    // another print runs its own event loop, in which ticks keep coming).
    std::function<bool()> imprimindo;
    // The folder chooser: the chosen folder, empty when cancelled.
    std::function<QString(QWidget* pai, const QString& atual)> escolhePasta;
};

// The folder chooser of the desktop.
QString escolhePastaDoSistema(QWidget* pai, const QString& atual);

// Folder printing: while the option is on, every tick prints the first job
// file of the folder in bulk mode (the records' keys are not checked); the
// print engine deletes the file once it has read it, so the folder drains by
// one file per tick. The tick reads the controls, saved or not.
class MonitorPasta final : public QObject {
    Q_OBJECT
public:
    MonitorPasta(ControlesPasta controles, ServicosPasta servicos, QObject* parent = nullptr);

    void chkImpDirPerClick();
    void cmdImpDirPerClick();
    // The tick: the timer is off while it runs and on again afterwards,
    // whatever the print did.
    void ImpPerDirTimer();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    ControlesPasta controles_;
    ServicosPasta servicos_;
};

}  // namespace qlk::shell
