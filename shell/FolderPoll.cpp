#include "shell/FolderPoll.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/Dialogs.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"
#include "shell/FileChooserColumns.h"

namespace qlk::shell {
namespace {

// Bulk mode for the poller's own print only; off afterwards whatever the
// print did, also when start-up had turned it on.
class BulkModeWhilePolling {
public:
    explicit BulkModeWhilePolling(bool* emMassa) : emMassa_(emMassa) { liga(true); }
    ~BulkModeWhilePolling() { liga(false); }
    BulkModeWhilePolling(const BulkModeWhilePolling&) = delete;
    BulkModeWhilePolling& operator=(const BulkModeWhilePolling&) = delete;

private:
    void liga(bool ligado) {
        if (emMassa_ != nullptr) {
            *emMassa_ = ligado;
        }
    }

    bool* emMassa_;
};

// The timer is off while a tick runs and on again when it ends, however it ends.
class TimerOffDuringTick {
public:
    explicit TimerOffDuringTick(const FolderPollSource& fonte) : fonte_(fonte) {
        if (fonte_.pause) {
            fonte_.pause();
        }
    }
    ~TimerOffDuringTick() {
        if (fonte_.resume) {
            fonte_.resume();
        }
    }
    TimerOffDuringTick(const TimerOffDuringTick&) = delete;
    TimerOffDuringTick& operator=(const TimerOffDuringTick&) = delete;

private:
    const FolderPollSource& fonte_;
};

// The extension in any case, as the search for "*.qlk" meets it.
bool ehNomeQlk(const QByteArray& nome) {
    return nome.size() >= 4 && nome.right(4).toLower() == ".qlk";
}

// Prints outside the print engine's own call that are in progress now.
int impressoesEmCurso = 0;

QString caminhoDe(const QString& pasta, const FolderEntry& entrada) {
    return pasta + QLatin1Char('/') + QString::fromUtf8(entrada.nome);
}

// A file as it is now in the folder; nothing when it is gone.
std::optional<FolderEntry> comoEsta(const QString& pasta, const QByteArray& nome) {
    for (const FolderEntry& entrada : entradasQlk(pasta)) {
        if (entrada.nome == nome) {
            return entrada;
        }
    }
    return std::nullopt;
}

// Copies the regular file at the byte path `de` to `para`, whole or not at
// all; false when it cannot. A FIFO planted in the polled folder is refused
// without waiting on it.
bool copiaArquivo(const QByteArray& de, const QString& para) {
    QFile origem;
    if (!platform::openRegularFile(origem, platform::textFromLocalBytes(de))) {
        return false;
    }
    platform::NewFile destino(para);
    if (!destino.open()) {
        return false;
    }
    while (!origem.atEnd()) {
        const QByteArray bloco = origem.read(1 << 16);
        if (bloco.isEmpty() || destino.device().write(bloco) != bloco.size()) {
            return false;
        }
    }
    return bool(destino.commit());
}

// Every box of the poller's print names the job file: a refused file is met
// again at every tick, and the folder may hold many.
class DialogsNamingTheFile final : public platform::Dialogs {
public:
    explicit DialogsNamingTheFile(QString caminho)
        : anterior_(platform::dialogs()), caminho_(std::move(caminho)) {
        platform::setDialogs(this);
    }
    ~DialogsNamingTheFile() override { platform::setDialogs(&anterior_); }
    DialogsNamingTheFile(const DialogsNamingTheFile&) = delete;
    DialogsNamingTheFile& operator=(const DialogsNamingTheFile&) = delete;

    int ask(const platform::MessageBox& caixa) override {
        platform::MessageBox comArquivo = caixa;
        comArquivo.text =
            QStringLiteral("Arquivo: ") + caminho_ + QStringLiteral("\r\r") + caixa.text;
        return anterior_.ask(comArquivo);
    }

private:
    platform::Dialogs& anterior_;
    QString caminho_;
};

}  // namespace

// An exclusive lock on the file's open description: another program polling
// the same folder finds the file taken and leaves it. The lock goes with the
// process, so a poller that dies holds nothing back.
class FileClaim {
public:
    explicit FileClaim(const QByteArray& caminho)
        : fd_(::open(caminho.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        if (fd_ < 0) {
            return;
        }
        // Taken, and still the file of that name: not one that another
        // poller had printed and deleted while this one opened it.
        struct stat aberto {};
        struct stat nome {};
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &aberto) != 0 ||
            ::stat(caminho.constData(), &nome) != 0 || aberto.st_dev != nome.st_dev ||
            aberto.st_ino != nome.st_ino) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileClaim() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    bool tomada() const { return fd_ >= 0; }

private:
    int fd_;
};

bool FolderEntry::nomeLegivel() const {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString texto = utf8(nome);
    return !utf8.hasError();
}

std::vector<FolderEntry> entradasQlk(const QString& pasta) {
    std::vector<FolderEntry> entradas;
    const QByteArray caminho = platform::localBytes(pasta);
    DIR* dir = caminho.isEmpty() ? nullptr : ::opendir(caminho.constData());
    if (dir == nullptr) {
        return entradas;
    }
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray nome(item->d_name);
        if (nome == "." || nome == ".." || !ehNomeQlk(nome)) {
            continue;
        }
        FolderEntry entrada;
        entrada.nome = nome;
        struct stat info {};
        if (::fstatat(::dirfd(dir), item->d_name, &info, 0) == 0) {
            entrada.ehArquivo = S_ISREG(info.st_mode);
            entrada.tamanho = qint64(info.st_size);
            entrada.modificado =
                qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
        }
        entradas.push_back(std::move(entrada));
    }
    ::closedir(dir);
    std::sort(entradas.begin(), entradas.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int ordem =
            QString::fromUtf8(a.nome).compare(QString::fromUtf8(b.nome), Qt::CaseInsensitive);
        return ordem != 0 ? ordem < 0 : a.nome < b.nome;
    });
    return entradas;
}

std::optional<FolderEntry> arquivoDaVez(const QString& pasta,
                                        const std::vector<FolderEntry>& jaImpressos) {
    for (const FolderEntry& entrada : entradasQlk(pasta)) {
        if (std::find(jaImpressos.begin(), jaImpressos.end(), entrada) != jaImpressos.end()) {
            continue;
        }
        if (entrada.nome.contains(' ') || !entrada.ehArquivo) {
            return std::nullopt;
        }
        return entrada;
    }
    return std::nullopt;
}

PrintInProgress::PrintInProgress() {
    ++impressoesEmCurso;
}

PrintInProgress::~PrintInProgress() {
    --impressoesEmCurso;
}

bool PrintInProgress::ativa() {
    return impressoesEmCurso > 0;
}

QString escolhePastaDoSistema(QWidget* pai, const QString& atual) {
    QFileDialog escolha(pai, QString(), atual);
    escolha.setFileMode(QFileDialog::Directory);
    escolha.setOption(QFileDialog::ShowDirsOnly);
    return chosenPath(escolha);
}

FolderPoll::FolderPoll(FolderPollSource fonte, FolderPollServices servicos, QObject* parent)
    : QObject(parent), fonte_(std::move(fonte)), servicos_(std::move(servicos)) {}

FolderPoll::~FolderPoll() = default;

void FolderPoll::ImpPerDirTimer() {
    const TimerOffDuringTick desligado(fonte_);
    // The print engine serves one print at a time: a tick that comes while
    // another print shows its preview or a question waits for a later tick.
    if (PrintInProgress::ativa() || (servicos_.imprimindo && servicos_.imprimindo())) {
        return;
    }
    const QString pasta = fonte_.folder ? fonte_.folder() : QString();
    if (pasta.isEmpty() || !platform::isFolder(pasta)) {
        return;
    }
    // A remembered file that is gone or has changed is printed like a new one.
    const std::vector<FolderEntry> atuais = entradasQlk(pasta);
    std::erase_if(mantidos_, [&atuais](const KeptFile& mantido) {
        return std::find(atuais.begin(), atuais.end(), mantido.entrada) == atuais.end();
    });
    if (!servicos_.imprimir) {
        return;
    }
    // Files that another program polling this folder has taken are passed
    // over, like the remembered ones.
    std::vector<FolderEntry> passados;
    for (const KeptFile& mantido : mantidos_) {
        passados.push_back(mantido.entrada);
    }
    while (const std::optional<FolderEntry> entrada = arquivoDaVez(pasta, passados)) {
        auto reserva =
            std::make_unique<FileClaim>(platform::localBytes(pasta) + '/' + entrada->nome);
        if (!reserva->tomada()) {
            passados.push_back(*entrada);
            continue;
        }
        if (imprime(pasta, *entrada)) {
            if (const std::optional<FolderEntry> agora = comoEsta(pasta, entrada->nome)) {
                // Kept taken while remembered: the other pollers leave it too.
                mantidos_.push_back({*agora, std::move(reserva)});
                avisaMantido(caminhoDe(pasta, *agora));
            }
        }
        return;
    }
}

bool FolderPoll::imprime(const QString& pasta, const FolderEntry& entrada) {
    const BulkModeWhilePolling emMassa(servicos_.emMassa);
    const auto mantido = [this] { return servicos_.arquivoMantido && servicos_.arquivoMantido(); };
    const DialogsNamingTheFile dialogos(caminhoDe(pasta, entrada));
    if (entrada.nomeLegivel()) {
        servicos_.imprimir(caminhoDe(pasta, entrada), 0, false);
        return mantido();
    }
    // A name that no QString path reaches: the engine prints a copy under a
    // readable name, and the poller deletes the original once the copy was read.
    const QByteArray original = platform::localBytes(pasta) + '/' + entrada.nome;
    const QTemporaryDir copias;
    QString legivel = QString::fromUtf8(entrada.nome);
    legivel.replace(QChar(QChar::ReplacementCharacter), QLatin1Char('_'));
    const QString copia = copias.filePath(legivel);
    if (!copias.isValid() || !copiaArquivo(original, copia)) {
        return false;
    }
    servicos_.imprimir(copia, 0, false);
    const bool lida = !QFileInfo::exists(copia) || mantido();
    return lida && ::unlink(original.constData()) != 0;
}

void FolderPoll::avisaMantido(const QString& caminho) const {
    platform::showOk(QStringLiteral("Atenção:"),
                     QStringLiteral("O Arquivo ") + caminho +
                         QStringLiteral(" Foi Impresso, Mas Não Pôde Ser Apagado Da Pasta.\r"
                                        "Ele Não Será Impresso Novamente Enquanto Não For "
                                        "Alterado. Reveja As Permissões Da Pasta Ou Retire O "
                                        "Arquivo Dela."),
                     platform::MessageBox::Icon::Information);
}

}  // namespace qlk::shell
