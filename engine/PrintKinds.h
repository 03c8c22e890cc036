#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace qlk::engine {

// What decides between the template variants of a kind, read at print time.
enum Condicao : std::uint16_t {
    kPequena = 1 << 0,  // the label measured below 13 cm high
    kM1 = 1 << 1,       // NovosModelos on, NovosModelos2 off
    kM2 = 1 << 2,       // NovosModelos off, NovosModelos2 on
    kM = 1 << 3,        // NovosModelos or NovosModelos2 on
    kML = 1 << 4,       // first row's mlivre is "1"
    kS2 = 1 << 5,       // first row's sigla_AD has exactly 2 characters
    kNI = 1 << 6,       // chkNaoItensDanfe ticked
    kD4 = 1 << 7,       // DecContInt4Folha on
};

// A condition as the flags that must hold and those that must not.
struct Quando {
    std::uint16_t exige = 0;
    std::uint16_t proibe = 0;
    constexpr bool vale(std::uint16_t estado) const {
        return (estado & exige) == exige && (estado & proibe) == 0;
    }
};

struct Escolha {
    Quando quando;
    const char* nome = nullptr;  // nullptr ends a list
};

enum class Lado { Etiqueta, Folha };  // label printer, sheet printer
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
enum class Simbolo { Nenhum, DM, QR, DMAR };
enum class Momento {
    Depois,          // after the template is loaded
    Antes,           // before the template is chosen
    AntesComModelo,  // before, and only when a new model is on
    AntesDoTamanho,  // before the label is even measured
};
enum class Saida { DiretoZebra, DiretoLaser, LotesZebra, LotesLaser };

// Per-kind particulars.
enum Nota : std::uint32_t {
    kRefazivel = 1 << 0,               // the preview may prepare the report again
    kOrientacaoNaImpressora = 1 << 1,  // orientation step on the printer path
    kOrientacaoNosDois = 1 << 2,       // orientation step on both paths
    kApontaMedida = 1 << 3,            // the orientation step points at the measured printer
    kExportacaoGuardada = 1 << 4,      // an export failure is shown, the path goes on
    kMedidaGuardada = 1 << 5,          // a failed measure keeps 10 x 15
    kFechaAposSimbolos = 1 << 6,       // progress window closed once symbols are built
    kNuncaBaixa = 1 << 7,              // the template is never fetched
    kTxtData = 1 << 8,                 // txtData follows ImprimeData
    kOcultaTxtDataAR = 1 << 9,         // txtDataAR hidden
    kMostraTxtData = 1 << 10,          // txtData always shown
    kLimpaRefazivelAntesPdf = 1 << 11,
    kDialogoSalvarPdf = 1 << 12,        // preview save-dialog settings before the export
    kPaisagemEspecial = 1 << 13,        // landscape 1000 x 1500, margins off, MargemLaser stored
    kEsquerda50 = 1 << 14,              // MargemZebra active again: left position 50
    kMargensNosDois = 1 << 15,          // margins also on the PDF path
    kMensagemPdf = 1 << 16,             // "Aguarde, Criando Arquivo PDF..." during the export
    kFalhaImpressaoMostrada = 1 << 17,  // failures of the printer path shown (kind 9)
};

// One print kind: everything that differs between the documents.
struct TipoImpressao {
    int tipo;
    const char* documento;
    Lado lado;
    SizeRule regra;
    Simbolo simbolo;
    Momento momento;
    std::array<Escolha, 5> modelos;      // the first that holds is the template
    std::array<Escolha, 2> substitutos;  // replaces it before anything is ensured
    Escolha tambem;                      // ensured too, and used, when it holds
    const char* objeto;                  // report object
    const char* objetoPequeno;           // report object for small labels, or nullptr
    const char* margens;                 // "MargemZebra" or "MargemLaser"
    Saida saida;
    const char* impressoraPdf;              // the page printer of the PDF output
    int paginaPdfLargura, paginaPdfAltura;  // custom page before the export, 0: none
    const char* prefixo;                    // PDF file prefix
    std::uint32_t notas;
};

// The kind's row; nullptr for 27 and for kinds outside 1 to 48.
const TipoImpressao* tipoImpressao(int tipo);

// Every row, in kind order.
const TipoImpressao* todosTipos(int* quantidade);

// The template choice of a kind under a state of conditions.
struct Modelos {
    QStringList garantir;  // to be present, in this order
    QString usado;         // the one loaded
    QString objeto;        // the report object that prints it
};
Modelos escolheModelos(const TipoImpressao& tipo, std::uint16_t estado);

// Every template file name the kinds can use.
QStringList todosModelos();

// The label size in whole centimetres, from the printer's paper in device
// dots and its horizontal resolution (both sides use it): dots / dpi x 2.6,
// halves to even. The factor is 2.6, not 2.54: a 100 mm label reads 10, a
// 4 x 6 in label 10 x 16.
struct TamanhoEtiqueta {
    int largura = 10;
    int altura = 15;
};
TamanhoEtiqueta medidaEtiqueta(double larguraPontos, double alturaPontos, double xdpi);

// A label below 13 cm high takes the small templates.
constexpr bool etiquetaPequena(int altura) {
    return altura < 13;
}

// Whether a kind's size rule accepts a label of that size.
bool aceitaTamanho(SizeRule regra, int largura, int altura);

// The sixteen report objects: name, title, whether the engine shows its own
// progress while preparing, and their fill handler's name (empty: none).
struct ObjetoRelatorio {
    const char* nome;
    const char* titulo;
    const char* manipulador;
    bool progresso;
};
const std::array<ObjetoRelatorio, 16>& objetosRelatorio();

}  // namespace qlk::engine
