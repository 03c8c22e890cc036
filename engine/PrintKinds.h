#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

namespace qlk::engine {

// What decides between the template variants of a kind, read at print time.
enum ConditionFlag : std::uint16_t {
    kSmallLabel = 1 << 0,               // the label measured below 13 cm high
    kFirstNewModels = 1 << 1,           // NovosModelos on, NovosModelos2 off
    kSecondNewModels = 1 << 2,          // NovosModelos off, NovosModelos2 on
    kAnyNewModels = 1 << 3,             // NovosModelos or NovosModelos2 on
    kMarketplace = 1 << 4,              // first row's mlivre is "1"
    kTwoLetterAcronym = 1 << 5,         // first row's sigla_AD has exactly 2 characters
    kNoInvoiceItems = 1 << 6,           // chkNaoItensDanfe ticked
    kDeclarationFourPerSheet = 1 << 7,  // DecContInt4Folha on
};

// A condition as the flags that must hold and those that must not.
struct Condition {
    std::uint16_t required = 0;
    std::uint16_t forbidden = 0;
    constexpr bool holds(std::uint16_t estado) const {
        return (estado & required) == required && (estado & forbidden) == 0;
    }
};

struct Choice {
    Condition quando;
    const char* nome = nullptr;  // nullptr ends a list
};

enum class Side { Label, Sheet };  // label printer, sheet printer
// What a kind asks of the label the label printer measures (in whole
// centimetres, width x height), named after what it checks.
enum class SizeRule {
    NoCheck,                // no size check
    AnySize,                // any label; a small one takes the 10 x 10 templates
    AtLeast10x15,           // at least 10 wide and 15 high
    AtLeast10x15EitherWay,  // at least 10 x 15, upright or lying
    AtLeast15High,          // at least 15 high
    AtLeast10x15Only,       // the check of AtLeast10x15, with a message of its own
    AtLeast13High,          // at least 13 high
};
enum class SymbolBuild { None, DataMatrix, QrCode, ReturnReceiptDataMatrix };
enum class SymbolTime {
    AfterTemplate,               // after the template is loaded
    BeforeTemplate,              // before the template is chosen
    BeforeTemplateWithNewModel,  // before, and only when a new model is on
    BeforeMeasure,               // before the label is even measured
};
enum class Saida { DiretoZebra, DiretoLaser, LotesZebra, LotesLaser };

// Per-kind particulars.
enum KindNote : std::uint32_t {
    kPreparedAgain = 1 << 0,              // the preview may prepare the report again
    kOrientOnPrinterPath = 1 << 1,        // orientation step on the printer path
    kOrientOnBothPaths = 1 << 2,          // orientation step on both paths
    kOrientMeasuredPrinter = 1 << 3,      // the orientation step points at the measured printer
    kExportFailureShown = 1 << 4,         // an export failure is shown, the path goes on
    kMeasureFallback = 1 << 5,            // a failed measure keeps 10 x 15
    kCloseProgressAfterSymbols = 1 << 6,  // progress window closed once symbols are built
    kNeverDownload = 1 << 7,              // the template is never fetched
    kTxtDataFollowsDate = 1 << 8,         // txtData follows ImprimeData
    kHideTxtDataAR = 1 << 9,              // txtDataAR hidden
    kShowTxtData = 1 << 10,               // txtData always shown
    kNotPreparedAgainBeforePdf = 1 << 11,
    kSpecialLandscape = 1 << 13,     // landscape 1000 x 1500, margins off, MargemLaser stored
    kLeft50 = 1 << 14,               // MargemZebra active again: left position 50
    kMarginsOnBothPaths = 1 << 15,   // margins also on the PDF path
    kPdfMessage = 1 << 16,           // "Aguarde, Criando Arquivo PDF..." during the export
    kPrinterFailureShown = 1 << 17,  // failures of the printer path shown (kind 9)
    kPdfClosesProgress = 1 << 18,    // the PDF path closes the progress window as it ends
    kAddressLines = 1 << 19,         // its rows fill txtendereco with the recipient's address
};

// One print kind: everything that differs between the documents.
struct PrintKind {
    int tipo;
    const char* documento;
    Side side;
    SizeRule sizeRule;
    SymbolBuild simbolo;
    SymbolTime momento;
    std::array<Choice, 5> modelos;      // the first that holds is the template
    std::array<Choice, 2> substitutos;  // replaces it before anything is ensured
    Choice alsoEnsured;                 // ensured too, and used, when it holds
    const char* objeto;                 // report object
    const char* objetoPequeno;          // report object for small labels, or nullptr
    const char* margens;                // "MargemZebra" or "MargemLaser"
    Saida saida;
    const char* impressoraPdf;              // the page printer of the PDF output
    int paginaPdfLargura, paginaPdfAltura;  // custom page before the export, 0: none
    const char* prefixo;                    // PDF file prefix
    std::uint32_t flags;
};

// The kind's row; nullptr for 27 and for kinds outside 1 to ultimoTipo().
const PrintKind* tipoImpressao(int tipo);

// The highest kind number in the table: a job of a higher one asks for a
// newer program.
int ultimoTipo();

// Every row, in kind order.
std::span<const PrintKind> todosTipos();

// The template choice of a kind under a state of conditions.
struct TemplateChoice {
    QStringList garantir;  // to be present, in this order
    QString usado;         // the one loaded
    QString objeto;        // the report object that prints it
};
TemplateChoice escolheModelos(const PrintKind& tipo, std::uint16_t estado);

// Every template file name the kinds can use.
QStringList todosModelos();

// The label size in whole centimetres, from the printer's paper in device
// dots and its horizontal resolution (both sides use it): dots / dpi x 2.6,
// halves to even. The factor is 2.6, not 2.54: a 100 mm label reads 10, a
// 4 x 6 in label 10 x 16.
struct LabelSize {
    int largura = 10;
    int altura = 15;
};
LabelSize medidaEtiqueta(double larguraPontos, double alturaPontos, double xdpi);

// A label below 13 cm high takes the small templates.
constexpr bool etiquetaPequena(int altura) {
    return altura < 13;
}

// A size rule: which labels it accepts, and what the user is told of one it
// refuses, in an "Erro:" box or else in an "Atenção:" box without icon.
struct SizeRuleRow {
    SizeRule rule;
    bool (*accepts)(int largura, int altura);
    const char* refusal;
    bool refusalIsError;
};
const SizeRuleRow& regraTamanho(SizeRule regra);

// Whether a kind's size rule accepts a label of that size.
bool aceitaTamanho(SizeRule regra, int largura, int altura);

// The sixteen report objects: name, title, whether the engine shows its own
// progress while preparing, and their fill handler's name (empty: none).
struct ReportObjectEntry {
    const char* nome;
    const char* titulo;
    const char* manipulador;
    bool progresso;
};
const std::array<ReportObjectEntry, 16>& objetosRelatorio();

}  // namespace qlk::engine
