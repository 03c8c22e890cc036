/*
 * Holds the constant table of print kinds, the report objects and the label-size rules, and
 * answers lookups over them. Each kind row lists up to five candidate templates, two substitutes
 * and one extra template, each guarded by a Condition over state bits, and escolheModelos walks
 * them in row order to pick the template, the files to make sure of and the report object. Kinds
 * are found by code through tipoImpressao, and label sizes from medidaEtiqueta are checked against
 * a kind's rule through aceitaTamanho. The tables are constexpr, so the pointers, spans and
 * references the lookups return stay valid for the program's life.
 */
#include "engine/PrintKinds.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qlk::engine {
namespace {

constexpr Condition sempre{};
// sempre has both masks zero; se builds a Condition whose first mask is the required one and
// second the forbidden one, forbidding nothing by default, as in se(kMarketplace, kSmallLabel) on
// kind 1.
constexpr Condition se(std::uint16_t required, std::uint16_t forbidden = 0) {
    return {required, forbidden};
}

// One template, whatever the conditions.
constexpr std::array<Choice, 5> so(const char* nome) {
    // Fills only the first of the five slots; the other four are value-initialised, and the
    // readers below skip any entry whose name is null. Rows with several templates spell their own
    // array instead, up to five entries as kind 1 does.
    return {{{sempre, nome}}};
}
// nenhum fills a row's two substitute slots when it has none, and ninguem its single extra
// template.
constexpr std::array<Choice, 2> nenhum{};
constexpr Choice ninguem{};

// Z and L are the section names PrintContext::margins tells apart: only exactly "MargemLaser" gets
// the sheet margins, and any other name gets the label margins.
constexpr const char* Z = "MargemZebra";
constexpr const char* L = "MargemLaser";
// P10x15 and PCarta are the two page names rows carry; a Label row may still carry PCarta, as
// kinds 26, 34 and 48 do, so the side alone does not decide the page.
constexpr const char* P10x15 = "PDF_10x15";
constexpr const char* PCarta = "PDF_Carta";

using enum Side;
using enum SizeRule;
using enum SymbolBuild;
using enum SymbolTime;
using enum Saida;

// The rebuildable label kinds that turn the page on both paths.
constexpr std::uint32_t kEtiquetaGiravel = kPreparedAgain | kOrientOnBothPaths;
// The label kinds that measure, turn the page on the printer path and point
// at the measured printer.
constexpr std::uint32_t kEtiquetaMedida =
    kPreparedAgain | kOrientOnPrinterPath | kOrientMeasuredPrinter | kMarginsOnBothPaths;

// clang-format off
constexpr PrintKind kTipos[] = {
    {1, "postal label 10 x 15, or 10 x 10 when small", Label, AnySize, DataMatrix, AfterTemplate,
     {{{se(kSmallLabel | kAnyNewModels), "Ect10x10R2.lrf"}, {se(kSmallLabel), "Zebra.lrf"}, {se(kFirstNewModels), "Ect10x15R2.lrf"},
       {se(kSecondNewModels), "Ect10x15M2R2.lrf"}, {sempre, "ZebraLogo.lrf"}}},
     {{{se(kSmallLabel | kAnyNewModels | kMarketplace), "ZebraMercadoLivre.lrf"}, {se(kMarketplace, kSmallLabel), "ZebraMercadoEnvios.lrf"}}},
     ninguem, "ZebraLogo", "Zebra", Z, LotesZebra, P10x15, 28, 42, "Zebra_",
     kEtiquetaMedida | kExportFailureShown | kPdfClosesProgress | kAddressLines},
    {2, "digital return receipt, common", Sheet, NoCheck, ReturnReceiptDataMatrix, AfterTemplate,
     so("ARDigital3Digitos.lrf"), nenhum, {se(kTwoLetterAcronym), "ARDigital2Digitos.lrf"},
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_", kPdfMessage | kCloseProgressAfterSymbols},
    {3, "traditional return receipt, integrated", Sheet, NoCheck, None, AfterTemplate,
     so("ARIntegrado.lrf"), nenhum, ninguem,
     "ARIntegrado", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Integrado_", kPdfMessage | kTxtDataFollowsDate | kHideTxtDataAR},
    {4, "Nelk label", Label, NoCheck, None, AfterTemplate,
     so("Nelk.lrf"), nenhum, ninguem,
     "Nelk", nullptr, Z, DiretoZebra, P10x15, 28, 42, "NelkZebra_", kEtiquetaGiravel},
    {5, "traditional return receipt, common", Sheet, NoCheck, None, AfterTemplate,
     so("AR.lrf"), nenhum, ninguem,
     "AR", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_", kPdfMessage | kTxtDataFollowsDate},
    {6, "digital return receipt, compact", Sheet, NoCheck, ReturnReceiptDataMatrix, AfterTemplate,
     so("ARDigitalCompacto3Digitos.lrf"), nenhum, {se(kTwoLetterAcronym), "ARDigitalCompacto2Digitos.lrf"},
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_Compacto_", kPdfMessage | kCloseProgressAfterSymbols},
    {7, "traditional return receipt, compact", Sheet, NoCheck, None, AfterTemplate,
     so("ARCompacto.lrf"), nenhum, ninguem,
     "ARCompacto", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Compacto", kPdfMessage | kTxtDataFollowsDate},
    {8, "digital return receipt, integrated", Sheet, NoCheck, ReturnReceiptDataMatrix, AfterTemplate,
     so("ARDigitalIntegrado3Digitos.lrf"), nenhum, {se(kTwoLetterAcronym), "ARDigitalIntegrado2Digitos.lrf"},
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_Integrado_", kPdfMessage | kCloseProgressAfterSymbols},
    {9, "postal label, 4 per sheet", Sheet, NoCheck, DataMatrix, AfterTemplate,
     {{{se(kFirstNewModels), "Ect4xFolhaR2.lrf"}, {se(kSecondNewModels), "ECT4xFolhaM2R2.lrf"}, {sempre, "ECT4Folha.lrf"}}},
     {{{se(kMarketplace), "ECT4FolhaMercadoLivre.lrf"}}}, ninguem,
     "ECT4Folha", nullptr, L, LotesLaser, PCarta, 605, 782, "ECT_4_Folha",
     kPdfMessage | kNotPreparedAgainBeforePdf | kExportFailureShown | kPrinterFailureShown},
    {10, "postal label, 6 per sheet", Sheet, NoCheck, DataMatrix, BeforeTemplateWithNewModel,
     {{{se(kAnyNewModels), "ECT6FolhaM2R2.lrf"}, {sempre, "ECT6Folha.lrf"}}}, nenhum, ninguem,
     "ECT6Folha", nullptr, L, LotesLaser, PCarta, 0, 0, "ECT_6_Folha", kPdfMessage | kAddressLines},
    {11, "Nelk label, 4 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("Nelk4Folha.lrf"), nenhum, ninguem,
     "Nelk4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Nelk_4_Folha", kPdfMessage},
    {12, "Nelk label, 6 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("Nelk6Folha.lrf"), nenhum, ninguem,
     "Nelk6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Nelk_4_Folha", kPdfMessage},
    {13, "registered-letter label, 6 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("CartaRegistrada6xFolha.lrf"), nenhum, ninguem,
     "ECT6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Carta_", kPdfMessage},
    {14, "content declaration, common", Sheet, NoCheck, None, AfterTemplate,
     so("DeclaracaoConteudo_v2.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudo_", kPdfMessage},
    {15, "postal label with content declaration, A4", Sheet, NoCheck, DataMatrix, AfterTemplate,
     so("EctCttCarta.lrf"), nenhum, {se(kDeclarationFourPerSheet), "EctCtd4xFolha.lrf"},
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 605, 782, "DeclaracaoConteudoIntegrado_", kPdfMessage},
    {16, "content declaration, plus-5 form", Sheet, NoCheck, None, AfterTemplate,
     so("DeclaracaoConteudo15.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudoMais5_", kPdfMessage | kNeverDownload},
    {17, "content declaration 10 x 15", Label, AtLeast10x15, None, AfterTemplate,
     so("DeclaracaoConteudoZebra.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesZebra, P10x15, 28, 42, "DeclaracaoConteudoZebra_",
     kPdfMessage | kMeasureFallback | kNeverDownload},
    {18, "postal label with content declaration 10 x 15", Label, AtLeast10x15, DataMatrix, AfterTemplate,
     so("EctCtt10x15.lrf"), nenhum, {se(kMarketplace), "ZebraMercadoEnviosConteudos.lrf"},
     "DiscConteudo", nullptr, L, LotesZebra, P10x15, 28, 42, "DeclaracaoConteudoIntegrado_",
     kPdfMessage | kMeasureFallback},
    {19, "marketplace label, new model, 10 x 15", Label, AtLeast10x15, DataMatrix, AfterTemplate,
     so("ZebraMercadoEnvios.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, P10x15, 28, 42, "DeclaracaoConteudoIntegrado_",
     kPdfMessage | kMeasureFallback},
    {20, "compact return receipt, ATM model, 10 x 15", Label, AtLeast10x15EitherWay, None, AfterTemplate,
     so("ARCompacto10x15.lrf"), nenhum, ninguem,
     "ARCompacto", nullptr, L, DiretoZebra, P10x15, 28, 42, "AR_Compacto", kShowTxtData | kSpecialLandscape},
    {21, "Nelk pre-posting label, ATM model, 10 x 15", Label, AtLeast10x15, None, AfterTemplate,
     so("NelkATM.lrf"), nenhum, ninguem,
     "Nelk", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaGiravel},
    {22, "ATM label, old model, 10 x 15", Label, AtLeast10x15, QrCode, BeforeTemplate,
     so("ZebraLogoATM.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaMedida | kLeft50},
    {23, "ATM label, new model, 10 x 15", Label, AtLeast10x15, QrCode, BeforeTemplate,
     so("ZebraLogoNovoModeloATM.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaMedida | kLeft50},
    {24, "postal label with content declaration, 4 per sheet", Sheet, NoCheck, DataMatrix, AfterTemplate,
     so("DeclaracaoConteudoIntegrado4Folha.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudoIntegrado_", kPdfMessage},
    {25, "marketplace label with content declaration, A4", Sheet, NoCheck, DataMatrix, AfterTemplate,
     so("DeclaracaoConteudoIntegradoMercadoLivre.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudoIntegrado_", kPdfMessage},
    {26, "marketplace label with content declaration, 10 x 15", Label, AtLeast15High, DataMatrix, BeforeMeasure,
     so("ZebraMercadoEnviosConteudos.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, L, LotesZebra, PCarta, 28, 42, "DeclaracaoConteudoZebra_", kPdfMessage},
    {28, "addressing label", Label, NoCheck, None, AfterTemplate,
     so("EnderecamentoZebra.lrf"), nenhum, ninguem,
     "Nelk", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaGiravel},
    {29, "addressing label, 4 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("Enderecamento4Folha.lrf"), nenhum, ninguem,
     "Nelk4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Enderecamento_4_Folha", kPdfMessage},
    {30, "addressing label, 6 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("Enderecamento6Folha.lrf"), nenhum, ninguem,
     "Nelk6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Enderecamento_6_Folha", kPdfMessage},
    {31, "deliver-to-neighbour label", Label, NoCheck, None, AfterTemplate,
     so("EntregaVizinhoZebraR2.lrf"), nenhum, ninguem,
     "Nelk", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaGiravel},
    {32, "deliver-to-neighbour label, 4 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("EntregaVizinho4Folha.lrf"), nenhum, ninguem,
     "Nelk4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Enderecamento_4_Folha", kPdfMessage},
    {33, "deliver-to-neighbour label, 6 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("EntregaVizinho6Folha.lrf"), nenhum, ninguem,
     "Nelk6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Enderecamento_6_Folha", kPdfMessage},
    {34, "postal label 10 x 15, plain template", Label, AtLeast10x15Only, DataMatrix, AfterTemplate,
     so("Ect10x15.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, PCarta, 28, 42, "Zebra_", kMeasureFallback},
    {35, "postal label 4 per sheet, plain template", Sheet, NoCheck, DataMatrix, AfterTemplate,
     so("Ect4xFolha.lrf"), nenhum, ninguem,
     "ECT4Folha", nullptr, L, LotesLaser, PCarta, 0, 0, "ECT_4_Folha", kPdfMessage | kCloseProgressAfterSymbols},
    {36, "registered-letter label", Label, NoCheck, None, AfterTemplate,
     so("CartaRegistradaEtiqueta.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, P10x15, 0, 0, "CartaZebra_", kPdfMessage},
    {37, "registered-letter label, 4 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("CartaRegistrada4xFolha.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, L, DiretoLaser, PCarta, 0, 0, "Carta4xFolha_", kPdfMessage},
    {38, "Brontel label, 10 x 15 or 10 x 10 when small", Label, AnySize, None, AfterTemplate,
     {{{se(kSmallLabel), "Brontel10x10.lrf"}, {se(kNoInvoiceItems), "Brontel10x15.lrf"}, {sempre, "BrontelItens10x15.lrf"}}},
     nenhum, ninguem,
     "ZebraLogo", "Zebra", Z, DiretoZebra, P10x15, 0, 0, "DANFE_", kPdfMessage},
    {39, "Brontel label, 4 per sheet", Sheet, NoCheck, None, AfterTemplate,
     {{{se(kNoInvoiceItems), "Brontel4xFolha.lrf"}, {sempre, "BrontelItens4xFolha.lrf"}}}, nenhum, ninguem,
     "ECT4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "DANFE4xFolha_", kPdfMessage},
    {40, "Brontel label, 6 per sheet", Sheet, NoCheck, None, AfterTemplate,
     so("Brontel6xFolha.lrf"), nenhum, ninguem,
     "ECT6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "DANFE6xFolha_", kPdfMessage},
    {41, "postal label with Brontel, 10 x 15 or 10 x 10 when small", Label, AnySize, DataMatrix, AfterTemplate,
     {{{se(kSmallLabel), "BrontelIntegrado10x10.lrf"}, {se(kNoInvoiceItems), "BrontelIntegrado10x15.lrf"},
       {sempre, "BrontelIntegradoItens10x15.lrf"}}},
     nenhum, ninguem,
     "ZebraLogo", "Zebra", Z, DiretoZebra, P10x15, 0, 0, "DANFE_", kPdfMessage},
    {42, "postal label with Brontel, 4 per sheet", Sheet, NoCheck, DataMatrix, AfterTemplate,
     {{{se(kNoInvoiceItems), "BrontelIntegrado4xFolha.lrf"}, {sempre, "BrontelIntegradoItens4xFolha.lrf"}}}, nenhum, ninguem,
     "ECT4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "DANFE4xFolha_", kPdfMessage},
    {43, "postal label with Brontel, 6 per sheet", Sheet, NoCheck, DataMatrix, AfterTemplate,
     so("BrontelIntegrado6xFolha.lrf"), nenhum, ninguem,
     "ECT6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "DANFE6xFolha_", kPdfMessage},
    {44, "electronic return receipt, integrated, 3 per sheet", Sheet, NoCheck, DataMatrix, AfterTemplate,
     so("ARe3xFolhaIntegrado.lrf"), nenhum, ninguem,
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_", kPdfMessage | kCloseProgressAfterSymbols},
    {45, "electronic return receipt for envelopes, 3 per sheet", Sheet, NoCheck, DataMatrix, AfterTemplate,
     so("ARe3xFolha.lrf"), nenhum, ninguem,
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_", kPdfMessage | kCloseProgressAfterSymbols},
    {46, "postal label with content declaration, plus-5 form, A4", Sheet, NoCheck, None, AfterTemplate,
     so("EctCttCarta15.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudoMais5_", kPdfMessage | kNeverDownload},
    {47, "traditional return receipt 10 x 15", Label, AtLeast13High, DataMatrix, AfterTemplate,
     so("ARCompacto10x15.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, LotesZebra, P10x15, 28, 42, "Zebra_", kEtiquetaMedida | kExportFailureShown | kPdfClosesProgress},
    {48, "electronic return receipt 10 x 15", Label, AtLeast13High, DataMatrix, AfterTemplate,
     so("AREletronico10x15.lrf"), nenhum, ninguem,
     "ARDataMatrix", nullptr, L, DiretoZebra, PCarta, 0, 0, "AR_Digital_", kPdfMessage | kCloseProgressAfterSymbols},
};

// The array's size, sixteen, also appears in objetosRelatorio's return type, so adding a row means
// changing both. Each object name a kind row carries, such as "ZebraLogo", "ECT4Folha" or
// "DiscConteudo", appears among the first strings here.
constexpr std::array<ReportObjectEntry, 16> kObjetos = {{
    {"Zebra", "Zebra", "ZebraEnterRect", false},
    {"ZebraLogo", "Etiqueta Correios 4xFolha - Laser", "ECT4FolhaEnterRect", true},
    {"ECT4Folha", "Etiqueta Correios 4xFolha - Laser", "ECT4FolhaEnterRect", true},
    {"ECT6Folha", "Zebra", "ZebraEnterRect", true},
    {"Nelk", "Nelk", "NelkEnterRect", false},
    {"Nelk4Folha", "Nelk", "NelkEnterRect", false},
    {"Nelk6Folha", "Etiqueta Correios 6xFolha Laser", "NelkEnterRect", false},
    {"DiscConteudo", "Etiqueta Correios 4xFolha - Laser", "DiscConteudoEnterRect", true},
    {"AR", "AR", "AREnterRect", false},
    {"ARDataMatrix", "AR", "ARDataMatrixEnterRect", false},
    {"ARCompacto", "Zebra", "", false},
    {"ARIntegrado", "Etiqueta Correios 4xFolha - Laser", "", false},
    {"ARDigital", "AR", "", false},
    {"ARDigitalCompacto", "AR", "", false},
    {"ARDigitalIntegrado", "AR", "", true},
    {"CEPNET", "CepNet", "", false},
}};
// clang-format on

}  // namespace

// A linear scan returning a pointer into the static table, or nullptr for a code no row has; the
// codes skip 27, so tipoImpressao(27), like 0 or 49, gives nullptr.
const PrintKind* tipoImpressao(int tipo) {
    for (const PrintKind& row : kTipos) {
        if (row.tipo == tipo) {
            return &row;
        }
    }
    return nullptr;
}

// The whole table in its written order, which runs ascending by code; the span stays valid because
// the table is static.
std::span<const PrintKind> todosTipos() {
    return kTipos;
}

// For kind 2 the single model gives usado "ARDigital3Digitos.lrf"; when its extra choice's
// condition holds, usado becomes "ARDigital2Digitos.lrf" and garantir lists both names, otherwise
// only the first.
TemplateChoice escolheModelos(const PrintKind& tipo, std::uint16_t estado) {
    TemplateChoice result;
    // The first model whose condition holds wins, so row order is the priority: a more specific
    // condition must come before the sempre fallback or it is never reached.
    for (const Choice& e : tipo.modelos) {
        if (e.nome != nullptr && e.quando.holds(estado)) {
            result.usado = QString::fromLatin1(e.nome);
            break;
        }
    }
    // A matching substitute overrides whatever model was picked, again taking the first match
    // only.
    for (const Choice& e : tipo.substitutos) {
        if (e.nome != nullptr && e.quando.holds(estado)) {
            result.usado = QString::fromLatin1(e.nome);
            break;
        }
    }
    // garantir receives usado as the models and substitutes left it, before the extra choice can
    // replace it.
    result.garantir.append(result.usado);
    // The extra choice needs a non-null name too, so rows given ninguem never reach it.
    if (tipo.alsoEnsured.nome != nullptr && tipo.alsoEnsured.quando.holds(estado)) {
        result.usado = QString::fromLatin1(tipo.alsoEnsured.nome);
        result.garantir.append(result.usado);
    }
    // The small-label bit switches to objetoPequeno only where a row sets one; every other row
    // keeps objeto whatever the size.
    const bool pequena = (estado & kSmallLabel) != 0;
    result.objeto = QString::fromLatin1(
        pequena && tipo.objetoPequeno != nullptr ? tipo.objetoPequeno : tipo.objeto);
    return result;
}

// Every template name any row can choose, each once, in order of first appearance in the table:
// "ARCompacto10x15.lrf", named by kinds 20 and 47, is listed once, at kind 20's place. The set
// gives the membership test while the list keeps the order.
QStringList todosModelos() {
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const char* name) {
        if (name != nullptr && !seen.contains(QLatin1String(name))) {
            seen.insert(QLatin1String(name));
            names.append(QLatin1String(name));
        }
    };
    for (const PrintKind& row : kTipos) {
        for (const Choice& e : row.modelos) {
            add(e.nome);
        }
        for (const Choice& e : row.substitutos) {
            add(e.nome);
        }
        // Extra choices count too, so a name only an extra choice picks, such as
        // "ARDigital2Digitos.lrf", still appears.
        add(row.alsoEnsured.nome);
    }
    return names;
}

// Both sides are divided by xdpi and scaled by 2.6 before rounding: 812 by 1218 points at 203 give
// 4 × 2.6 = 10.4, so 10, and 6 × 2.6 = 15.6, so 16; an exact 10.5 would give 10.
LabelSize medidaEtiqueta(double larguraPontos, double alturaPontos, double xdpi) {
    // std::nearbyint rounds halves to the even neighbour.
    return {int(std::nearbyint(larguraPontos / xdpi * 2.6)),
            int(std::nearbyint(alturaPontos / xdpi * 2.6))};
}

// The highest code, 48 with this table; taking the maximum rather than the last row keeps the
// answer right whatever the row order.
int ultimoTipo() {
    int ultimo = 0;
    for (const PrintKind& row : kTipos) {
        ultimo = std::max(ultimo, row.tipo);
    }
    return ultimo;
}

namespace {

// Width at least 10 and height at least 15: 10 by 16 passes, while 15 by 10 fails unless the rule
// also tries the sides swapped.
constexpr bool de10x15(int w, int h) {
    return w >= 10 && h >= 15;
}

// clang-format off
constexpr SizeRuleRow kRegras[] = {
    {NoCheck, [](int, int) { return true; }, nullptr, false},
    {AnySize, [](int, int) { return true; }, nullptr, false},
    {AtLeast10x15, de10x15, "Obrigatório Etiqueta >= 10x15", true},
    {AtLeast10x15EitherWay, [](int w, int h) { return de10x15(w, h) || de10x15(h, w); },
     "Obrigatório Etiqueta >= 10x15", true},
    {AtLeast15High, [](int, int h) { return h >= 15; },
     "Impressão disponivel apenas para etiquetas 10x15 ou maiores.", true},
    {AtLeast10x15Only, de10x15, "Disponível apenas para etiquetas 10x15 ou maiores", true},
    {AtLeast13High, [](int, int h) { return h >= 13; },
     "Tamanho do papel inválido. use etiqueta/papel maior ou igual a 10x15", false},
};
// clang-format on

}  // namespace

// A linear scan of kRegras, returning a reference into the static table.
const SizeRuleRow& regraTamanho(SizeRule regra) {
    for (const SizeRuleRow& row : kRegras) {
        if (row.rule == regra) {
            return row;
        }
    }
    // Reached only for a SizeRule with no row; a rule missing from kRegras then takes NoCheck's
    // row, whose test accepts every size.
    return kRegras[0];
}

// With AtLeast10x15EitherWay, 15 by 10 passes because the swapped pair meets de10x15, while
// AtLeast10x15 rejects it; AtLeast13High and AtLeast15High look at the height only.
bool aceitaTamanho(SizeRule regra, int w, int h) {
    return regraTamanho(regra).accepts(w, h);
}

// A reference to the static array, valid for the program's life.
const std::array<ReportObjectEntry, 16>& objetosRelatorio() {
    return kObjetos;
}

}  // namespace qlk::engine
