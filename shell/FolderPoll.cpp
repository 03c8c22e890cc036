#include "shell/FolderPoll.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "engine/ProgramState.h"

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

}  // namespace

QString primeiroArquivoQlk(const QString& pasta) {
    const QDir dir(pasta, QStringLiteral("*.qlk"), QDir::Name | QDir::IgnoreCase,
                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QStringList nomes = dir.entryList();
    return nomes.isEmpty() ? QString() : nomes.first();
}

QString arquivoDaVez(const QString& pasta) {
    const QString nome = primeiroArquivoQlk(pasta);
    if (nome.isEmpty() || nome.contains(QLatin1Char(' '))) {
        return QString();
    }
    const QString caminho = pasta + QLatin1Char('/') + nome;
    return QFileInfo(caminho).isFile() ? caminho : QString();
}

QString escolhePastaDoSistema(QWidget* pai, const QString& atual) {
    return QFileDialog::getExistingDirectory(pai, QString(), atual);
}

MonitorPasta::MonitorPasta(ControlesPasta controles, ServicosPasta servicos, QObject* parent)
    : QObject(parent), controles_(controles), servicos_(std::move(servicos)) {
    if (!servicos_.escolhePasta) {
        servicos_.escolhePasta = escolhePastaDoSistema;
    }
    connect(controles_.chkImpDirPer, &QCheckBox::clicked, this, &MonitorPasta::chkImpDirPerClick);
    connect(controles_.cmdImpDirPer, &QPushButton::clicked, this, &MonitorPasta::cmdImpDirPerClick);
    connect(controles_.ImpPerDir, &QTimer::timeout, this, &MonitorPasta::ImpPerDirTimer);
    controles_.txtImpDirPer->installEventFilter(this);
}

bool MonitorPasta::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == controles_.txtImpDirPer && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton &&
        controles_.txtImpDirPer->isEnabled()) {
        cmdImpDirPerClick();
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

void MonitorPasta::chkImpDirPerClick() {
    const bool ligado = controles_.chkImpDirPer->isChecked();
    if (!ligado) {
        controles_.txtImpDirPer->clear();
        controles_.ImpPerDir->stop();
    }
    controles_.cmdImpDirPer->setEnabled(ligado);
    controles_.txtImpDirPer->setEnabled(ligado);
}

void MonitorPasta::cmdImpDirPerClick() {
    controles_.cmdImpDirPer->setEnabled(true);
    const QString pasta =
        servicos_.escolhePasta(controles_.cmdImpDirPer->window(), controles_.txtImpDirPer->text());
    if (!pasta.isEmpty() && QDir(pasta).exists()) {
        controles_.txtImpDirPer->setText(pasta);
    }
}

void MonitorPasta::ImpPerDirTimer() {
    const TickDesligado desligado(controles_.ImpPerDir);
    // The print engine serves one print at a time: a tick that comes while
    // another print shows its preview or a question waits for a later tick.
    if (servicos_.imprimindo && servicos_.imprimindo()) {
        return;
    }
    const QString pasta = controles_.txtImpDirPer->text();
    if (!controles_.chkImpDirPer->isChecked() || pasta.isEmpty() || !QDir(pasta).exists()) {
        return;
    }
    const QString arquivo = arquivoDaVez(pasta);
    if (arquivo.isEmpty() || !servicos_.imprimir) {
        return;
    }
    const ModoEmMassa emMassa;
    servicos_.imprimir(arquivo, 0, false);
}

}  // namespace qlk::shell
