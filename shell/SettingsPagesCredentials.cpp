#include "shell/SettingsPagesCredentials.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/MainWindowHints.h"

namespace qlk::shell {

SettingsPagesCredentials::SettingsPagesCredentials(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabCredenciais"));
    auto* grupo = new QGroupBox(this);
    auto* campos = new QFormLayout(grupo);
    txtUsr = new QLineEdit(grupo);
    txtUsr->setObjectName(QStringLiteral("txtUsr"));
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
}

}  // namespace qlk::shell
