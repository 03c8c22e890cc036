#include "shell/SettingsPagesLoad.h"

#include "platform/Dialogs.h"
#include "shell/MainWindowErrors.h"
#include "shell/SettingsPagesCredentials.h"
#include "shell/SettingsPagesPrinting.h"
#include "shell/SettingsPagesTravik.h"

namespace qlk::shell {
namespace {

void gravadoComSucesso() {
    platform::showInformation(QStringLiteral("Gravado com Sucesso"));
}

}  // namespace

SettingsPagesLoad::SettingsPagesLoad(SettingsPagesPrinting& impressao,
                                     SettingsPagesCredentials& credenciais,
                                     SettingsPagesTravik& travik, QObject* parent)
    : QObject(parent), impressao_(impressao), credenciais_(credenciais), travik_(travik) {
    const auto carrega = [this] { comErroPadrao([this] { LerConfig(); }); };
    connect(&impressao_, &SettingsPagesPrinting::gravarPedido, this,
            [this] { comErroPadrao([this] { cmdSalvarImpressaoClick(true); }); });
    connect(&credenciais_, &SettingsPagesCredentials::gravarPedido, this,
            [this] { comErroPadrao([this] { cmdSalvarBuscaClick(); }); });
    connect(&travik_, &SettingsPagesTravik::gravarPedido, this,
            [this] { comErroPadrao([this] { cmdSalvarTravikClick(); }); });
    connect(&impressao_, &SettingsPagesPrinting::cancelarPedido, this, carrega);
    connect(&credenciais_, &SettingsPagesCredentials::cancelarPedido, this, carrega);
    connect(&travik_, &SettingsPagesTravik::cancelarPedido, this, carrega);
}

void SettingsPagesLoad::LerConfig() {
    impressao_.carregaUltimaAtualizacao();
    if (carregaBusca_) {
        carregaBusca_();
    }
    impressao_.carrega();
    credenciais_.carregaLogin();
    travik_.carrega();
    credenciais_.carregaOpcoesAposImpressao();

    cmdSalvarImpressaoClick(false);
}

void SettingsPagesLoad::cmdSalvarImpressaoClick(bool doBotao) {
    if (impressao_.salva() && doBotao) {
        gravadoComSucesso();
    }
}

void SettingsPagesLoad::cmdSalvarBuscaClick() {
    if (credenciais_.salva()) {
        gravadoComSucesso();
    }
}

void SettingsPagesLoad::cmdSalvarTravikClick() {
    if (travik_.salva()) {
        gravadoComSucesso();
    }
}

}  // namespace qlk::shell
