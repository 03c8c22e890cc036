// The settings load and the three Save buttons, against settings files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <httplib.h>

#include <functional>
#include <thread>

#include "engine/Errors.h"
#include "engine/PrintContext.h"
#include "engine/Settings.h"
#include "platform/Protection.h"
#include "shell/SettingsPagesCredentials.h"
#include "shell/SettingsPagesLoad.h"
#include "shell/SettingsPagesTravik.h"
#include "shell/StoredPasswords.h"
#include "tests/shell/AppFixture.h"

namespace qlk::test {
namespace {

using engine::LeIni;

QString le(const char* secao, const char* chave) {
    return LeIni(QString::fromLatin1(secao), QString::fromLatin1(chave), QStringLiteral("<none>"));
}

// Fixture over AppTest whose carrega runs the window's LerConfig. The checks below show that a
// load also writes back what it loaded: with no file at all, every printing key is present
// afterwards.
class SettingsLoadTest : public AppTest {
protected:
    // Each call reloads every page from whatever ini() last wrote, so a test can change the file
    // or the disk and call it again to see a second load.
    void carrega() { janela().LerConfig(); }
};

// One row of the parameterised load table: name becomes the test's suffix, an empty ini means no
// file is written, and check receives the fixture and the printing page after the load.
struct LoadCase {
    const char* name;
    QByteArray ini;
    std::function<void(SettingsLoadTest&, shell::SettingsPagesPrinting&)> check;
};

// Found by argument-dependent lookup, this makes gtest print a failing parameter as its name
// instead of dumping its bytes and its std::function.
void PrintTo(const LoadCase& caso, std::ostream* os) {
    *os << caso.name;
}

class SettingsLoadCases : public SettingsLoadTest,
                          public ::testing::WithParamInterface<LoadCase> {};

// Writes the case's file, loads once, and leaves every assertion to the case's own lambda.
TEST_P(SettingsLoadCases, LoadShowsAndStores) {
    // The first case has empty bytes, so it starts from the fixture's state with no settings file.
    if (!GetParam().ini.isEmpty()) {
        ini(GetParam().ini);
    }
    carrega();
    GetParam().check(*this, impressao());
}

// Each row's bytes are a whole settings file. Cases run in separate test instances, so no row sees
// another row's file.
const LoadCase kLoadCases[] = {
    {"NoFileShowsDefaultsAndStoresEveryPrintingKey",
     {},
     [](SettingsLoadTest& t, shell::SettingsPagesPrinting& p) {
         // With no stored printer, the label box falls back to the first installed printer, and
         // the load then writes that name back under PrtZebra (see the reads below).
         EXPECT_EQ(control<QComboBox>(p, "lst_impzebra")->currentText(),
                   "Laser_A4");  // the first installed printer
         EXPECT_EQ(control<QComboBox>(p, "lst_implazer")->currentText(), "Laser_A4");
         EXPECT_TRUE(control<QCheckBox>(p, "chkPaginar")->isChecked());
         // Defaults with no file: batches are on, with a count of 200.
         EXPECT_EQ(control<QSpinBox>(p, "spnQtde")->value(), 200);
         EXPECT_TRUE(control<QCheckBox>(p, "chkNovosModelos1")->isChecked());
         EXPECT_TRUE(p.configuracao().print.newModels);
         EXPECT_TRUE(control<QCheckBox>(p, "chkChancela")->isChecked());
         EXPECT_TRUE(control<QCheckBox>(p, "chkOpenPDF")->isChecked());
         // No dialog, because neither printer is the PDF printer, so the missing PDF folder is not
         // checked.
         EXPECT_TRUE(t.dialogs.shown().isEmpty());
         // Every key read from here on was written by the load's own save, since the file did not
         // exist before carrega.
         EXPECT_EQ(le("Impressora", "PrtZebra"), "Laser_A4");
         EXPECT_EQ(le("Impressora", "OrientacaoZebra"), "0");
         EXPECT_EQ(le("Impressora", "ImpZebra"), "0");
         EXPECT_EQ(le("Impressora", "chkPaginar"), "1");
         EXPECT_EQ(le("Impressora", "spnQtde"), "200");
         EXPECT_EQ(le("Impressao", "NovosModelos"), "1");
         EXPECT_EQ(le("Impressao", "NovosModelos2"), "0");
         EXPECT_EQ(le("Impressao", "Chancela"), "1");
         EXPECT_EQ(le("Impressao", "OpenPDF"), "1");
         EXPECT_EQ(le("Impressao", "chkImpDirPer"), "0");
         EXPECT_EQ(le("Impressao", "CaminhoPDF"), "");
         EXPECT_EQ(le("UltimoArquivo", "chkImpressoAntes"), "0");
     }},
    {"BothNewModelsStoredOnLeaveOnlyTheSecond", "[Impressao]\nNovosModelos=1\nNovosModelos2=1\n",
     [](SettingsLoadTest&, shell::SettingsPagesPrinting& p) {
         // With both keys on, the second wins. The first box is cleared, and NovosModelos is
         // stored back as 0.
         EXPECT_FALSE(control<QCheckBox>(p, "chkNovosModelos1")->isChecked());
         EXPECT_TRUE(control<QCheckBox>(p, "chkNovosModelos2")->isChecked());
         EXPECT_FALSE(p.configuracao().print.newModels);
         EXPECT_TRUE(p.configuracao().print.newModels2);
         EXPECT_EQ(le("Impressao", "NovosModelos"), "0");
         EXPECT_EQ(le("Impressao", "NovosModelos2"), "1");
     }},
    {"DirectPrintOffWithThePdfSheetPrinterIsClearedAndLocked",
     "[Impressora]\nPrtLaser=SALVAR EM ARQUIVO PDF\nImpLaser=0\n[Impressao]\nCaminhoPDF=/tmp/pdf\n",
     [](SettingsLoadTest&, shell::SettingsPagesPrinting& p) {
         // With the PDF sheet printer, a stored ImpLaser=0 leaves the box unticked but disabled,
         // so it cannot be switched on; directSheet follows the box.
         EXPECT_EQ(control<QComboBox>(p, "lst_implazer")->currentText(), "SALVAR EM ARQUIVO PDF");
         EXPECT_FALSE(control<QCheckBox>(p, "chk_vislazer")->isChecked());
         EXPECT_FALSE(control<QCheckBox>(p, "chk_vislazer")->isEnabled());
         EXPECT_FALSE(p.configuracao().print.directSheet);
         EXPECT_EQ(le("Impressora", "ImpLaser"), "0");
     }},
    {"DirectPrintOnWithThePdfLabelPrinterLocksItsBox",
     "[Impressora]\nPrtZebra=SALVAR EM ARQUIVO PDF\nImpZebra=1\n[Impressao]\nCaminhoPDF= /tmp/pdf "
     "\n",
     [](SettingsLoadTest&, shell::SettingsPagesPrinting& p) {
         // The label counterpart, stored on: the tick is kept and the box is locked. Choosing the
         // PDF printer locks the box in whichever state the file gave it.
         EXPECT_TRUE(control<QCheckBox>(p, "chk_viszebra")->isChecked());
         EXPECT_FALSE(control<QCheckBox>(p, "chk_viszebra")->isEnabled());
         EXPECT_TRUE(p.configuracao().print.directLabel);
         // The stored " /tmp/pdf " loses its surrounding spaces both on screen and in the file
         // written back.
         EXPECT_EQ(control<QLabel>(p, "txtCaminhoPDF")->text(), "/tmp/pdf");
         EXPECT_EQ(le("Impressao", "CaminhoPDF"), "/tmp/pdf");
     }},
    {"AFolderNameThatIsNotUtf8IsStoredBackAsItWasRead",
     "[Impressora]\nPrtLaser=SALVAR EM ARQUIVO PDF\n[Impressao]\nCaminhoPDF=/tmp/pdf\xE9\n",
     [](SettingsLoadTest&, shell::SettingsPagesPrinting&) {
         // LeIniBytes compares raw bytes, so this passes only if the lone non-UTF-8 byte survives
         // the load's round trip unchanged.
         EXPECT_EQ(engine::LeIniBytes("Impressao", "CaminhoPDF"), QByteArray("/tmp/pdf\xE9"));
     }},
    {"BatchesOffShowAndStoreTwoHundred", "[Impressora]\nchkPaginar=0\nspnQtde=700\n",
     [](SettingsLoadTest&, shell::SettingsPagesPrinting& p) {
         // With batches off, the stored 700 is replaced by 200 both in the spin box and in the
         // file. The next case shows 700 kept when batches are on.
         EXPECT_FALSE(control<QCheckBox>(p, "chkPaginar")->isChecked());
         EXPECT_EQ(control<QSpinBox>(p, "spnQtde")->value(), 200);
         EXPECT_EQ(le("Impressora", "spnQtde"), "200");
         EXPECT_FALSE(p.opcoes().paginar);
     }},
    {"BatchesOnTakeTheStoredCount", "[Impressora]\nchkPaginar=1\nspnQtde=700\n",
     [](SettingsLoadTest&, shell::SettingsPagesPrinting& p) {
         EXPECT_EQ(control<QSpinBox>(p, "spnQtde")->value(), 700);
         EXPECT_EQ(p.opcoes().quantidade, 700);
     }},
    {"PrinterNoLongerInstalledShowsNoneAndStoresEmpty",
     "[Impressora]\nPrtZebra=Velha_Zebra\nPrtLaser=Laser_A4\n",
     [](SettingsLoadTest&, shell::SettingsPagesPrinting& p) {
         // The stored name is no installed printer. The combo selects nothing, the option is empty
         // and PrtZebra is stored empty, while the installed laser name is kept.
         EXPECT_EQ(control<QComboBox>(p, "lst_impzebra")->currentText(), "");
         EXPECT_EQ(p.opcoes().impressoraZebra, "");
         // Shown, and named in the print's messages, though not selected.
         EXPECT_EQ(control<QComboBox>(p, "lst_impzebra")->placeholderText(), "Velha_Zebra");
         EXPECT_EQ(p.opcoes().impressoraZebraGuardada, "Velha_Zebra");
         EXPECT_EQ(p.opcoes().impressoraLaserGuardada, "");
         EXPECT_EQ(le("Impressora", "PrtZebra"), "");
         EXPECT_EQ(le("Impressora", "PrtLaser"), "Laser_A4");
     }},
    {"OnlyTheExactTextOneIsOn",
     "[Impressao]\nImprimeData=true\nImprimePeso=01\nchkDecContInt4Folha=1\n"
     "[UltimoArquivo]\nchkImpressoAntes=1\n",
     [](SettingsLoadTest&, shell::SettingsPagesPrinting& p) {
         // Only the exact text "1" reads as on. "true" and "01" both read as off, and ImprimeData
         // is stored back as "0".
         EXPECT_FALSE(p.configuracao().print.printDate);
         EXPECT_FALSE(p.configuracao().print.printWeight);
         EXPECT_TRUE(p.configuracao().print.declaration4PerSheet);
         EXPECT_TRUE(p.opcoes().impressoAntes);
         EXPECT_EQ(le("Impressao", "ImprimeData"), "0");
     }},
    {"PdfSheetPrinterWithoutFolderRefusesTheLoadsSave",
     "[Impressora]\nPrtLaser=SALVAR EM ARQUIVO PDF\nspnQtde=900\n",
     [](SettingsLoadTest& t, shell::SettingsPagesPrinting&) {
         // A PDF sheet printer with no PDF folder gives exactly one error. In the whole-file
         // compare, spnQtde=900 is untouched and no Impressao section appears, which shows the
         // printing page stored nothing.
         ASSERT_EQ(t.dialogs.shown().size(), 1);
         EXPECT_EQ(t.dialogs.shown()[0].caption, "Erro:");
         EXPECT_EQ(t.dialogs.shown()[0].text,
                   "Para Salvar As Impressões Em PDF, É Necessário Informar O Local Onde Os "
                   "Arquivos Serão Salvos");
         // Only the search page's part of the load, which comes first, wrote.
         EXPECT_EQ(t.ini(),
                   "[Impressora]\nPrtLaser=SALVAR EM ARQUIVO PDF\nspnQtde=900\n"
                   "[ImpressaoAR]\nCampoBusca=0\n");
     }},
    {"PdfLabelPrinterWithoutFolderIsRefusedToo", "[Impressora]\nPrtZebra=SALVAR EM ARQUIVO PDF\n",
     [](SettingsLoadTest& t, shell::SettingsPagesPrinting&) {
         ASSERT_EQ(t.dialogs.shown().size(), 1);
         // The label variant stops just as early: PrtLaser, which the printing page's save would
         // write, is still absent.
         EXPECT_EQ(le("Impressora", "PrtLaser"), "<none>");
     }},
    {"ActivationWithoutPasswordIsUndone",
     "[ImpressaoAutomatica]\nUsuario=loja\nSenha=\nAtivaImpressao=1\n",
     [](SettingsLoadTest& t, shell::SettingsPagesPrinting&) {
         // A stored activation with a user but an empty password is refused with one message, and
         // the activation box is left unticked.
         EXPECT_EQ(t.dialogs.texts(), QStringList{"A Senha Deve Ser Preenchida."});
         EXPECT_FALSE(
             control<QCheckBox>(t.janela().travikPage(), "optConfirmarAtivacao")->isChecked());
     }},
    {"ActivationWithoutUserIsUndone", "[ImpressaoAutomatica]\nAtivaImpressao=1\n",
     [](SettingsLoadTest& t, shell::SettingsPagesPrinting&) {
         // With neither user nor password, only the user message appears, so the user is checked
         // first and the check stops at the first failure.
         EXPECT_EQ(t.dialogs.texts(), QStringList{"O Usuário Deve Ser Preenchido."});
         EXPECT_FALSE(
             control<QCheckBox>(t.janela().travikPage(), "optConfirmarAtivacao")->isChecked());
     }},
    {"TravikMinutesAreKeptWithinTenToSixty",
     "[ImpressaoAutomatica]\nTempoBusca=5\nTipoImpressao=12\nOrdemImpressao=8\nConfirmaImp=0\n",
     [](SettingsLoadTest& t, shell::SettingsPagesPrinting&) {
         // TempoBusca=5 is raised to the lower bound of 10. TipoImpressao=12 selects the same
         // entry that setCurrentIndex(12) stores as "12" in the Travik Save test.
         const shell::SettingsPagesTravik& travik = t.janela().travikPage();
         EXPECT_EQ(control<QSpinBox>(travik, "txtMinutos")->value(), 10);
         EXPECT_EQ(control<QComboBox>(travik, "cmbTipoImpressaoAutomatica")->currentText(),
                   "Etiqueta ECT (Zebra) + AR Comum");
         EXPECT_EQ(control<QComboBox>(travik, "cmbOrdemImpressaoAutomatica")->currentText(),
                   "Nome do Destinatário");
         EXPECT_FALSE(control<QCheckBox>(travik, "optConfirmarAntesDeImprimir")->isChecked());
     }},
};

// The name generator turns each row's name into the test's suffix; gtest requires it to hold only
// letters, digits and underscores, as every name here does.
INSTANTIATE_TEST_SUITE_P(Files, SettingsLoadCases, ::testing::ValuesIn(kLoadCases),
                         [](const auto& caso) { return std::string(caso.param.name); });

// OrientacaoZebra=um is not a number, so the load throws EngineError. The load does not report it
// in a dialog.
TEST_F(SettingsLoadTest, AStoredNumberThatIsNoNumberStopsTheLoadAtItsKey) {
    // OrientacaoZebra sits between a key expected on screen and one expected not applied, so the
    // checks below pin where the load stops.
    ini("[Impressora]\nPrtZebra=Zebra_10x15\nOrientacaoZebra=um\nImpZebra=1\n");
    EXPECT_THROW(carrega(), engine::EngineError);
    // The keys before it are shown, the ones after it are not, and the
    // load's Save never ran.
    EXPECT_EQ(control<QComboBox>(impressao(), "lst_impzebra")->currentText(), "Zebra_10x15");
    EXPECT_FALSE(control<QCheckBox>(impressao(), "chk_viszebra")->isChecked());
    // The only addition to the file is the search page's CampoBusca=0, written by the part of the
    // load that runs before the printing page.
    EXPECT_EQ(ini(),
              "[Impressora]\nPrtZebra=Zebra_10x15\nOrientacaoZebra=um\nImpZebra=1\n"
              "[ImpressaoAR]\nCampoBusca=0\n");
}

// A polled folder that does not exist is switched off at load: the box is unticked, the timer
// stopped, the button disabled, the flag stored as 0 and the path emptied, with no dialog (the
// Save at 348 does warn).
TEST_F(SettingsLoadTest, APolledFolderThatIsMissingIsStoredOffAndStaysOff) {
    QTemporaryDir base;
    const QString pasta = base.filePath("entrada");
    ini("[Impressao]\nchkImpDirPer=1\ntxtImpDirPer=" + pasta.toUtf8() + "\n");
    carrega();
    EXPECT_FALSE(control<QCheckBox>(impressao(), "chkImpDirPer")->isChecked());
    EXPECT_FALSE(control<QTimer>(impressao(), "ImpPerDir")->isActive());
    EXPECT_FALSE(control<QPushButton>(impressao(), "cmdImpDirPer")->isEnabled());
    EXPECT_EQ(le("Impressao", "chkImpDirPer"), "0");
    EXPECT_EQ(le("Impressao", "txtImpDirPer"), "");
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Creating the folder and reloading still gives off, because the file now holds chkImpDirPer=0
    // and an empty path.
    ASSERT_TRUE(QDir().mkpath(pasta));
    carrega();
    EXPECT_FALSE(control<QCheckBox>(impressao(), "chkImpDirPer")->isChecked());
    EXPECT_FALSE(control<QTimer>(impressao(), "ImpPerDir")->isActive());
}

// With the folder present, polling starts at load on a 5000 ms timer, and the path is kept both on
// screen and in the file.
TEST_F(SettingsLoadTest, AnExistingPolledFolderStartsThePolling) {
    QTemporaryDir pasta;
    ini("[Impressao]\nchkImpDirPer=1\ntxtImpDirPer=" + pasta.path().toUtf8() + "\n");
    carrega();
    EXPECT_TRUE(control<QCheckBox>(impressao(), "chkImpDirPer")->isChecked());
    EXPECT_EQ(control<QLabel>(impressao(), "txtImpDirPer")->text(), pasta.path());
    EXPECT_TRUE(control<QPushButton>(impressao(), "cmdImpDirPer")->isEnabled());
    EXPECT_TRUE(control<QTimer>(impressao(), "ImpPerDir")->isActive());
    EXPECT_EQ(control<QTimer>(impressao(), "ImpPerDir")->interval(), 5000);
    EXPECT_EQ(le("Impressao", "txtImpDirPer"), pasta.path());
}

// contextoDaImpressao reads the controls as they stand. The unsaved choices reach the options,
// while the file keeps the Laser_A4 stored by the load.
TEST_F(SettingsLoadTest, TheLiveOptionsAreTheControlsUnsaved) {
    carrega();
    control<QComboBox>(impressao(), "lst_impzebra")->setCurrentText("Zebra_10x15");
    control<QComboBox>(impressao(), "cmbOrientacaoZebra")->setCurrentIndex(1);
    control<QCheckBox>(impressao(), "chkNumerarImpressao")->setChecked(true);
    const engine::PrintOptions opcoes = janela().contextoDaImpressao().options;
    EXPECT_EQ(opcoes.impressoraZebra, "Zebra_10x15");
    EXPECT_EQ(opcoes.orientacaoZebra, 1);
    EXPECT_TRUE(opcoes.numerarImpressao);
    EXPECT_EQ(le("Impressora", "PrtZebra"), "Laser_A4");
}

// Unlike a load, choosing the PDF printer by hand ticks direct print and locks it, and the
// configuration follows at once. Going back to an installed printer unlocks the box but keeps the
// tick.
TEST_F(SettingsLoadTest, PickingThePdfPrinterLocksDirectPrintAtOnce) {
    carrega();
    shell::SettingsPagesPrinting& p = impressao();
    control<QComboBox>(p, "lst_implazer")->setCurrentText("SALVAR EM ARQUIVO PDF");
    // The page's reaction is in lst_implazerChange, which the test calls itself after each
    // setCurrentText.
    p.lst_implazerChange();
    EXPECT_TRUE(control<QCheckBox>(p, "chk_vislazer")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(p, "chk_vislazer")->isEnabled());
    EXPECT_TRUE(janela().configuracao().print.directSheet);
    control<QComboBox>(p, "lst_implazer")->setCurrentText("Laser_A4");
    p.lst_implazerChange();
    EXPECT_TRUE(control<QCheckBox>(p, "chk_vislazer")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(p, "chk_vislazer")->isChecked());  // the tick stays
    EXPECT_EQ(le("Impressora", "PrtLaser"), "Laser_A4");              // the file waits for a Save
}

// What a print reads of the settings: each setting stored on alone, the
// others off, turns on its own field of the print's context and no other.
TEST_F(SettingsLoadTest, EachSettingReachesItsOwnFieldOfThePrintsContext) {
    // One print context flag: campo is a pointer to the bool member. secao and chave give the key
    // that turns it on; bulk has none, so it must read false in every run.
    struct Campo {
        const char* nome;
        bool engine::PrintContext::*campo;
        const char* secao;  // with the key: the setting that turns it on; none for bulk mode
        const char* chave;
    };
    const Campo campos[] = {
        {"directLabel", &engine::PrintContext::directLabel, "Impressora", "ImpZebra"},
        {"directSheet", &engine::PrintContext::directSheet, "Impressora", "ImpLaser"},
        {"printDate", &engine::PrintContext::printDate, "Impressao", "ImprimeData"},
        {"newModels", &engine::PrintContext::newModels, "Impressao", "NovosModelos"},
        {"newModels2", &engine::PrintContext::newModels2, "Impressao", "NovosModelos2"},
        {"declaration4PerSheet", &engine::PrintContext::declaration4PerSheet, "Impressao",
         "chkDecContInt4Folha"},
        {"bulk", &engine::PrintContext::bulk, nullptr, nullptr},
    };
    // Each setting on alone, and first all of them off.
    for (const Campo* ligado = nullptr; ligado != std::end(campos);
         ligado = ligado == nullptr ? campos : ligado + 1) {
        // Bulk cannot be switched on from the file, so its pass is skipped.
        if (ligado != nullptr && ligado->chave == nullptr) {
            continue;
        }
        SCOPED_TRACE(ligado != nullptr ? ligado->chave : "all off");
        // Both printers are installed ones, so neither is the PDF printer, which would lock direct
        // print or refuse the load.
        QByteArray conteudo = "[Impressora]\nPrtZebra=Zebra_10x15\nPrtLaser=Laser_A4\n";
        // For the printDate pass this builds the printer lines, ImpZebra=0 and ImpLaser=0, then
        // "[Impressao]" followed by ImprimeData=1 and the three other keys at 0. The explicit
        // zeros matter, since newModels defaults to on.
        for (const char* secao : {"Impressora", "Impressao"}) {
            conteudo += QByteArray(secao) == "Impressora" ? "" : "[Impressao]\n";
            for (const Campo& campo : campos) {
                if (campo.secao != nullptr && QByteArray(campo.secao) == secao) {
                    conteudo += campo.chave + QByteArray(&campo == ligado ? "=1\n" : "=0\n");
                }
            }
        }
        ini(conteudo);
        carrega();
        const engine::PrintContext contexto = janela().contextoDaImpressao();
        for (const Campo& campo : campos) {
            // A flag is expected on only when its own entry is the one switched on, compared by
            // address. In the all-off pass ligado is null, so every flag must be false.
            EXPECT_EQ(contexto.*(campo.campo), &campo == ligado) << campo.nome;
        }
    }
}

// A click, unlike setChecked, runs the page's handlers. Each box clears the other, and the two
// configuration flags follow on both clicks.
TEST_F(SettingsLoadTest, TheNewModelBoxesExcludeEachOther) {
    carrega();
    control<QCheckBox>(impressao(), "chkNovosModelos2")->click();
    EXPECT_FALSE(control<QCheckBox>(impressao(), "chkNovosModelos1")->isChecked());
    EXPECT_TRUE(janela().configuracao().print.newModels2);
    EXPECT_FALSE(janela().configuracao().print.newModels);
    control<QCheckBox>(impressao(), "chkNovosModelos1")->click();
    EXPECT_FALSE(control<QCheckBox>(impressao(), "chkNovosModelos2")->isChecked());
    EXPECT_TRUE(janela().configuracao().print.newModels);
    EXPECT_FALSE(janela().configuracao().print.newModels2);
}

// A successful printing Save shows one Information dialog, writes the controls and updates the
// live configuration in the same click.
TEST_F(SettingsLoadTest, PrintingSaveConfirmsAndStoresTheControls) {
    carrega();
    control<QCheckBox>(impressao(), "chkPeso")->setChecked(true);
    control<QCheckBox>(impressao(), "chk_viszebra")->setChecked(true);
    control<QPushButton>(impressao(), "cmdSalvarImpressao")->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Informação:");
    EXPECT_EQ(dialogs.shown()[0].text, "Gravado com Sucesso");
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MessageBox::Icon::Information);
    EXPECT_EQ(le("Impressao", "ImprimePeso"), "1");
    EXPECT_EQ(le("Impressora", "ImpZebra"), "1");
    EXPECT_TRUE(janela().configuracao().print.printWeight);
    EXPECT_TRUE(janela().configuracao().print.directLabel);
}

// The folder is removed between the load and the Save. The Save warns and still completes, storing
// polling as off with an empty path and stopping the timer.
TEST_F(SettingsLoadTest, PrintingSaveRefusesAPolledFolderThatIsGone) {
    QTemporaryDir pasta;
    ini("[Impressao]\nchkImpDirPer=1\ntxtImpDirPer=" + pasta.path().toUtf8() + "\n");
    carrega();
    const QString caminho = pasta.path();
    pasta.remove();
    control<QPushButton>(impressao(), "cmdSalvarImpressao")->click();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].text, "O Diretório " + caminho +
                                           " Não é válido. Opção de Impressão Periódica "
                                           "Desabilitada.");
    EXPECT_EQ(dialogs.shown()[1].text, "Gravado com Sucesso");
    EXPECT_EQ(le("Impressao", "chkImpDirPer"), "0");
    EXPECT_EQ(le("Impressao", "txtImpDirPer"), "");
    EXPECT_FALSE(control<QCheckBox>(impressao(), "chkImpDirPer")->isChecked());
    EXPECT_FALSE(control<QTimer>(impressao(), "ImpPerDir")->isActive());
    EXPECT_FALSE(control<QPushButton>(impressao(), "cmdImpDirPer")->isEnabled());
}

// A folder whose name holds a line break never reaches the file: the Save
// shows the refusal and writes nothing at all.
TEST_F(SettingsLoadTest, PrintingSaveRefusesAFolderWithALineBreak) {
    // Each line break in the name would start a line of its own if written raw. mkpath must
    // succeed first, so the Save meets a folder that really exists.
    QTemporaryDir base;
    const QString pasta = base.filePath("a\n[Autenticacao]\nConstante=EVILCONST123");
    ASSERT_TRUE(QDir().mkpath(pasta));
    carrega();
    // Taken after the load's own save, so the compare below covers only what the Save button did.
    const QByteArray antes = ini();
    control<QCheckBox>(impressao(), "chkImpDirPer")->setChecked(true);
    control<QLabel>(impressao(), "txtImpDirPer")->setText(pasta);
    control<QCheckBox>(impressao(), "chkPeso")->setChecked(true);
    control<QPushButton>(impressao(), "cmdSalvarImpressao")->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    EXPECT_TRUE(dialogs.shown()[0].text.contains("txtImpDirPer"));
    // Byte for byte unchanged, including the chkPeso tick, so the refusal happens before any key
    // is written.
    EXPECT_EQ(ini(), antes);
}

// Cancel on the Travik page also restores the unsaved changes on the printing and credentials
// pages from the file.
TEST_F(SettingsLoadTest, EveryCancelReloadsEveryPage) {
    ini("[Impressao]\nImprimePeso=1\n[ImpressaoAR]\nUsuario=loja\n");
    carrega();
    control<QCheckBox>(impressao(), "chkPeso")->setChecked(false);
    control<QLineEdit>(janela().credentialsPage(), "txtUsr")->setText("outro");
    control<QPushButton>(janela().travikPage(), "cmdCancelarTravik")->click();
    EXPECT_TRUE(control<QCheckBox>(impressao(), "chkPeso")->isChecked());
    EXPECT_EQ(control<QLineEdit>(janela().credentialsPage(), "txtUsr")->text(), "loja");
}

// The file is broken after the load. Cancel's reload hits the non-number, and the error reaches a
// dialog quoting the bad text instead of escaping the click.
TEST_F(SettingsLoadTest, ACancelThatFailsIsReportedAndTheProgramGoesOn) {
    carrega();
    ini("[Impressora]\nspnQtde=duzentos\n");
    control<QPushButton>(impressao(), "cmdCancelarImpressao")->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    EXPECT_TRUE(dialogs.shown()[0].text.contains("duzentos"));
}

// --- The two Save buttons that check the login first -----------------------

// A remote login script on 127.0.0.1 that accepts one user and password, and
// a `crontab` of our own first on PATH that notes every call.
class LoginSaveTest : public SettingsLoadTest {
protected:
    // The base SetUp runs first so the fixture's window and file exist before the URL is written
    // into them.
    void SetUp() override {
        SettingsLoadTest::SetUp();
        servidor.Post(
            "/LoginRemoto.php", [this](const httplib::Request& req, httplib::Response& res) {
                // Counts every login request; TravikRefusedLeavesTheTaskAlone expects exactly one
                // after a single click.
                ++logins;
                // Only these two form bodies are accepted. The second is the one
                // AnOlderScrambledPasswordIsReadFromItsBytes sends.
                const bool ok = req.body == "Login=loja&Senha=s3nha" ||
                                req.body == "Login=loja&Senha=s3nh%7E%C2%BE";
                res.set_content(ok ? R"({"Status":true})" : R"({"Status":false})", "text/html");
            });
        // The operating system picks a free loopback port, which is then written into the
        // LoginRemoto URL.
        porta = servidor.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { servidor.listen_after_bind(); });
        // Spinning until the server runs means no Save can post before the listener is ready.
        while (!servidor.is_running()) {
            std::this_thread::yield();
        }
        // This replaces the whole file, so a test that needs more keys appends to ini() to keep
        // the URL.
        ini("[URLs]\nLoginRemoto=http://127.0.0.1:" + QByteArray::number(porta) +
            "/LoginRemoto.php\n");

        // The key file lives under a temporary home and is registered as the user protection.
        // TearDown unregisters it before the unique_ptr member is destroyed.
        protecao = std::make_unique<platform::KeyFileProtection>(home.filePath("QLK"));
        platform::setUserProtection(protecao.get());

        QFile crontab(bin.filePath("crontab"));
        ASSERT_TRUE(crontab.open(QIODevice::WriteOnly));
        // The script appends its arguments to calls. When the first argument is "-", it stores
        // standard input as the new table, which is how "crontab -" receives a table.
        crontab.write(
            "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho \"$*\" >> \"$d/calls\"\n"
            "[ \"$1\" = - ] && cat > \"$d/table\"\nexit 0\n");
        crontab.close();
        // Owner execute permission is required for the shell to run the script when it is found on
        // PATH.
        crontab.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        // Prepended, so this script is found before any other crontab.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
        // The load runs last, so the pages see the test server's URL and the PATH above.
        carrega();
    }
    // The server is stopped before the join, so listen_after_bind returns and the thread can end.
    // PATH is restored for the tests that follow.
    void TearDown() override {
        qputenv("PATH", oldPath);
        platform::setUserProtection(nullptr);
        servidor.stop();
        thread.join();
        SettingsLoadTest::TearDown();
    }
    // Reads a file written by the script, or returns empty if it was never written. An empty calls
    // therefore means crontab never ran.
    QByteArray crontab(const char* nome) const {
        QFile file(bin.filePath(nome));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    httplib::Server servidor;
    std::thread thread;
    int porta = 0;
    int logins = 0;
    QTemporaryDir home;
    QTemporaryDir bin;
    QByteArray oldPath;
    std::unique_ptr<platform::KeyFileProtection> protecao;
};

// The surrounding spaces are trimmed before the login, so the server sees "loja"/"s3nha" and
// accepts them. The password is stored sealed, and the next load shows it again.
TEST_F(LoginSaveTest, CredentialsAcceptedAreStoredTrimmedWithThePasswordSealed) {
    shell::SettingsPagesCredentials& c = janela().credentialsPage();
    control<QLineEdit>(c, "txtUsr")->setText("  loja ");
    control<QLineEdit>(c, "txtPwd")->setText(" s3nha");
    control<QCheckBox>(c, "optLiberarAposImpressao")->setChecked(true);
    control<QPushButton>(c, "cmdSalvarBusca")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Gravado com Sucesso"});
    EXPECT_EQ(le("ImpressaoAR", "Usuario"), "loja");
    const QString guardada = le("ImpressaoAR", "Senha");
    // Neither the stored value nor any other part of the file holds the plain password.
    EXPECT_FALSE(guardada.contains("s3nha"));
    EXPECT_FALSE(ini().contains("s3nha"));
    EXPECT_EQ(le("ImpressaoAutomatica", "LiberaAposImpressao"), "1");
    EXPECT_EQ(le("ImpressaoAutomatica", "CriarPostagemAposImpressao"), "0");
    // The next load shows the password again.
    control<QLineEdit>(c, "txtPwd")->clear();
    carrega();
    EXPECT_EQ(control<QLineEdit>(c, "txtPwd")->text(), "s3nha");
}

// An older scrambled password whose bytes are no UTF-8 ("~" and "¾" shift
// out of it) is shown as it was saved, logs in, and is stored sealed.
TEST_F(LoginSaveTest, AnOlderScrambledPasswordIsReadFromItsBytes) {
    // Appended after ini(), so the [URLs] section from SetUp is kept. These Senha bytes are not
    // valid UTF-8, so the load must read them as bytes.
    ini(ini() + "[ImpressaoAR]\nUsuario=loja\nSenha=u5pj\x80\xC4\xC0\n");
    carrega();
    shell::SettingsPagesCredentials& c = janela().credentialsPage();
    EXPECT_EQ(control<QLineEdit>(c, "txtPwd")->text(), "s3nh~¾");
    control<QPushButton>(c, "cmdSalvarBusca")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Gravado com Sucesso"});
    // After one Save the password is rewritten in the sealed form marked by kMarcaProtegida, and
    // the reload below still shows the same text.
    EXPECT_TRUE(le("ImpressaoAR", "Senha").startsWith(shell::kMarcaProtegida));
    control<QLineEdit>(c, "txtPwd")->clear();
    carrega();
    EXPECT_EQ(control<QLineEdit>(c, "txtPwd")->text(), "s3nh~¾");
}

// A refused login shows one error and leaves the file byte for byte as it was.
TEST_F(LoginSaveTest, ARefusedLoginStoresNothing) {
    const QByteArray antes = ini();
    control<QLineEdit>(janela().credentialsPage(), "txtUsr")->setText("loja");
    control<QLineEdit>(janela().credentialsPage(), "txtPwd")->setText("errada");
    control<QPushButton>(janela().credentialsPage(), "cmdSalvarBusca")->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    EXPECT_EQ(dialogs.shown()[0].text, "Usuário e/ou Senha Inválidos");
    EXPECT_EQ(ini(), antes);
}

// On an accepted login, the Travik Save stores its fields and activation, and installs a crontab
// line that runs every minute with the interval in QLK_MINUTOS, tagged with the QLKAutomatico
// comment.
TEST_F(LoginSaveTest, TravikAcceptedInstallsTheTaskAndStoresTheDay) {
    shell::SettingsPagesTravik& t = janela().travikPage();
    control<QLineEdit>(t, "txtUsrAuto")->setText("loja");
    control<QLineEdit>(t, "txtPwdAuto")->setText("s3nha");
    control<QSpinBox>(t, "txtMinutos")->setValue(15);
    control<QComboBox>(t, "cmbTipoImpressaoAutomatica")->setCurrentIndex(12);
    control<QCheckBox>(t, "optConfirmarAtivacao")->setChecked(true);
    control<QPushButton>(t, "cmdSalvarTravik")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Gravado com Sucesso"});
    EXPECT_EQ(le("ImpressaoAutomatica", "Usuario"), "loja");
    EXPECT_EQ(le("ImpressaoAutomatica", "TempoBusca"), "15");
    EXPECT_EQ(le("ImpressaoAutomatica", "TipoImpressao"), "12");
    EXPECT_EQ(le("ImpressaoAutomatica", "AtivaImpressao"), "1");
    EXPECT_EQ(le("ImpressaoAutomatica", "DataDaAtivacao"), "20260309");
    EXPECT_FALSE(ini().contains("s3nha"));
    // The table comes from the script's "-" branch, so it holds exactly what the Save piped to
    // crontab.
    EXPECT_TRUE(crontab("table").contains("* * * * * QLK_MINUTOS=15 "));
    EXPECT_TRUE(crontab("table").contains("ImpressaoAutomatica # QLKAutomatico"));
}

// The minutes typed by hand: one outside 10 to 60 becomes the nearest
// allowed value when the typing ends, not the value shown before.
TEST(TravikIntervalTest, ATypedNumberOutsideTheRangeTakesTheNearestAllowedOne) {
    const struct {
        const char* digitado;
        int esperado;
    } cases[] = {{"5", 10}, {"0", 10}, {"99", 60}, {"61", 60}, {"1000", 60}, {"45", 45}};
    for (const auto& c : cases) {
        shell::SettingsPagesTravik pagina;
        control<QSpinBox>(pagina, "txtMinutos")->setValue(30);
        control<QSpinBox>(pagina, "txtMinutos")->show();
        control<QSpinBox>(pagina, "txtMinutos")->selectAll();
        QTest::keyClicks(control<QSpinBox>(pagina, "txtMinutos"), QString::fromLatin1(c.digitado));
        QTest::keyClick(control<QSpinBox>(pagina, "txtMinutos"), Qt::Key_Return);
        EXPECT_EQ(control<QSpinBox>(pagina, "txtMinutos")->value(), c.esperado) << c.digitado;
        EXPECT_EQ(control<QSpinBox>(pagina, "txtMinutos")->text(), QString::number(c.esperado))
            << c.digitado;
    }
}

// With optConfirmarAtivacao unticked, the Save stores activation as 0 and pipes a table through
// "crontab -" that no longer carries the QLKAutomatico line.
TEST_F(LoginSaveTest, TravikDeactivatedRemovesTheTask) {
    shell::SettingsPagesTravik& t = janela().travikPage();
    control<QLineEdit>(t, "txtUsrAuto")->setText("loja");
    control<QLineEdit>(t, "txtPwdAuto")->setText("s3nha");
    control<QPushButton>(t, "cmdSalvarTravik")->click();
    EXPECT_EQ(le("ImpressaoAutomatica", "AtivaImpressao"), "0");
    EXPECT_TRUE(crontab("calls").contains("-"));
    EXPECT_FALSE(crontab("table").contains("QLKAutomatico"));
}

// A refused login posts once, never runs crontab and changes nothing in the file.
TEST_F(LoginSaveTest, TravikRefusedLeavesTheTaskAlone) {
    const QByteArray antes = ini();
    shell::SettingsPagesTravik& t = janela().travikPage();
    control<QLineEdit>(t, "txtUsrAuto")->setText("loja");
    control<QLineEdit>(t, "txtPwdAuto")->setText("outra");
    control<QCheckBox>(t, "optConfirmarAtivacao")->setChecked(true);
    control<QPushButton>(t, "cmdSalvarTravik")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Usuário e/ou Senha Inválidos"});
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(crontab("calls").isEmpty());
    EXPECT_EQ(ini(), antes);
}

// Tab walks the printing page as it lies on the screen: the left column
// (printers, the test prints between them and the batches) top to bottom,
// then the right one (options, Save, Cancel); within a row, left to right.
TEST_F(SettingsLoadTest, TabOnThePrintingPageFollowsTheScreen) {
    // MostraAba(1) brings the printing page forward. The window must be active, or setFocus and
    // the Tab presses below would not move the focus.
    shell::FrmPrincipal& j = janela();
    j.MostraAba(1);
    j.show();
    j.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    shell::SettingsPagesPrinting& pagina = impressao();
    // The x position of this checkbox's parent marks where the right column starts; any control
    // further left belongs to the left column.
    const int direita = control<QCheckBox>(pagina, "chkNaoVerificarAtualizacoes")
                            ->parentWidget()
                            ->mapTo(&j, QPoint())
                            .x();
    const auto lugar = [&j](const QWidget* w) { return QRect(w->mapTo(&j, QPoint()), w->size()); };
    // Earlier on the screen: a column to the left, or above, or beside to the left.
    const auto antes = [&](const QWidget* a, const QWidget* b) {
        const QRect ra = lugar(a);
        const QRect rb = lugar(b);
        const bool esquerdaA = ra.x() < direita;
        const bool esquerdaB = rb.x() < direita;
        if (esquerdaA != esquerdaB) {
            return esquerdaA;
        }
        if (ra.center().y() < rb.top() || rb.center().y() < ra.top()) {
            return ra.center().y() < rb.top();
        }
        return ra.x() < rb.x();
    };
    // The walk starts at the label printer combo, the first control of the left column.
    control<QComboBox>(pagina, "lst_impzebra")->setFocus();
    QList<QWidget*> caminho;
    // 80 presses are assumed to be enough to go round the page. Only the first visit to each page
    // control is kept, and focus that leaves the page is skipped.
    for (int passo = 0; passo < 80; ++passo) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        if (pagina.isAncestorOf(foco) && !caminho.contains(foco)) {
            caminho.append(foco);
        }
        QTest::keyClick(foco, Qt::Key_Tab);
    }
    QStringList nomes;
    for (const QWidget* w : caminho) {
        nomes.append(w->objectName());
    }
    // The walk goes round the page once: every step goes on along the screen
    // but one, from the last control back to the first.
    QStringList voltas;
    // Every consecutive pair is checked, including last to first. Exactly one backward step means
    // the walk is a single loop in screen order.
    for (qsizetype i = 0; i < caminho.size(); ++i) {
        const QWidget* de = caminho[i];
        const QWidget* para = caminho[(i + 1) % caminho.size()];
        if (!antes(de, para)) {
            voltas.append(de->objectName() + " -> " + para->objectName());
        }
    }
    EXPECT_EQ(voltas.size(), 1) << voltas.join(", ").toStdString() << "\n"
                                << nomes.join(' ').toStdString();
    // Both buttons must be reached by Tab at all, not merely left out of order.
    EXPECT_TRUE(nomes.contains(QStringLiteral("cmdTestaECT"))) << nomes.join(' ').toStdString();
    EXPECT_TRUE(nomes.contains(QStringLiteral("cmdCancelarImpressao")));
}

}  // namespace
}  // namespace qlk::test
