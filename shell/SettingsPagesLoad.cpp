/*
 * Routes the Save and Cancel buttons of the printing, credentials and Travik pages, and runs the
 * full settings load across them in a fixed order. Every handler runs inside comErroPadrao, so an
 * exception from a load or a save is thrown inside the callable handed there rather than straight
 * out of the slot. A Cancel on any of the three pages reruns LerConfig for all of them.
 */
#include "shell/SettingsPagesLoad.h"

#include "platform/Dialogs.h"
#include "shell/DefaultErrorBox.h"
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
    // One reload lambda is shared by all three Cancel buttons.
    const auto carrega = [this] { comErroPadrao([this] { LerConfig(); }); };
    connect(&impressao_, &SettingsPagesPrinting::saveRequested, this,
            [this] { comErroPadrao([this] { cmdSalvarImpressaoClick(true); }); });
    connect(&credenciais_, &SettingsPagesCredentials::saveRequested, this,
            [this] { comErroPadrao([this] { cmdSalvarBuscaClick(); }); });
    connect(&travik_, &SettingsPagesTravik::saveRequested, this,
            [this] { comErroPadrao([this] { cmdSalvarTravikClick(); }); });
    connect(&impressao_, &SettingsPagesPrinting::cancelRequested, this, carrega);
    connect(&credenciais_, &SettingsPagesCredentials::cancelRequested, this, carrega);
    connect(&travik_, &SettingsPagesTravik::cancelRequested, this, carrega);
}

void SettingsPagesLoad::LerConfig() {
    impressao_.loadLastUpdateDay();
    if (searchLoader_) {
        searchLoader_();
    }
    // After the search page, the printing page loads, then the login, the Travik page and the
    // after-print options, in the settings file's section order.
    impressao_.load();
    credenciais_.loadLogin();
    travik_.load();
    credenciais_.loadAfterPrintOptions();

    // The closing Save writes back what the load normalised; for example, a quantity stored as 500
    // with paging off is shown as 200 and written as 200. A false result only skips the success
    // box.
    cmdSalvarImpressaoClick(false);
}

void SettingsPagesLoad::cmdSalvarImpressaoClick(bool doBotao) {
    if (impressao_.save() && doBotao) {
        gravadoComSucesso();
    }
}

void SettingsPagesLoad::cmdSalvarBuscaClick() {
    if (credenciais_.save()) {
        gravadoComSucesso();
    }
}

void SettingsPagesLoad::cmdSalvarTravikClick() {
    if (travik_.save()) {
        gravadoComSucesso();
    }
}

}  // namespace qlk::shell
