#pragma once

#include <QWidget>

#include <functional>

#include "engine/ProgramState.h"
#include "shell/ProgramSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace qlk::shell {

// The printing settings page: printers, printing options, the place of the
// test prints, batch printing and its Save/Cancel buttons. The option
// handlers act on the controls and the settings value `configuracao` (the
// main window's) at once; the settings file changes only through a Save.
class SettingsPagesPrinting final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPagesPrinting(ProgramSettings& configuracao, QWidget* parent = nullptr);

    // The settings value this page and its load and Save write.
    ProgramSettings& configuracao() { return configuracao_; }

    // Offers `impressoras` (installed printers, in the system's order) in both
    // printer lists. The lists can only be picked from, never typed into.
    void preencheImpressoras(const QStringList& impressoras);
    // Puts the group "Testar Impressões" in its place on the page.
    void colocaTestes(QWidget* grupo);

    // The options as the controls show them now, saved or not.
    engine::PrintOptions opcoes() const;
    // Whether the date option is ticked now, saved or not.
    bool printDate() const;

    // The day of the last update check, read from the settings file and shown.
    void loadLastUpdateDay();
    QString lastUpdateDay() const;
    // The page's part of the settings load: printers, options, the polled
    // folder (its timer runs while the folder exists) and the batches; the
    // handlers of the printer lists and the new-model boxes run as a user's
    // choice would run them. Throws engine::EngineError at a stored number
    // that is no number; the keys after it are not applied.
    void load();
    // Stores the page as it shows it. A PDF printer without a PDF folder, or
    // a folder the settings file cannot hold, is refused with its message and
    // nothing is written (false). A polled folder that is gone is reported
    // and stored off.
    bool save();

    // Option handlers.
    void lst_impzebraChange();
    void lst_implazerChange();
    void chkNovosModelosClick();
    void chkNovosModelos2Click();

    // The folder option, as the folder poller reads it: the folder while the
    // option is ticked (saved or not), empty otherwise; the poll's timer
    // (5000 ms, started and stopped by the load and the Save) ticks through
    // pollTick().
    QString polledFolder() const;
    void stopPolling();
    void resumePolling();
    // Unticking stops the polling at once and clears the folder; ticking
    // lets a folder be chosen, and the polling waits for a Save.
    void chkImpDirPerClick();
    // Chooses the folder (the button, or a click on the folder's text).
    void cmdImpDirPerClick();
    // How the folder is chosen (tests answer without a dialog): the chosen
    // folder, empty when cancelled.
    void setFolderChooser(std::function<QString(QWidget* pai, const QString& atual)> escolha) {
        folderChooser_ = std::move(escolha);
    }

Q_SIGNALS:
    // The Save and Cancel buttons.
    void saveRequested();
    void cancelRequested();
    void pollTick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* criaImpressoras();
    QWidget* criaOpcoes();
    QWidget* criaPaginar();
    void carregaPastaMonitorada(bool ativa, const QString& pasta);
    void gravaPastaMonitorada();

    // Group "Impressoras:".
    QComboBox* lst_impzebra = nullptr;
    QCheckBox* chk_viszebra = nullptr;
    QComboBox* cmbOrientacaoZebra = nullptr;
    QComboBox* lst_implazer = nullptr;
    QCheckBox* chk_vislazer = nullptr;
    QLabel* txtCaminhoPDF = nullptr;  // never shown: kept from the file and written back
    QCheckBox* chkOpenPDF = nullptr;  // never shown, likewise

    // Group "Opções:".
    QCheckBox* chkNaoVerificarAtualizacoes = nullptr;
    QCheckBox* chkData = nullptr;
    QCheckBox* chkPeso = nullptr;
    QCheckBox* chkNovosModelos1 = nullptr;
    QCheckBox* chkNovosModelos2 = nullptr;
    QCheckBox* chkChancela = nullptr;
    QCheckBox* chkDecContInt4Folha = nullptr;
    QCheckBox* chkNaoItensDanfe = nullptr;
    QCheckBox* chkImprimirPostadora = nullptr;
    QCheckBox* chkNaoImprimirPodeAbrir = nullptr;
    QCheckBox* chkImpressoAntes = nullptr;
    QCheckBox* chkNumerarImpressao = nullptr;
    QCheckBox* chkCodBarDecCont = nullptr;
    QCheckBox* chkImpDirPer = nullptr;
    QLabel* txtImpDirPer = nullptr;  // the polled folder
    QPushButton* cmdImpDirPer = nullptr;
    // Polls the folder every 5000 ms while the option is on and its folder exists.
    QTimer* ImpPerDir = nullptr;

    QLabel* txtDtaUltAtu = nullptr;  // day of the last update check

    // Group "Paginar Impressões:".
    QCheckBox* chkPaginar = nullptr;
    QSpinBox* spnQtde = nullptr;

    QPushButton* cmdSalvarImpressao = nullptr;
    QPushButton* cmdCancelarImpressao = nullptr;

    std::function<QString(QWidget*, const QString&)> folderChooser_;
    ProgramSettings& configuracao_;
    QWidget* lugarTestes_ = nullptr;
    QWidget* grupoOpcoes_ = nullptr;
};

}  // namespace qlk::shell
