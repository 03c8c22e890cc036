#include "shell/SettingsPagesLoad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <utility>

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/ProgramState.h"
#include "engine/Settings.h"
#include "engine/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/FormBody.h"
#include "shell/MainWindowErrors.h"
#include "shell/RemoteRequests.h"
#include "shell/ScheduledTask.h"
#include "shell/SettingsPagesCredentials.h"
#include "shell/SettingsPagesPrinting.h"
#include "shell/SettingsPagesTravik.h"
#include "shell/StoredPasswords.h"

namespace qlk::shell {
namespace {

const QString kImpressora = QStringLiteral("Impressora");
const QString kImpressao = QStringLiteral("Impressao");
const QString kUltimoArquivo = QStringLiteral("UltimoArquivo");
const QString kImpressaoAR = QStringLiteral("ImpressaoAR");
const QString kAutomatica = QStringLiteral("ImpressaoAutomatica");

QString le(const QString& secao, const char* chave, const QString& padrao = QString()) {
    return engine::LeIni(secao, QLatin1String(chave), padrao);
}

// A stored password is read as the file's bytes: the older scrambled form is
// no UTF-8 text.
QString senhaGuardada(const QString& secao) {
    return Descriptografa(
        engine::LeIniBytes(secao, QStringLiteral("Senha")).value_or(QByteArray()));
}

// A flag is on only for the exact text "1".
bool flag(const QString& secao, const char* chave, const char* padrao) {
    return le(secao, chave, QLatin1String(padrao)) == QLatin1String("1");
}

// Stored numbers are converted strictly: a text that is no decimal number
// stops the load at its key.
int inteiro(const QString& secao, const char* chave, const char* padrao) {
    const QString texto = le(secao, chave, QLatin1String(padrao));
    const std::optional<int> valor = engine::lerInteiro(texto);
    if (!valor) {
        throw engine::EngineError(engine::mensagemInteiroInvalido(texto));
    }
    return *valor;
}

void grava(const QString& secao, const char* chave, const QString& valor) {
    engine::GravaIni(secao, QLatin1String(chave), valor);
}

void grava(const QString& secao, const char* chave, bool ligado) {
    grava(secao, chave, ligado ? QStringLiteral("1") : QStringLiteral("0"));
}

// Selects `nome` in a printer list; a name that is no installed printer
// leaves the list without a selection, so its text is empty.
// A stored name that is no installed printer leaves the list without a
// selection; the list still shows that name, greyed, so that the user and
// the print's messages can tell which printer the settings want.
void selecionaImpressora(QComboBox& lista, const QString& nome) {
    const QSignalBlocker quieto(&lista);
    const int posicao = lista.findText(nome, Qt::MatchExactly);
    lista.setCurrentIndex(posicao);
    if (posicao < 0 && !nome.isEmpty()) {
        lista.setPlaceholderText(nome);
    }
}

bool pastaExiste(const QString& pasta) {
    return !pasta.isEmpty() && platform::isFolder(pasta);
}

void loginRecusado() {
    platform::showError(QStringLiteral("Usuário e/ou Senha Inválidos"));
}

void gravadoComSucesso() {
    platform::showInformation(QStringLiteral("Gravado com Sucesso"));
}

}  // namespace

SettingsPagesLoad::SettingsPagesLoad(SettingsPagesPrinting& impressao,
                                     SettingsPagesCredentials& credenciais,
                                     SettingsPagesTravik& travik, QObject* parent)
    : QObject(parent), impressao_(impressao), credenciais_(credenciais), travik_(travik) {
    const auto carrega = [this] { comErroPadrao([this] { LerConfig(); }); };
    connect(impressao_.cmdSalvarImpressao, &QPushButton::clicked, this,
            [this] { comErroPadrao([this] { cmdSalvarImpressaoClick(true); }); });
    connect(credenciais_.cmdSalvarBusca, &QPushButton::clicked, this,
            [this] { comErroPadrao([this] { cmdSalvarBuscaClick(); }); });
    connect(travik_.cmdSalvarTravik, &QPushButton::clicked, this,
            [this] { comErroPadrao([this] { cmdSalvarTravikClick(); }); });
    connect(impressao_.cmdCancelarImpressao, &QPushButton::clicked, this, carrega);
    connect(credenciais_.cmdCancelarBusca, &QPushButton::clicked, this, carrega);
    connect(travik_.cmdCancelarTravik, &QPushButton::clicked, this, carrega);
}

void SettingsPagesLoad::LerConfig() {
    impressao_.txtDtaUltAtu->setText(le(QStringLiteral("Atualizacoes"), "DtaUltAtu"));
    if (carregaBusca_) {
        carregaBusca_();
    }
    carregaImpressao();

    credenciais_.txtUsr->setText(le(kImpressaoAR, "Usuario"));
    credenciais_.txtPwd->setText(senhaGuardada(kImpressaoAR));

    travik_.txtUsrAuto->setText(le(kAutomatica, "Usuario"));
    travik_.txtPwdAuto->setText(senhaGuardada(kAutomatica));
    travik_.txtMinutos->setValue(inteiro(kAutomatica, "TempoBusca", "30"));
    travik_.cmbTipoImpressaoAutomatica->setCurrentIndex(inteiro(kAutomatica, "TipoImpressao", "0"));
    travik_.cmbOrdemImpressaoAutomatica->setCurrentIndex(
        inteiro(kAutomatica, "OrdemImpressao", "0"));
    travik_.optConfirmarAntesDeImprimir->setChecked(flag(kAutomatica, "ConfirmaImp", "1"));
    // Its change handler runs: an activation without user or password is undone.
    travik_.optConfirmarAtivacao->setChecked(flag(kAutomatica, "AtivaImpressao", "0"));
    credenciais_.optLiberarAposImpressao->setChecked(flag(kAutomatica, "LiberaAposImpressao", "0"));
    credenciais_.chkCriarPostagemAposImpressao->setChecked(
        flag(kAutomatica, "CriarPostagemAposImpressao", "0"));

    cmdSalvarImpressaoClick(false);
}

void SettingsPagesLoad::carregaImpressao() {
    SettingsPagesPrinting& p = impressao_;
    ProgramSettings& c = p.configuracao();
    const QString primeira = p.lst_impzebra->count() > 0 ? p.lst_impzebra->itemText(0) : QString();
    selecionaImpressora(*p.lst_impzebra, le(kImpressora, "PrtZebra", primeira));
    selecionaImpressora(*p.lst_implazer, le(kImpressora, "PrtLaser", primeira));
    p.cmbOrientacaoZebra->setCurrentIndex(inteiro(kImpressora, "OrientacaoZebra", "0"));
    p.lst_implazerChange();

    if (flag(kImpressora, "ImpZebra", "0")) {
        p.chk_viszebra->setChecked(true);
        if (p.lst_impzebra->currentText() == engine::kSalvarEmPdf) {
            p.chk_viszebra->setEnabled(false);
        }
        c.print.directLabel = true;
    } else {
        p.chk_viszebra->setChecked(false);
        c.print.directLabel = false;
    }
    c.print.directSheet = flag(kImpressora, "ImpLaser", "0");
    p.chk_vislazer->setChecked(c.print.directSheet);

    if (flag(kImpressora, "chkPaginar", "1")) {
        p.chkPaginar->setChecked(true);
        p.spnQtde->setValue(inteiro(kImpressora, "spnQtde", "200"));
    } else {
        p.chkPaginar->setChecked(false);
        p.spnQtde->setValue(200);
    }

    c.print.printDate = flag(kImpressao, "ImprimeData", "0");
    p.chkData->setChecked(c.print.printDate);
    c.print.declaration4PerSheet = flag(kImpressao, "chkDecContInt4Folha", "0");
    p.chkDecContInt4Folha->setChecked(c.print.declaration4PerSheet);
    c.noUpdateCheck = flag(kImpressao, "chkNaoVerificarAtualizacoes", "0");
    p.chkNaoVerificarAtualizacoes->setChecked(c.noUpdateCheck);

    const bool monitora = flag(kImpressao, "chkImpDirPer", "0");
    carregaPastaMonitorada(monitora, monitora ? le(kImpressao, "txtImpDirPer") : QString());

    c.print.printWeight = flag(kImpressao, "ImprimePeso", "0");
    p.chkPeso->setChecked(c.print.printWeight);

    // Setting a box runs its handler, which keeps the two models exclusive:
    // with both stored on, the second one wins.
    p.chkNovosModelos1->setChecked(flag(kImpressao, "NovosModelos", "1"));
    c.print.newModels = p.chkNovosModelos1->isChecked();
    p.chkNovosModelos2->setChecked(flag(kImpressao, "NovosModelos2", "0"));
    c.print.newModels2 = p.chkNovosModelos2->isChecked();
    c.print.newModels = p.chkNovosModelos1->isChecked();

    p.chkChancela->setChecked(flag(kImpressao, "Chancela", "1"));
    p.chkOpenPDF->setChecked(flag(kImpressao, "OpenPDF", "1"));
    p.chkNaoItensDanfe->setChecked(flag(kImpressao, "chkNaoItensDanfe", "0"));
    p.chkCodBarDecCont->setChecked(flag(kImpressao, "chkCodBarDecCont", "0"));
    p.chkNaoImprimirPodeAbrir->setChecked(flag(kImpressao, "chkNaoImprimirPodeAbrir", "0"));
    p.chkImpressoAntes->setChecked(flag(kUltimoArquivo, "chkImpressoAntes", "0"));
    p.chkNumerarImpressao->setChecked(flag(kImpressao, "chkNumerarImpressao", "0"));
    p.chkImprimirPostadora->setChecked(flag(kImpressao, "chkImprimirPostadora", "0"));
    p.txtCaminhoPDF->setText(engine::trimControls(le(kImpressao, "CaminhoPDF")));
}

void SettingsPagesLoad::carregaPastaMonitorada(bool ativa, const QString& pasta) {
    SettingsPagesPrinting& p = impressao_;
    const bool liga = ativa && pastaExiste(pasta);
    p.chkImpDirPer->setChecked(liga);
    p.txtImpDirPer->setText(liga ? pasta : QString());
    p.txtImpDirPer->setEnabled(liga);
    p.cmdImpDirPer->setEnabled(liga);
    if (liga) {
        p.ImpPerDir->start();
    } else {
        p.ImpPerDir->stop();
    }
}

void SettingsPagesLoad::cmdSalvarImpressaoClick(bool doBotao) {
    SettingsPagesPrinting& p = impressao_;
    // Both sides export into the PDF folder, so either side's PDF choice needs one.
    const bool pdf = p.lst_implazer->currentText() == engine::kSalvarEmPdf ||
                     p.lst_impzebra->currentText() == engine::kSalvarEmPdf;
    if (pdf && engine::trimControls(p.txtCaminhoPDF->text()).isEmpty()) {
        platform::showError(
            QStringLiteral("Para Salvar As Impressões Em PDF, É Necessário "
                           "Informar O Local Onde Os Arquivos Serão Salvos"));
        return;
    }
    // The folders are checked before anything is written: a Save that stops
    // at one of them leaves the whole file as it was.
    for (const auto& [chave, valor] :
         {std::pair{"txtImpDirPer",
                    p.chkImpDirPer->isChecked() ? p.txtImpDirPer->text() : QString()},
          std::pair{"CaminhoPDF", engine::trimControls(p.txtCaminhoPDF->text())}}) {
        const platform::Result<> aceito = engine::recusaDeValor(QLatin1String(chave), valor);
        if (!aceito) {
            platform::showError(aceito.error());
            return;
        }
    }
    grava(kImpressora, "PrtZebra", p.lst_impzebra->currentText());
    grava(kImpressora, "PrtLaser", p.lst_implazer->currentText());
    grava(kImpressora, "OrientacaoZebra", QString::number(p.cmbOrientacaoZebra->currentIndex()));
    ProgramSettings& c = p.configuracao();
    c.print.directLabel = p.chk_viszebra->isChecked();
    c.print.directSheet = p.chk_vislazer->isChecked();
    grava(kImpressora, "ImpZebra", c.print.directLabel);
    grava(kImpressora, "ImpLaser", c.print.directSheet);
    if (p.chkPaginar->isChecked()) {
        grava(kImpressora, "chkPaginar", true);
        grava(kImpressora, "spnQtde", QString::number(p.spnQtde->value()));
    } else {
        grava(kImpressora, "chkPaginar", false);
        grava(kImpressora, "spnQtde", QStringLiteral("200"));
    }

    c.print.printDate = p.chkData->isChecked();
    c.print.declaration4PerSheet = p.chkDecContInt4Folha->isChecked();
    c.noUpdateCheck = p.chkNaoVerificarAtualizacoes->isChecked();
    grava(kImpressao, "ImprimeData", c.print.printDate);
    grava(kImpressao, "chkDecContInt4Folha", c.print.declaration4PerSheet);
    grava(kImpressao, "chkNaoVerificarAtualizacoes", c.noUpdateCheck);

    gravaPastaMonitorada();

    c.print.printWeight = p.chkPeso->isChecked();
    c.print.newModels = p.chkNovosModelos1->isChecked();
    c.print.newModels2 = p.chkNovosModelos2->isChecked();
    grava(kImpressao, "ImprimePeso", c.print.printWeight);
    grava(kImpressao, "NovosModelos", c.print.newModels);
    grava(kImpressao, "NovosModelos2", c.print.newModels2);
    grava(kImpressao, "Chancela", p.chkChancela->isChecked());
    grava(kImpressao, "chkNaoItensDanfe", p.chkNaoItensDanfe->isChecked());
    grava(kImpressao, "chkCodBarDecCont", p.chkCodBarDecCont->isChecked());
    grava(kImpressao, "chkNaoImprimirPodeAbrir", p.chkNaoImprimirPodeAbrir->isChecked());
    grava(kUltimoArquivo, "chkImpressoAntes", p.chkImpressoAntes->isChecked());
    grava(kImpressao, "chkNumerarImpressao", p.chkNumerarImpressao->isChecked());
    grava(kImpressao, "chkImprimirPostadora", p.chkImprimirPostadora->isChecked());
    grava(kImpressao, "OpenPDF", p.chkOpenPDF->isChecked());
    grava(kImpressao, "CaminhoPDF", engine::trimControls(p.txtCaminhoPDF->text()));

    if (doBotao) {
        gravadoComSucesso();
    }
}

void SettingsPagesLoad::gravaPastaMonitorada() {
    SettingsPagesPrinting& p = impressao_;
    p.txtImpDirPer->setEnabled(false);
    p.cmdImpDirPer->setEnabled(false);
    if (!p.chkImpDirPer->isChecked()) {
        p.txtImpDirPer->clear();
        grava(kImpressao, "chkImpDirPer", false);
        grava(kImpressao, "txtImpDirPer", QString());
        p.ImpPerDir->stop();
        return;
    }
    const QString pasta = p.txtImpDirPer->text();
    if (pastaExiste(pasta)) {
        grava(kImpressao, "chkImpDirPer", true);
        grava(kImpressao, "txtImpDirPer", pasta);
        p.ImpPerDir->start();
        p.txtImpDirPer->setEnabled(true);
        p.cmdImpDirPer->setEnabled(true);
        return;
    }
    platform::showError(
        QStringLiteral("O Diretório ") + pasta +
        QStringLiteral(" Não é válido. Opção de Impressão Periódica Desabilitada."));
    grava(kImpressao, "chkImpDirPer", false);
    grava(kImpressao, "txtImpDirPer", QString());
    p.chkImpDirPer->setChecked(false);
    p.ImpPerDir->stop();
}

void SettingsPagesLoad::cmdSalvarBuscaClick() {
    const QString usuario = engine::trimControls(credenciais_.txtUsr->text());
    const QString senha = engine::trimControls(credenciais_.txtPwd->text());
    if (!ValidaLoginRemoto(usuario, senha)) {
        loginRecusado();
        return;
    }
    // Sealed before anything is written: a password that cannot be protected
    // leaves the file as it was.
    const QString guardada = Criptografa(senha);
    grava(kImpressaoAR, "Usuario", usuario);
    grava(kImpressaoAR, "Senha", guardada);
    grava(kAutomatica, "LiberaAposImpressao", credenciais_.optLiberarAposImpressao->isChecked());
    grava(kAutomatica, "CriarPostagemAposImpressao",
          credenciais_.chkCriarPostagemAposImpressao->isChecked());
    gravadoComSucesso();
}

void SettingsPagesLoad::cmdSalvarTravikClick() {
    const QString usuario = engine::trimControls(travik_.txtUsrAuto->text());
    const QString senha = engine::trimControls(travik_.txtPwdAuto->text());
    if (!ValidaLoginRemoto(usuario, senha)) {
        loginRecusado();
        return;
    }
    const QString guardada = Criptografa(senha);
    const QString minutos = QString::number(travik_.txtMinutos->value());
    grava(kAutomatica, "Usuario", usuario);
    grava(kAutomatica, "Senha", guardada);
    grava(kAutomatica, "TempoBusca", minutos);
    grava(kAutomatica, "TipoImpressao",
          QString::number(travik_.cmbTipoImpressaoAutomatica->currentIndex()));
    grava(kAutomatica, "OrdemImpressao",
          QString::number(travik_.cmbOrdemImpressaoAutomatica->currentIndex()));
    grava(kAutomatica, "ConfirmaImp", travik_.optConfirmarAntesDeImprimir->isChecked());
    if (travik_.optConfirmarAtivacao->isChecked()) {
        AgendaTarefa(false, minutos);
        grava(kAutomatica, "AtivaImpressao", true);
    } else {
        AgendaTarefa(true, minutos);
        grava(kAutomatica, "AtivaImpressao", false);
    }
    grava(kAutomatica, "DataDaAtivacao", platform::now().toString(QStringLiteral("yyyyMMdd")));
    gravadoComSucesso();
}

}  // namespace qlk::shell
