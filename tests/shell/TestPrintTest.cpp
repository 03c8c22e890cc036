// The test-print commands: each builds its test job and prints it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include "engine/TestJobs.h"
#include "shell/TestPrintGroup.h"
#include "tests/shell/AppFixture.h"

namespace qlk::test {
namespace {

// One recorded call of the print action: the job contents read at that moment, then the path, the
// int and the bool it was called with.
struct Impressao {
    QByteArray trabalho;  // the job file as it was when handed to the print
    QString arquivo;
    int tipo;
    bool encerrar;
};

// The test prints of a window whose print engine is replaced by a recorder,
// so the job handed over can be compared with the test job of each kind.
class TestPrintTest : public AppTest {
protected:
    // All of this runs before any group exists, since executa builds its group from acoes. The
    // recorder reads TesteQlk.xml during the call, so each entry keeps that call's job even when a
    // later print writes the file again.
    void SetUp() override {
        AppTest::SetUp();
        install.writeFile("ini/QLK.ini", "[Autenticacao]\nConstante=QLKTESTE1234\n");
        acoes.imprimir = [this](const QString& arquivo, int tipo, bool encerrar) {
            impressoes.append({install.readFile("TesteQlk.xml"), arquivo, tipo, encerrar});
        };
        // Returns the field's value at call time rather than a copy taken now, so a test may
        // change impressoraZebra before executa and the group sees the new value.
        acoes.impressoraZebra = [this] { return impressoraZebra; };
    }

    // Builds a fresh group for each call, destroying the previous one, then searches the actions
    // of every child menu by object name; with several matches the last one found is triggered.
    void executa(const char* nome) {
        grupo = std::make_unique<shell::TestPrintGroup>(acoes);
        QAction* acao = nullptr;
        for (QMenu* menu : grupo->findChildren<QMenu*>()) {
            for (QAction* candidata : menu->actions()) {
                if (candidata->objectName() == QLatin1String(nome)) {
                    acao = candidata;
                }
            }
        }
        // A fatal assertion here returns from this helper only; the test goes on, and its own
        // check of the print count then fails too.
        ASSERT_NE(acao, nullptr) << nome;
        acao->trigger();
    }

    shell::TestPrintActions acoes;
    QString impressoraZebra = "Zebra_10x15";
    QList<Impressao> impressoes;
    std::unique_ptr<shell::TestPrintGroup> grupo;
};

// Each case must give exactly one print. For example, mnuEct10x15Vizinho must hand over
// montaXmlTeste("1", 1), the install's TesteQlk.xml path, 0 and false.
TEST_F(TestPrintTest, ItemsPrintTheTestJobOfTheirKindAndNeighbourFlag) {
    struct Case {
        const char* item;
        const char* tipo;
        int vizinho;
    };
    const Case cases[] = {
        {"MenuECTZebra", "1", 0},      {"mnuEct10x15Vizinho", "1", 1},
        {"MenuItem6", "18", 1},        {"mnu3vz", "101", 0},
        {"mnu3vnelk6", "112", 0},      {"CompactoZebra", "48", 0},
        {"MnuAtmEctNovoMod", "23", 0}, {"mnu_artradicional_10x15", "47", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Cleared for each case so that the count and index 0 refer to this item's print alone.
        impressoes.clear();
        executa(c.item);
        ASSERT_EQ(impressoes.size(), 1);
        EXPECT_EQ(impressoes[0].trabalho, engine::montaXmlTeste(c.tipo, c.vizinho));
        EXPECT_EQ(impressoes[0].arquivo, install.path("TesteQlk.xml"));
        EXPECT_EQ(impressoes[0].tipo, 0);
        EXPECT_FALSE(impressoes[0].encerrar);
    }
}

TEST_F(TestPrintTest, TheMainMenuItemsDoWhatTheEctZebraAndFourPerSheetItemsDo) {
    QMenu menu;
    shell::preencheMenuTestes(menu, acoes);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "Etiqueta Correio (Zebra)");
    EXPECT_EQ(menu.actions()[0]->statusTip(), "Imprimir uma etiqueta ECT de teste na zebra");
    EXPECT_EQ(menu.actions()[1]->text(), "Etiqueta Correio (Laser)");
    EXPECT_EQ(menu.actions()[1]->statusTip(),
              "Imprimir uma etiqueta ECT de teste na  Impressora Laser");
    // Triggered in order, so the first print must be the kind "1" job and the second the kind "9"
    // job.
    menu.actions()[0]->trigger();
    menu.actions()[1]->trigger();
    ASSERT_EQ(impressoes.size(), 2);
    EXPECT_EQ(impressoes[0].trabalho, engine::montaXmlTeste("1", 0));
    EXPECT_EQ(impressoes[1].trabalho, engine::montaXmlTeste("9", 0));
}

TEST_F(TestPrintTest, NewZebraModelRefusesThePdfChoiceAndTouchesNoFile) {
    impressoraZebra = "SALVAR EM ARQUIVO PDF";
    install.writeFile("TesteQlk.xml", "anterior");
    install.writeFile("ImpQlk.csv", "dados;\r\n");
    executa("MnuAtmEctNovoMod");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MessageBox::Icon::Error);
    EXPECT_EQ(dialogs.shown()[0].buttons, QStringList{"OK"});
    EXPECT_EQ(dialogs.shown()[0].text,
              "Para esse modelo, não é possível salvar diretamente em PDF. Selecione um novo "
              "modelo de impressora");
    EXPECT_TRUE(impressoes.isEmpty());
    EXPECT_EQ(install.readFile("TesteQlk.xml"), "anterior");
    EXPECT_TRUE(install.exists("ImpQlk.csv"));

    executa("mnuAtmEct2");  // every other item still prints with the PDF choice
    ASSERT_EQ(impressoes.size(), 1);
    EXPECT_FALSE(install.exists("ImpQlk.csv"));
}

TEST_F(TestPrintTest, ATestJobThatCannotBeWrittenIsReportedAndNothingPrints) {
    // A folder in the test job's place makes its write fail.
    install.writeFile("TesteQlk.xml/bloqueio", "x");
    // The failed write stops the print action from being called at all; an error box is shown
    // instead.
    executa("MenuECTZebra");
    EXPECT_TRUE(impressoes.isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro:");
}

TEST_F(TestPrintTest, ButtonsOpenTheirPopupsWithTheirSeparators) {
    shell::TestPrintGroup g(acoes);
    EXPECT_EQ(g.title(), "Testar Impressões");
    struct Case {
        const char* botao;
        const char* legenda;
        const char* popup;
        int separadores;
        bool contexto;
    };
    const Case cases[] = {
        {"cmdTestaECT", "Correios", "MenuECT", 3, false},
        {"cmdTestaNelk", "Tolm/Nelk", "MenuNelk", 2, true},
        {"cmdTestaConteudo", "Conteúdo", "MenuConteudo", 2, false},
        {"cmdDanfe", "Brontel", "MenuDanfe", 2, false},
        {"cmdTestaAtmECT", "Correios", "AtmECT", 1, true},
        {"cmdTestarAtmNelk", "Tolm/Nelk", "AtmNelk", 1, true},
        {"cmdArAtm", "AR 10x15", "AtmAR", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.botao);
        QPushButton* botao = g.botao(c.botao);
        ASSERT_NE(botao, nullptr);
        EXPECT_EQ(botao->text(), QString::fromUtf8(c.legenda));
        QMenu* menu = g.popup(c.popup);
        ASSERT_NE(menu, nullptr);
        int separadores = 0;
        for (QAction* acao : menu->actions()) {
            separadores += acao->isSeparator() ? 1 : 0;
        }
        EXPECT_EQ(separadores, c.separadores);
        // Only the Nelk, AtmECT and AtmNelk buttons use a custom context menu.
        EXPECT_EQ(botao->contextMenuPolicy() == Qt::CustomContextMenu, c.contexto);
        botao->click();
        EXPECT_TRUE(menu->isVisible());
        // Hidden again so the next case's check of visibility starts with no popup open.
        menu->hide();
    }
    EXPECT_TRUE(impressoes.isEmpty());  // opening a popup prints nothing
}

}  // namespace
}  // namespace qlk::test
