/*
 * Builds the test-print box from static tables that name every popup menu, its items and the
 * buttons that open them. The constructor first creates one menu per popup, keyed by object name.
 * It then builds three group boxes whose buttons find their popup by that name and show it at the
 * mouse position. Choosing an item runs executaTeste under the default error box, which writes a
 * test job for the item's type and neighbour flag and hands the file to the print action.
 * preencheMenuTestes puts two of these tests into another menu.
 */
#include "shell/TestPrintGroup.h"

#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/ProgramState.h"
#include "engine/TestJobs.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/ControlHints.h"
#include "shell/DefaultErrorBox.h"

namespace qlk::shell {
namespace {

// The constructor's loop turns this null-named entry into a separator; criaAcao reads the name and
// caption directly, so it must only receive named items.
constexpr TestPrintItem kSeparador{nullptr, nullptr, 0, 0};

// Every popup's items in menu order; a separator is an item without a name.
struct TestPopup {
    const char* nome;
    std::initializer_list<TestPrintItem> itens;
};

// Each item is a name, a caption, the test type sent to the job generator and the
// neighbour-delivery flag. One type can appear twice with different flags, as 18 does for
// Integrado Zebra with and without neighbour delivery. Every popup named in kBotoes must appear
// here.
const TestPopup kPopups[] = {
    {"MenuECT",
     {{"MenuECTZebra", "Zebra", 1, 0},
      {"MenuECT4Folha", "4xFolha", 9, 0},
      {"MenuECT6Folha", "6xFolha", 10, 0},
      kSeparador,
      {"mnuCartaZebra", "Carta Registrada Zebra", 36, 0},
      {"mnuCarta4xfolha", "Carta Registrada 4xFolha", 37, 0},
      {"MenuCarta6xFolha", "Carta Registrada 6xFolha", 13, 0},
      kSeparador,
      {"mnuEct10x15Vizinho", "Zebra - Entrega No Vizinho", 1, 1},
      {"mnuEct4xFolhaVizinho", "4xFolha - Entrega No Vizinho", 9, 1},
      kSeparador,
      {"MnuMercadoNovoModelo", "Mercado Envios Novo Modelo Zebra", 19, 0}}},
    {"MenuNelk",
     {{"MenuNelkZebra", "Tolm/Nelk Zebra", 4, 0},
      {"MenuNelk4", "Tolm/Nelk 4xFolha", 11, 0},
      {"MenuNelk6", "Tolm/Nelk 6xFolha", 12, 0},
      kSeparador,
      {"MenuItem8", "Endereçamento Zebra", 28, 0},
      {"MenuItem7", "Endereçamento 4xFolha", 29, 0},
      {"MenuItem9", "Endereçamento 6xFolha", 30, 0},
      kSeparador,
      {"MenuItem10", "Entrega No Vizinho Zebra", 31, 1},
      {"MenuItem11", "Entrega No Vizinho 4xFolha", 32, 1},
      {"MenuItem12", "Entrega No Vizinho 6xFolha", 33, 1}}},
    {"MenuConteudo",
     {{"MenuDescricaoComum", "Comum", 14, 0},
      {"MenuDescricaoIntegrado", "Integrado A4/Carta", 15, 0},
      {"MenuItem14", "Integrado A4/Carta + 5", 46, 0},
      {"MnuDecZebra1015", "Zebra 10 x15", 17, 0},
      {"MnuDecIntZebra", "Integrado Zebra 10 x15", 18, 0},
      kSeparador,
      {"MenuItem6", "Integrado Zebra 10 x15 Entrega No Vizinho", 18, 1},
      {"MenuItem2", "Integrado A4/Carta Entrega No Vizinho", 15, 1},
      kSeparador,
      {"MnuMercadoIntegrada1015", "Mercado Envios  Integrada 10 x15", 26, 0},
      {"MnuMercadoIntegradaA4", "Mercado Envios Integrada A4", 25, 0}}},
    {"MenuDanfe",
     {{"MnuKovoZebra", "Zebra", 38, 0},
      {"MnuKovo4Folha", "Laser 4xFolha", 39, 0},
      {"MnuKovo6Folha", "Laser 6xFolha", 40, 0},
      kSeparador,
      {"MnuKovoIZebra", "Integrado Zebra", 41, 0},
      {"MnuKovoI4Folha", "Integrado 4xFolha", 42, 0},
      {"MnuKovoI6Folha", "Integrado 6xFolha", 43, 0},
      kSeparador,
      {"mnuDanfeIZebraViz", "Integrado Zebra Vizinho", 41, 1},
      {"mnuDanfe4FolhaIViz", "Integrado 4xFolha Vizinho", 42, 1}}},
    {"popmenuar",
     {{"mnuarcomum", "Comum", 5, 0},
      {"mnuarcompacto", "Compacto", 7, 0},
      {"mnuarintegrado", "Integrado", 3, 0},
      {"mnu_artradicional_10x15", "&Etiqueta 10x15", 47, 0}}},
    {"popmenuad",
     {{"mnuarcomum1", "Comum", 2, 0},
      {"mnuarcompacto1", "Compacto", 6, 0},
      {"mnuarintegrado1", "Integrado", 8, 0}}},
    {"popmenuae",
     {{"mnuareintegrado", "Integrado", 44, 0},
      {"mnuareenvelopavel", "Envelopável", 45, 0},
      {"CompactoZebra", "10x15", 48, 0}}},
    {"AtmECT",
     {{kItemSemPdf, "Novo Modelo Zebra", 23, 0},
      {"mnuAtmEct2", "Modelo Antigo Zebra", 22, 0},
      kSeparador,
      {"mnu3vz", "3ra Via Zebra", 101, 0},
      {"mnu3v4", "3ra Via 4xFolha", 109, 0},
      {"Mnu3v6", "3ra Via 6xFolha", 110, 0}}},
    {"AtmNelk",
     {{"MnuAtmNelk", "Pré Postagem Zebra", 21, 0},
      kSeparador,
      {"mnu3vnelkz", "3ra Via Zebra", 104, 0},
      {"mnu3vnelk4", "3ra Via 4xFolha", 111, 0},
      {"mnu3vnelk6", "3ra Via 6xFolha", 112, 0}}},
    {"AtmAR", {{"MenuItem5", "Ar Compacto ATM", 20, 0}}},
};

// The three group boxes, top to bottom, and their buttons from left to right.
struct ButtonGroup {
    const char* nome;
    const char* legenda;
};
const ButtonGroup kGrupos[] = {
    {"GroupBox3", "Etiquetas"}, {"GroupBox8", "AR"}, {"GroupBox7", "ATM"}};

// The fields are the group box, the button name, the caption, the hint, the popup it opens and
// whether a right-click opens it too. Within a group, a button's place in the row follows its
// order here.
const TestPrintButton kBotoes[] = {
    {"GroupBox3", "cmdTestaECT", "Correios", "Etiquetas dos modelos correios", "MenuECT", false},
    {"GroupBox3", "cmdTestaNelk", "Tolm/Nelk", "Etiquetas Não Correio (NELK)", "MenuNelk", true},
    {"GroupBox3", "cmdTestaConteudo", "Conteúdo", "Declarações De Conteúdo", "MenuConteudo", false},
    {"GroupBox3", "cmdDanfe", "Brontel", "DANFE Simplificado", "MenuDanfe", false},
    {"GroupBox8", "cmdTestaAT1", "Tradicional", "AR Tradicional", "popmenuar", false},
    {"GroupBox8", "cmdTestaAT2", "Digital", "AR Digital", "popmenuad", false},
    {"GroupBox8", "cmdTestaAT", "Eletrônico", "AR Eletrônico", "popmenuae", false},
    {"GroupBox7", "cmdTestaAtmECT", "Correios", "Etiqueta ECT Modelo ATM", "AtmECT", true},
    {"GroupBox7", "cmdTestarAtmNelk", "Tolm/Nelk", "Etiquetas NELK Modelo ATM", "AtmNelk", true},
    {"GroupBox7", "cmdArAtm", "AR 10x15", "AR Modelo ATM", "AtmAR", false},
};

// The main menu's two test prints, with their own hints.
struct MainMenuItem {
    TestPrintItem item;
    const char* dica;
};
const MainMenuItem kMenuPrincipal[] = {
    {{"mnuEctZebra", "Etiqueta Correio (Zebra)", 1, 0},
     "Imprimir uma etiqueta ECT de teste na zebra"},
    {{"mnuEctLaser", "Etiqueta Correio (Laser)", 9, 0},
     "Imprimir uma etiqueta ECT de teste na  Impressora Laser"},
};

// The tables hold UTF-8 literals with accents, such as "Envelopável", so they are read as UTF-8.
QString texto(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The lambda copies the item and the actions, so the action still works after the caller's
// arguments are gone. Using the menu as the context ends the connection when the menu is
// destroyed, and comErroPadrao catches and reports any exception the test throws.
QAction* criaAcao(QMenu& menu, const TestPrintItem& item, const TestPrintActions& acoes) {
    QAction* acao = menu.addAction(texto(item.legenda));
    acao->setObjectName(texto(item.nome));
    QObject::connect(acao, &QAction::triggered, &menu,
                     [item, acoes] { comErroPadrao([&] { executaTeste(item, acoes); }); });
    return acao;
}

}  // namespace

void executaTeste(const TestPrintItem& item, const TestPrintActions& acoes) {
    // The PDF refusal applies only to the item named kItemSemPdf, and only when a Zebra printer
    // query is given and it reports the save-to-PDF choice.
    if (qstrcmp(item.nome, kItemSemPdf) == 0 && acoes.impressoraZebra &&
        acoes.impressoraZebra() == engine::kSalvarEmPdf) {
        platform::showError(QStringLiteral(
            "Para esse modelo, não é possível salvar diretamente em PDF. Selecione um novo "
            "modelo de impressora"));
        return;
    }
    // The type is sent as decimal text, so the item with type 36 asks for "36"; the neighbour flag
    // passes through unchanged.
    engine::GeraXmlTeste(QString::number(item.tipo), item.vizinho);
    // The print runs only when the generator has left a file at the test path; otherwise
    // executaTeste does nothing more.
    if (platform::pathExists(engine::caminhoXmlTeste())) {
        acoes.imprimir(engine::caminhoXmlTeste(), 0, false);
    }
}

TestPrintGroup::TestPrintGroup(TestPrintActions acoes, QWidget* parent)
    : QGroupBox(QStringLiteral("Testar Impressões"), parent), acoes_(std::move(acoes)) {
    setObjectName(QStringLiteral("GroupBox6"));
    // The menus are made before any button, because each button fetches its menu from popups_ by
    // name; as children of the group, they are destroyed with it.
    for (const TestPopup& definicao : kPopups) {
        auto* menu = new QMenu(this);
        menu->setObjectName(texto(definicao.nome));
        for (const TestPrintItem& item : definicao.itens) {
            if (item.nome == nullptr) {
                menu->addSeparator();
            } else {
                criaAcao(*menu, item, acoes_);
            }
        }
        popups_.emplace(menu->objectName(), menu);
    }

    auto* colunas = new QVBoxLayout(this);
    colunas->setSpacing(2);
    for (const ButtonGroup& grupo : kGrupos) {
        auto* caixa = new QGroupBox(texto(grupo.legenda), this);
        caixa->setObjectName(texto(grupo.nome));
        auto* linha = new QHBoxLayout(caixa);
        linha->setContentsMargins(4, 2, 4, 4);
        // Each group scans the whole button table and keeps the entries whose group name equals
        // its own; qstrcmp compares the text, not the pointers.
        for (const TestPrintButton& definicao : kBotoes) {
            if (qstrcmp(definicao.grupo, grupo.nome) != 0) {
                continue;
            }
            auto* botao = new QPushButton(texto(definicao.legenda), caixa);
            botao->setObjectName(texto(definicao.botao));
            defineDica(botao, texto(definicao.dica));
            // at() throws std::out_of_range when a button names a popup that is missing from
            // kPopups, so the two tables must agree.
            QMenu* menu = popups_.at(texto(definicao.popup));
            connect(botao, &QPushButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
            if (definicao.menuDeContexto) {
                botao->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(botao, &QWidget::customContextMenuRequested, menu,
                        [menu] { menu->popup(QCursor::pos()); });
            }
            linha->addWidget(botao);
            botoes_.emplace(botao->objectName(), botao);
        }
        colunas->addWidget(caixa);
    }
}

// Lookups by object name; an unknown name gives nullptr.
QMenu* TestPrintGroup::popup(const QString& nome) const {
    const auto found = popups_.find(nome);
    return found == popups_.end() ? nullptr : found->second;
}

QPushButton* TestPrintGroup::botao(const QString& nome) const {
    const auto found = botoes_.find(nome);
    return found == botoes_.end() ? nullptr : found->second;
}

// Adds both main-menu tests to the caller's menu, each with its own hint, through the same error
// handling and print path as the popup items.
void preencheMenuTestes(QMenu& menu, const TestPrintActions& acoes) {
    for (const MainMenuItem& definicao : kMenuPrincipal) {
        QAction* acao = criaAcao(menu, definicao.item, acoes);
        defineDica(acao, texto(definicao.dica));
    }
}

}  // namespace qlk::shell
