/*
 * Builds the credentials form, fills it from the settings store, writes it back once the login is
 * accepted, and hands the login as currently typed to remote requests. The Save and Cancel buttons
 * only emit the page's signals; SettingsPagesLoad runs the save or the reload. Loading is split
 * into two methods so the settings load can place the login and the after-print options on either
 * side of the Travik page. Save, by contrast, writes both sections in one call.
 */
#include "shell/SettingsPagesCredentials.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/TextHelpers.h"
#include "shell/ControlHints.h"
#include "shell/SettingsPagesStore.h"
#include "shell/StoredPasswords.h"

namespace qlk::shell {

SettingsPagesCredentials::SettingsPagesCredentials(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabCredenciais"));
    auto* grupo = new QGroupBox(this);
    auto* campos = new QFormLayout(grupo);
    txtUsr = new QLineEdit(grupo);
    txtUsr->setObjectName(QStringLiteral("txtUsr"));
    // Each field holds at most 255 characters, and save stores at most that after trimming.
    txtUsr->setMaxLength(255);
    defineDica(txtUsr, QStringLiteral("Digite O Usuário Do Sistema Remoto"));
    txtPwd = new QLineEdit(grupo);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setMaxLength(255);
    txtPwd->setEchoMode(QLineEdit::Password);
    defineDica(txtPwd, QStringLiteral("Digite A Senha Do Sistema Remoto"));
    optLiberarAposImpressao = new QCheckBox(QStringLiteral("Liberar Registros (Tolm)"), grupo);
    optLiberarAposImpressao->setObjectName(QStringLiteral("optLiberarAposImpressao"));
    defineDica(optLiberarAposImpressao,
               QStringLiteral("Se Deve Ou Não Liberar O Registro Para Donwload Após a Impressão"));
    chkCriarPostagemAposImpressao =
        new QCheckBox(QStringLiteral("Criar Postagem (Integração MarketPlace)"), grupo);
    chkCriarPostagemAposImpressao->setObjectName(QStringLiteral("chkCriarPostagemAposImpressao"));
    defineDica(chkCriarPostagemAposImpressao,
               QStringLiteral("Se Deve Ou Não Criar a Postagem Na Integração MarketPlace Após A "
                              "Impressão"));
    campos->addRow(QStringLiteral("Usuario"), txtUsr);
    campos->addRow(QStringLiteral("Senha"), txtPwd);
    // An empty row label puts each check box in the field column, under the two text boxes.
    campos->addRow(QString(), optLiberarAposImpressao);
    campos->addRow(QString(), chkCriarPostagemAposImpressao);

    const QString dicaCancelar =
        QStringLiteral("Cancelar (Recarregar Dados Gravados Anteriormente)");
    cmdSalvarBusca = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSalvarBusca->setObjectName(QStringLiteral("cmdSalvarBusca"));
    defineDica(cmdSalvarBusca, QStringLiteral("salvar alterações em usuário e senha e opções"));
    cmdCancelarBusca = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelarBusca->setObjectName(QStringLiteral("cmdCancelarBusca"));
    defineDica(cmdCancelarBusca, dicaCancelar);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdSalvarBusca);
    botoes->addWidget(cmdCancelarBusca);

    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(grupo);
    coluna->addLayout(botoes);
    coluna->addStretch();

    // The buttons only forward to the page's own signals; the page never saves or reloads itself.
    connect(cmdSalvarBusca, &QPushButton::clicked, this, &SettingsPagesCredentials::saveRequested);
    connect(cmdCancelarBusca, &QPushButton::clicked, this,
            &SettingsPagesCredentials::cancelRequested);
}

void SettingsPagesCredentials::loadLogin() {
    txtUsr->setText(store::le(store::kImpressaoAR, "Usuario"));
    // The password is read through senhaGuardada rather than le, since save stores it sealed by
    // Criptografa.
    txtPwd->setText(store::senhaGuardada(store::kImpressaoAR));
}

void SettingsPagesCredentials::loadAfterPrintOptions() {
    // A missing key reads as "0", so both options start unticked on a settings file without them.
    optLiberarAposImpressao->setChecked(
        store::flag(store::kAutomatica, "LiberaAposImpressao", "0"));
    chkCriarPostagemAposImpressao->setChecked(
        store::flag(store::kAutomatica, "CriarPostagemAposImpressao", "0"));
}

bool SettingsPagesCredentials::save() {
    // Trimming happens before the login check, so the text checked with the remote system is the
    // same text the file stores.
    const QString usuario = engine::trimControls(txtUsr->text());
    const QString senha = engine::trimControls(txtPwd->text());
    // On refusal save returns false before any write, so SettingsPagesLoad shows no success box.
    if (!store::loginAccepted(usuario, senha)) {
        return false;
    }
    // Sealed before anything is written: a password that cannot be protected
    // leaves the file as it was.
    const QString guardada = Criptografa(senha);
    // The login goes to section ImpressaoAR and the two options to ImpressaoAutomatica, the same
    // sections loadLogin and loadAfterPrintOptions read.
    store::grava(store::kImpressaoAR, "Usuario", usuario);
    store::grava(store::kImpressaoAR, "Senha", guardada);
    store::grava(store::kAutomatica, "LiberaAposImpressao", optLiberarAposImpressao->isChecked());
    store::grava(store::kAutomatica, "CriarPostagemAposImpressao",
                 chkCriarPostagemAposImpressao->isChecked());
    return true;
}

// Unlike save, the user and password go out exactly as typed, without trimming, whether or not
// they have been saved.
RemoteSearch SettingsPagesCredentials::remoteLogin() const {
    RemoteSearch busca;
    busca.user = txtUsr->text();
    busca.password = txtPwd->text();
    busca.releaseRecord = optLiberarAposImpressao->isChecked();
    busca.createPosting = chkCriarPostagemAposImpressao->isChecked();
    return busca;
}

}  // namespace qlk::shell
