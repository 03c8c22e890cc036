#include "shell/FolderPoll.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/ProgramState.h"
#include "engine/Settings.h"
#include "platform/Dialogs.h"

namespace qlk::shell {
namespace {

// Bulk mode for the poller's own print only; off afterwards whatever the
// print did, also when start-up had turned it on.
class ModoEmMassa {
public:
    ModoEmMassa() { engine::EmMassa = true; }
    ~ModoEmMassa() { engine::EmMassa = false; }
    ModoEmMassa(const ModoEmMassa&) = delete;
    ModoEmMassa& operator=(const ModoEmMassa&) = delete;
};

// The timer is off while a tick runs and on again when it ends, however it ends.
class TickDesligado {
public:
    explicit TickDesligado(QTimer* timer) : timer_(timer) {
        if (timer_ != nullptr) {
            timer_->stop();
        }
    }
    ~TickDesligado() {
        if (timer_ != nullptr) {
            timer_->start();
        }
    }
    TickDesligado(const TickDesligado&) = delete;
    TickDesligado& operator=(const TickDesligado&) = delete;

private:
    QTimer* timer_;
};

// The extension in any case, as the search for "*.qlk" meets it.
bool ehNomeQlk(const QByteArray& nome) {
    return nome.size() >= 4 && nome.right(4).toLower() == ".qlk";
}

// Prints outside the print engine's own call that are in progress now.
int impressoesEmCurso = 0;

QString caminhoDe(const QString& pasta, const EntradaPasta& entrada) {
    return pasta + QLatin1Char('/') + QString::fromUtf8(entrada.nome);
}

// A file as it is now in the folder; nothing when it is gone.
std::optional<EntradaPasta> comoEsta(const QString& pasta, const QByteArray& nome) {
    for (const EntradaPasta& entrada : entradasQlk(pasta)) {
        if (entrada.nome == nome) {
            return entrada;
        }
    }
    return std::nullopt;
}

// Copies the file at the byte path `de` to `para`; false when it cannot.
bool copiaArquivo(const QByteArray& de, const QString& para) {
    const int fd = ::open(de.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    QFile origem;
    if (!origem.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QFile destino(para);
    if (!destino.open(QIODevice::WriteOnly)) {
        return false;
    }
    while (!origem.atEnd()) {
        const QByteArray bloco = origem.read(1 << 16);
        if (bloco.isEmpty() || destino.write(bloco) != bloco.size()) {
            return false;
        }
    }
    return destino.flush();
}

}  // namespace

bool EntradaPasta::nomeLegivel() const {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString texto = utf8(nome);
    return !utf8.hasError();
}

std::vector<EntradaPasta> entradasQlk(const QString& pasta) {
    std::vector<EntradaPasta> entradas;
    const QByteArray caminho = QFile::encodeName(pasta);
    DIR* dir = caminho.isEmpty() ? nullptr : ::opendir(caminho.constData());
    if (dir == nullptr) {
        return entradas;
    }
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray nome(item->d_name);
        if (nome == "." || nome == ".." || !ehNomeQlk(nome)) {
            continue;
        }
        EntradaPasta entrada;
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
    std::sort(entradas.begin(), entradas.end(), [](const EntradaPasta& a, const EntradaPasta& b) {
        const int ordem =
            QString::fromUtf8(a.nome).compare(QString::fromUtf8(b.nome), Qt::CaseInsensitive);
        return ordem != 0 ? ordem < 0 : a.nome < b.nome;
    });
    return entradas;
}

QString primeiroArquivoQlk(const QString& pasta) {
    const std::vector<EntradaPasta> entradas = entradasQlk(pasta);
    return entradas.empty() ? QString() : QString::fromUtf8(entradas.front().nome);
}

std::optional<EntradaPasta> arquivoDaVez(const QString& pasta,
                                         const std::vector<EntradaPasta>& jaImpressos) {
    for (const EntradaPasta& entrada : entradasQlk(pasta)) {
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

ImpressaoEmCurso::ImpressaoEmCurso() {
    ++impressoesEmCurso;
}

ImpressaoEmCurso::~ImpressaoEmCurso() {
    --impressoesEmCurso;
}

bool ImpressaoEmCurso::ativa() {
    return impressoesEmCurso > 0;
}

QString escolhePastaDoSistema(QWidget* pai, const QString& atual) {
    return QFileDialog::getExistingDirectory(pai, QString(), atual);
}

FolderPoll::FolderPoll(ControlesPasta controles, ServicosPasta servicos, QObject* parent)
    : QObject(parent), controles_(controles), servicos_(std::move(servicos)) {
    if (!servicos_.escolhePasta) {
        servicos_.escolhePasta = escolhePastaDoSistema;
    }
    connect(controles_.chkImpDirPer, &QCheckBox::clicked, this, &FolderPoll::chkImpDirPerClick);
    connect(controles_.cmdImpDirPer, &QPushButton::clicked, this, &FolderPoll::cmdImpDirPerClick);
    connect(controles_.ImpPerDir, &QTimer::timeout, this, &FolderPoll::ImpPerDirTimer);
    controles_.txtImpDirPer->installEventFilter(this);
}

bool FolderPoll::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == controles_.txtImpDirPer && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton &&
        controles_.txtImpDirPer->isEnabled()) {
        cmdImpDirPerClick();
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

void FolderPoll::chkImpDirPerClick() {
    const bool ligado = controles_.chkImpDirPer->isChecked();
    if (!ligado) {
        controles_.txtImpDirPer->clear();
        controles_.ImpPerDir->stop();
    }
    controles_.cmdImpDirPer->setEnabled(ligado);
    controles_.txtImpDirPer->setEnabled(ligado);
}

void FolderPoll::cmdImpDirPerClick() {
    controles_.cmdImpDirPer->setEnabled(true);
    const QString pasta =
        servicos_.escolhePasta(controles_.cmdImpDirPer->window(), controles_.txtImpDirPer->text());
    if (pasta.isEmpty() || !QDir(pasta).exists()) {
        return;
    }
    // The folder goes to the settings file at the next Save, as one line.
    const QString recusa = engine::recusaDeValor(QStringLiteral("txtImpDirPer"), pasta);
    if (!recusa.isEmpty()) {
        platform::showError(recusa);
        return;
    }
    controles_.txtImpDirPer->setText(pasta);
}

void FolderPoll::ImpPerDirTimer() {
    const TickDesligado desligado(controles_.ImpPerDir);
    // The print engine serves one print at a time: a tick that comes while
    // another print shows its preview or a question waits for a later tick.
    if (ImpressaoEmCurso::ativa() || (servicos_.imprimindo && servicos_.imprimindo())) {
        return;
    }
    const QString pasta = controles_.txtImpDirPer->text();
    if (!controles_.chkImpDirPer->isChecked() || pasta.isEmpty() || !QDir(pasta).exists()) {
        return;
    }
    // A remembered file that is gone or has changed is printed like a new one.
    const std::vector<EntradaPasta> atuais = entradasQlk(pasta);
    std::erase_if(mantidos_, [&atuais](const EntradaPasta& mantido) {
        return std::find(atuais.begin(), atuais.end(), mantido) == atuais.end();
    });
    const std::optional<EntradaPasta> entrada = arquivoDaVez(pasta, mantidos_);
    if (!entrada || !servicos_.imprimir) {
        return;
    }
    if (imprime(pasta, *entrada)) {
        if (const std::optional<EntradaPasta> agora = comoEsta(pasta, entrada->nome)) {
            mantidos_.push_back(*agora);
            avisaMantido(caminhoDe(pasta, *agora));
        }
    }
}

bool FolderPoll::imprime(const QString& pasta, const EntradaPasta& entrada) {
    const ModoEmMassa emMassa;
    const auto mantido = [this] { return servicos_.arquivoMantido && servicos_.arquivoMantido(); };
    if (entrada.nomeLegivel()) {
        servicos_.imprimir(caminhoDe(pasta, entrada), 0, false);
        return mantido();
    }
    // A name that no QString path reaches: the engine prints a copy under a
    // readable name, and the poller deletes the original once the copy was read.
    const QByteArray original = QFile::encodeName(pasta) + '/' + entrada.nome;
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
