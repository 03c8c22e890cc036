#pragma once

class QObject;
class QWidget;

namespace qlk::shell {

class FrmPrincipal;
class FolderPoll;
class SearchPage;
class SettingsPagesPrinting;
struct AutomaticRunInput;
struct FolderPollServices;

// Where the search page, the folder poller and the automatic run meet the
// main window: its credentials and printing pages, its print engine.

// The search page of `janela`, reading the credentials page at each request
// and printing through the window's print engine.
SearchPage* criaPaginaBusca(FrmPrincipal& janela, QWidget* pai);

// Hands the search page's part of the settings load to the window's load and
// sets the folder poller on the printing page's folder option and timer. The
// poller holds its print while another print of the engine is in progress.
FolderPoll* ligaBuscaEPasta(FrmPrincipal& janela);

// The poller of `pagina`'s folder option: it reads the folder at each tick,
// saved or not, ticks on the page's timer and holds the timer while it prints.
FolderPoll* connectFolderPoll(SettingsPagesPrinting& pagina, FolderPollServices servicos,
                              QObject* pai);

// The Travik page's values, the printing page's date option and the
// NovosModelos flag, as the automatic run reads them.
AutomaticRunInput entradaAutomatica(const FrmPrincipal& janela);

}  // namespace qlk::shell
