#include "shell/SearchPageWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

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
    const auto credenciais = [&janela] {
        const SettingsPagesCredentials& pagina = *janela.TabCredenciais;
        RemoteSearch busca;
        busca.user = pagina.txtUsr->text();
        busca.password = pagina.txtPwd->text();
        busca.releaseRecord = pagina.optLiberarAposImpressao->isChecked();
        busca.createPosting = pagina.chkCriarPostagemAposImpressao->isChecked();
        return busca;
    };
    return new SearchPage(SearchPageServices{credenciais, impressaoDa(janela)}, pai);
}

FolderPoll* ligaBuscaEPasta(FrmPrincipal& janela) {
    janela.settingsPagesLoad().setCarregaBusca(
        [&janela] { janela.TabBuscarImprimir->carregaConfiguracao(); });
    const SettingsPagesPrinting& impressao = *janela.TabconfiguracoesImpressao;
    return new FolderPoll(
        FolderPollControls{impressao.chkImpDirPer, impressao.txtImpDirPer, impressao.cmdImpDirPer,
                           impressao.ImpPerDir},
        FolderPollServices{impressaoDa(janela),
                           [&janela] { return janela.pipeline().imprimindo(); },
                           {},
                           [&janela] { return janela.pipeline().arquivoMantido(); },
                           &janela.configuracao().print.bulk},
        &janela);
}

AutomaticRunInput entradaAutomatica(const FrmPrincipal& janela) {
    const SettingsPagesTravik& travik = *janela.TabTravik;
    AutomaticRunInput entrada;
    entrada.busca.user = travik.txtUsrAuto->text();
    entrada.busca.password = travik.txtPwdAuto->text();
    entrada.busca.order = travik.cmbOrdemImpressaoAutomatica->currentIndex();
    entrada.busca.printDate = janela.TabconfiguracoesImpressao->chkData->isChecked();
    entrada.busca.newModels = janela.configuracao().print.newModels;
    entrada.tipoImpressao = travik.cmbTipoImpressaoAutomatica->currentIndex();
    entrada.confirmar = travik.optConfirmarAntesDeImprimir->isChecked();
    return entrada;
}

}  // namespace qlk::shell
