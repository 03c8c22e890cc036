#pragma once

#include <QGroupBox>
#include <QString>

#include <functional>
#include <map>

class QMenu;
class QPushButton;

namespace qlk::engine {
class PrintPipeline;
}

namespace qlk::shell {

// One test print: the object name of its menu item, its caption, the print
// kind handed to the test-job builder (a kind of engine/PrintKinds, or a
// third-copy code: a kind plus 100) and whether the records deliver to a
// neighbour. A null `nome` is a separator.
struct TestPrintItem {
    const char* nome;
    const char* legenda;
    int tipo;
    int vizinho;
};

// One popup of the group "Testar Impressões" and the button that opens it.
struct TestPrintButton {
    const char* grupo;    // the group box holding the button
    const char* botao;    // the button's object name
    const char* legenda;  // its caption
    const char* dica;     // its hint
    const char* popup;    // the popup's object name
    bool menuDeContexto;  // the popup opens on a right click too
};

// The kind whose template cannot go into a PDF file directly.
inline constexpr char kItemSemPdf[] = "MnuAtmEctNovoMod";

// The runs the test prints are made of: build the test job, then print it
// like an opened job file. The label printer's current choice (saved or not)
// decides the PDF guard.
struct TestPrintActions {
    std::function<void(const QString& arquivo, int tipo, bool encerrar)> imprimir;
    std::function<QString()> impressoraZebra;
};

// Runs one test print: the guard, the test job and its print.
void executaTeste(const TestPrintItem& item, const TestPrintActions& acoes);

// The group "Testar Impressões" of the printing page: ten buttons, each with
// its popup menu of test prints.
class TestPrintGroup final : public QGroupBox {
    Q_OBJECT
public:
    TestPrintGroup(TestPrintActions acoes, QWidget* parent = nullptr);

    QMenu* popup(const QString& nome) const;
    QPushButton* botao(const QString& nome) const;

private:
    TestPrintActions acoes_;
    std::map<QString, QMenu*> popups_;
    std::map<QString, QPushButton*> botoes_;
};

// Fills the main menu's submenu "Testar Impressão" with its two items.
void preencheMenuTestes(QMenu& menu, const TestPrintActions& acoes);

}  // namespace qlk::shell
