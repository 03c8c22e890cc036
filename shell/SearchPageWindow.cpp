/*
 * Builds the search page and the folder poller from a FrmPrincipal and gathers the automatic run's
 * input. Each piece gets lambdas that capture the window or the printing page by reference and
 * read them only when called. So the credentials, the engine's state and the polled folder are
 * taken as they stand at each request or tick, and the window and the page must outlive the
 * objects made here. The poller's ticks come from the printing page's pollTick signal, which that
 * page's timer drives.
 */
#include "shell/SearchPageWindow.h"

#include "engine/PrintPipeline.h"
#include "engine/ProgramState.h"
#include "shell/AutomaticRun.h"
#include "shell/FolderPoll.h"
#include "shell/FrmPrincipal.h"
#include "shell/SearchPage.h"
#include "shell/SettingsPagesCredentials.h"
#include "shell/SettingsPagesLoad.h"
#include "shell/SettingsPagesPrinting.h"
#include "shell/SettingsPagesTravik.h"

namespace qlk::shell {
namespace {

// Every print, from the search page or the poller, goes to the window's imprimir with the file,
// the print type and the flag unchanged; the returned function keeps a reference to the window.
PrintJobFile impressaoDa(FrmPrincipal& janela) {
    return [&janela](const QString& arquivo, int tipo, bool encerrar) {
        janela.imprimir(arquivo, tipo, encerrar);
    };
}

}  // namespace

SearchPage* criaPaginaBusca(FrmPrincipal& janela, QWidget* pai) {
    // The credentials page is read at the moment of each request, saved or not.
    const auto credenciais = [&janela] { return janela.credentialsPage().remoteLogin(); };
    return new SearchPage(SearchPageServices{credenciais, impressaoDa(janela)}, pai);
}

FolderPoll* ligaBuscaEPasta(FrmPrincipal& janela) {
    // The load calls this at its search-page step, after the last-update day and before the
    // printing page loads.
    janela.settingsPagesLoad().setSearchLoader(
        [&janela] { janela.searchPage().carregaConfiguracao(); });
    // The poller is given the engine's busy state and kept file as functions read at each tick,
    // and the bulk settings as the address inside the window's configuration rather than a copy.
    return connectFolderPoll(
        janela.printingPage(),
        FolderPollServices{impressaoDa(janela),
                           [&janela] { return janela.pipeline().imprimindo(); },
                           [&janela] { return janela.pipeline().arquivoMantido(); },
                           &janela.configuracao().print.bulk},
        &janela);
}

FolderPoll* connectFolderPoll(SettingsPagesPrinting& pagina, FolderPollServices servicos,
                              QObject* pai) {
    auto* poller = new FolderPoll(FolderPollSource{[&pagina] { return pagina.polledFolder(); },
                                                   [&pagina] { pagina.stopPolling(); },
                                                   [&pagina] { pagina.resumePolling(); }},
                                  std::move(servicos), pai);
    // The poller is the connection's context object, so the connection ends when the poller is
    // destroyed; the poller itself is owned by pai.
    QObject::connect(&pagina, &SettingsPagesPrinting::pollTick, poller,
                     &FolderPoll::ImpPerDirTimer);
    return poller;
}

AutomaticRunInput entradaAutomatica(const FrmPrincipal& janela) {
    AutomaticRunInput entrada = janela.travikPage().automaticRunInput();
    // The Travik values are taken first and these two fields overwrite theirs; the date comes from
    // the printing page's check box as shown, saved or not.
    entrada.busca.printDate = janela.printingPage().printDate();
    entrada.busca.newModels = janela.configuracao().print.newModels;
    return entrada;
}

}  // namespace qlk::shell
