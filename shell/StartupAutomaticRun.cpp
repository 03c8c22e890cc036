#include "shell/AutomaticRun.h"
#include "shell/FrmPrincipal.h"
#include "shell/SearchPageWindow.h"
#include "shell/SettingsPagesPrinting.h"
#include "shell/Startup.h"

namespace qlk::shell {

// The run prints through the window's print engine; the start-up then ends
// the program without opening the window.
void impressaoAutomaticaNaPartida(FrmPrincipal& janela) {
    // The settings load armed the folder poller; this process polls nothing.
    janela.printingPage().stopPolling();
    executaImpressaoAutomatica(
        entradaAutomatica(janela),
        acoesAutomaticasPadrao([&janela](const QString& arquivo, int tipo, bool encerrar) {
            janela.imprimir(arquivo, tipo, encerrar);
        }));
}

}  // namespace qlk::shell
