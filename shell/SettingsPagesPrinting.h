#pragma once

#include <QWidget>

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

    // Option handlers.
    void lst_impzebraChange();
    void lst_implazerChange();
    void chkNovosModelosClick();
    void chkNovosModelos2Click();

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

private:
    QWidget* criaImpressoras();
    QWidget* criaOpcoes();
    QWidget* criaPaginar();

    ProgramSettings& configuracao_;
    QWidget* lugarTestes_ = nullptr;
    QWidget* grupoOpcoes_ = nullptr;
};

}  // namespace qlk::shell
