#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

#include "engine/PrintContext.h"
#include "shell/ProgramSettings.h"
#include "shell/SearchPage.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace qlk::engine {
class PrintPipeline;
}

namespace qlk::shell {

class SettingsPagesLoad;
class FrmEnviarImagemAssinatura;
class TestPrintGroup;
struct TestPrintActions;
class FolderPoll;
class SettingsPagesCredentials;
class SettingsPagesPrinting;
class SettingsPagesTravik;

// The program's working window: four pages of which one is shown at a time,
// the main menu, the status bar, the tray icon, and the print engine with its
// report objects. Closing it (menu "Sair", F4, "&Sair (F4)", the tray's
// "Fechar", the close box) runs the close handling and ends the program.
class FrmPrincipal final : public QMainWindow {
    Q_OBJECT
public:
    explicit FrmPrincipal(QWidget* parent = nullptr);
    ~FrmPrincipal() override;

    // Shows only page `Indice` (0 to 3) of the page control and makes it current.
    void MostraAba(int Indice);
    // From now on the hints go to the first panel of the status bar.
    void MostraHint();

    // The print engine's one way in.
    void imprimir(const QString& arquivo, int tipo, bool encerrar);
    engine::PrintPipeline& pipeline() { return *pipeline_; }
    // The settings the pages and start-up give, read by every print.
    ProgramSettings& configuracao() { return configuracao_; }
    const ProgramSettings& configuracao() const { return configuracao_; }
    // What a print that starts now reads: the settings, the printing page's
    // controls as they are now (saved or not) and the stored margins.
    engine::PrintContext contextoDaImpressao() const;

    // Loads every page from the settings file (also the Cancel buttons).
    void LerConfig();
    SettingsPagesLoad& settingsPagesLoad() { return *settingsPagesLoad_; }

    // The signature form that "Assinatura (Declaração Conteúdo)" shows.
    void setFormAssinatura(FrmEnviarImagemAssinatura* form) { formAssinatura_ = form; }

    // How the open command asks for a job file (tests answer without a dialog);
    // an empty text means the user cancelled.
    void setEscolhaArquivo(std::function<QString()> escolha) {
        escolhaArquivo_ = std::move(escolha);
    }

    // Menu and button commands.
    void MnuArquivoAbrirClick();
    void MnuArquivoBuscaClick() { MostraAba(0); }
    void MnuArquivoSairClick() { close(); }
    void MnuConfiguracoesImpressaoClick() { MostraAba(1); }
    void MnuconfiguracoesBuscaClick() { MostraAba(2); }
    void mnuConfiguracoesTravikClick() { MostraAba(3); }
    void mnuAssDecContClick();
    void mnuAjudaAjudaClick();
    void mnuAjudaVerificarAtualizacoesClick();
    void mnuForcarAtualizacaoClick();
    void MenuItem13Click();  // "Chat On Line"
    void mnuAjudaSobreClick();
    void cmdSair1Click();  // "&Minimizar"
    void cmdSairClick() { close(); }
    void mnuConfigurarClick();  // tray "&Voltar Ao Normal"
    void RelogioTimer();

    // Whether the desktop has a notification area (tests say so themselves);
    // an empty function asks the desktop.
    static void setBandejaDisponivel(std::function<bool()> disponivel);

    // The address of the support chat page.
    static QString enderecoChat();

    // The window's pages, each with its own functions, and the folder poller.
    SearchPage& searchPage() { return *TabBuscarImprimir; }
    SettingsPagesPrinting& printingPage() { return *TabconfiguracoesImpressao; }
    const SettingsPagesPrinting& printingPage() const { return *TabconfiguracoesImpressao; }
    SettingsPagesCredentials& credentialsPage() { return *TabCredenciais; }
    SettingsPagesTravik& travikPage() { return *TabTravik; }
    const SettingsPagesTravik& travikPage() const { return *TabTravik; }
    FolderPoll& folderPoll() { return *folderPoll_; }

    // Shows the menu item "Travik", hidden until the start-up has run.
    void showTravikMenu();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void criaMenus();
    QWidget* criaBarraInferior();
    void criaBandeja();
    void mostraDica(const QString& dica);
    // The tray behaviour: the window leaves the screen and the task bar for
    // the notification-area icon.
    void escondeNaBandeja();
    // Shows the window again when the notification area it hides in has gone.
    void voltaSeABandejaSumiu();

    TestPrintActions acoesDeTeste();
    // The about box and the daily check on close.
    void mostraSobre();
    void verificacaoDiariaAoFechar();

    // The page control and its pages.
    QTabWidget* Tabs = nullptr;
    SearchPage* TabBuscarImprimir = nullptr;
    SettingsPagesPrinting* TabconfiguracoesImpressao = nullptr;
    SettingsPagesCredentials* TabCredenciais = nullptr;
    SettingsPagesTravik* TabTravik = nullptr;
    TestPrintGroup* testes = nullptr;
    // Prints the polled folder's job files on the printing page's timer.
    FolderPoll* folderPoll_ = nullptr;

    // Menu items.
    QAction* MnuArquivoAbrir = nullptr;
    QAction* MnuArquivoBusca = nullptr;
    QMenu* mnuTestarImpressao = nullptr;
    QAction* MnuArquivoSair = nullptr;
    QAction* MnuConfiguracoesImpressao = nullptr;
    QAction* MnuconfiguracoesBusca = nullptr;
    QAction* mnuConfiguracoesTravik = nullptr;
    QAction* mnuAssDecCont = nullptr;
    QAction* mnuAjudaAjuda = nullptr;
    QAction* mnuAjudaVerificarAtualizacoes = nullptr;
    QAction* mnuForcarAtualizacao = nullptr;
    QAction* MenuItem13 = nullptr;
    QAction* mnuAjudaSobre = nullptr;

    // Status bar panels: hint, clock, version.
    QLabel* pnHint = nullptr;
    QLabel* pnRelogio = nullptr;
    QLabel* pnVersao = nullptr;
    QPushButton* cmdMinimizar = nullptr;
    QPushButton* cmdSair = nullptr;
    QTimer* Relogio = nullptr;

    QSystemTrayIcon* Minimizador = nullptr;
    QMenu* mnuTray = nullptr;

    ProgramSettings configuracao_;
    std::unique_ptr<engine::PrintPipeline> pipeline_;
    SettingsPagesLoad* settingsPagesLoad_ = nullptr;
    FrmEnviarImagemAssinatura* formAssinatura_ = nullptr;
    std::function<QString()> escolhaArquivo_;
    bool mostraDicas_ = false;
};

}  // namespace qlk::shell
