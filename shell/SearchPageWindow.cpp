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

PrintJobFile impressaoDa(FrmPrincipal& janela) {
    return [&janela](const QString& arquivo, int tipo, bool encerrar) {
        janela.imprimir(arquivo, tipo, encerrar);
    };
}

}  // namespace

SearchPage* criaPaginaBusca(FrmPrincipal& janela, QWidget* pai) {
    // The credentials page is read at the moment of each request, saved or not.
    const auto credenciais = [&janela] { return janela.TabCredenciais->credenciais(); };
    return new SearchPage(SearchPageServices{credenciais, impressaoDa(janela)}, pai);
}

FolderPoll* ligaBuscaEPasta(FrmPrincipal& janela) {
    janela.settingsPagesLoad().setCarregaBusca(
        [&janela] { janela.TabBuscarImprimir->carregaConfiguracao(); });
    return ligaPasta(*janela.TabconfiguracoesImpressao,
                     FolderPollServices{impressaoDa(janela),
                                        [&janela] { return janela.pipeline().imprimindo(); },
                                        [&janela] { return janela.pipeline().arquivoMantido(); }},
                     &janela);
}

FolderPoll* ligaPasta(SettingsPagesPrinting& pagina, FolderPollServices servicos, QObject* pai) {
    auto* poller = new FolderPoll(FolderPollSource{[&pagina] { return pagina.pastaMonitorada(); },
                                                   [&pagina] { pagina.paraMonitoramento(); },
                                                   [&pagina] { pagina.retomaMonitoramento(); }},
                                  std::move(servicos), pai);
    QObject::connect(&pagina, &SettingsPagesPrinting::tiquePasta, poller,
                     &FolderPoll::ImpPerDirTimer);
    return poller;
}

AutomaticRunInput entradaAutomatica(const FrmPrincipal& janela) {
    AutomaticRunInput entrada = janela.TabTravik->entradaAutomatica();
    entrada.busca.printDate = janela.TabconfiguracoesImpressao->imprimeData();
    entrada.busca.newModels = engine::NovosModelos;
    return entrada;
}

}  // namespace qlk::shell
