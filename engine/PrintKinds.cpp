#include "engine/PrintKinds.h"

#include <QSet>

#include <cmath>

namespace qlk::engine {
namespace {

constexpr Quando sempre{};
constexpr Quando se(std::uint16_t exige, std::uint16_t proibe = 0) {
    return {exige, proibe};
}

// One template, whatever the conditions.
constexpr std::array<Escolha, 5> so(const char* nome) {
    return {{{sempre, nome}}};
}
constexpr std::array<Escolha, 2> nenhum{};
constexpr Escolha ninguem{};

constexpr const char* Z = "MargemZebra";
constexpr const char* L = "MargemLaser";
constexpr const char* P10x15 = "PDF_10x15";
constexpr const char* PCarta = "PDF_Carta";

using enum Lado;
using enum SizeRule;
using enum Simbolo;
using enum Momento;
using enum Saida;

// The rebuildable label kinds that turn the page on both paths.
constexpr std::uint32_t kEtiquetaGiravel = kRefazivel | kOrientacaoNosDois;
// The label kinds that measure, turn the page on the printer path and point
// at the measured printer.
constexpr std::uint32_t kEtiquetaMedida =
    kRefazivel | kOrientacaoNaImpressora | kApontaMedida | kMargensNosDois;

// clang-format off
constexpr TipoImpressao kTipos[] = {
    {1, "postal label 10 x 15, or 10 x 10 when small", Etiqueta, AnySize, DM, Depois,
     {{{se(kPequena | kM), "Ect10x10R2.lrf"}, {se(kPequena), "Zebra.lrf"}, {se(kM1), "Ect10x15R2.lrf"},
       {se(kM2), "Ect10x15M2R2.lrf"}, {sempre, "ZebraLogo.lrf"}}},
     {{{se(kPequena | kM | kML), "ZebraMercadoLivre.lrf"}, {se(kML, kPequena), "ZebraMercadoEnvios.lrf"}}},
     ninguem, "ZebraLogo", "Zebra", Z, LotesZebra, P10x15, 28, 42, "Zebra_",
     kEtiquetaMedida | kExportacaoGuardada},
    {2, "digital return receipt, common", Folha, NoCheck, DMAR, Depois,
     so("ARDigital3Digitos.lrf"), nenhum, {se(kS2), "ARDigital2Digitos.lrf"},
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_", kMensagemPdf | kFechaAposSimbolos},
    {3, "traditional return receipt, integrated", Folha, NoCheck, Nenhum, Depois,
     so("ARIntegrado.lrf"), nenhum, ninguem,
     "ARIntegrado", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Integrado_", kMensagemPdf | kTxtData | kOcultaTxtDataAR},
    {4, "Nelk label", Etiqueta, NoCheck, Nenhum, Depois,
     so("Nelk.lrf"), nenhum, ninguem,
     "Nelk", nullptr, Z, DiretoZebra, P10x15, 28, 42, "NelkZebra_", kEtiquetaGiravel},
    {5, "traditional return receipt, common", Folha, NoCheck, Nenhum, Depois,
     so("AR.lrf"), nenhum, ninguem,
     "AR", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_", kMensagemPdf | kTxtData},
    {6, "digital return receipt, compact", Folha, NoCheck, DMAR, Depois,
     so("ARDigitalCompacto3Digitos.lrf"), nenhum, {se(kS2), "ARDigitalCompacto2Digitos.lrf"},
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_Compacto_", kMensagemPdf | kFechaAposSimbolos},
    {7, "traditional return receipt, compact", Folha, NoCheck, Nenhum, Depois,
     so("ARCompacto.lrf"), nenhum, ninguem,
     "ARCompacto", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Compacto", kMensagemPdf | kTxtData},
    {8, "digital return receipt, integrated", Folha, NoCheck, DMAR, Depois,
     so("ARDigitalIntegrado3Digitos.lrf"), nenhum, {se(kS2), "ARDigitalIntegrado2Digitos.lrf"},
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_Integrado_", kMensagemPdf | kFechaAposSimbolos},
    {9, "postal label, 4 per sheet", Folha, NoCheck, DM, Depois,
     {{{se(kM1), "Ect4xFolhaR2.lrf"}, {se(kM2), "ECT4xFolhaM2R2.lrf"}, {sempre, "ECT4Folha.lrf"}}},
     {{{se(kML), "ECT4FolhaMercadoLivre.lrf"}}}, ninguem,
     "ECT4Folha", nullptr, L, LotesLaser, PCarta, 605, 782, "ECT_4_Folha",
     kMensagemPdf | kLimpaRefazivelAntesPdf | kExportacaoGuardada | kFalhaImpressaoMostrada},
    {10, "postal label, 6 per sheet", Folha, NoCheck, DM, AntesComModelo,
     {{{se(kM), "ECT6FolhaM2R2.lrf"}, {sempre, "ECT6Folha.lrf"}}}, nenhum, ninguem,
     "ECT6Folha", nullptr, L, LotesLaser, PCarta, 0, 0, "ECT_6_Folha", kMensagemPdf | kDialogoSalvarPdf},
    {11, "Nelk label, 4 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("Nelk4Folha.lrf"), nenhum, ninguem,
     "Nelk4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Nelk_4_Folha", kMensagemPdf},
    {12, "Nelk label, 6 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("Nelk6Folha.lrf"), nenhum, ninguem,
     "Nelk6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Nelk_4_Folha", kMensagemPdf},
    {13, "registered-letter label, 6 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("CartaRegistrada6xFolha.lrf"), nenhum, ninguem,
     "ECT6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Carta_", kMensagemPdf},
    {14, "content declaration, common", Folha, NoCheck, Nenhum, Depois,
     so("DeclaracaoConteudo_v2.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudo_", kMensagemPdf},
    {15, "postal label with content declaration, A4", Folha, NoCheck, DM, Depois,
     so("EctCttCarta.lrf"), nenhum, {se(kD4), "EctCtd4xFolha.lrf"},
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 605, 782, "DeclaracaoConteudoIntegrado_", kMensagemPdf},
    {16, "content declaration, plus-5 form", Folha, NoCheck, Nenhum, Depois,
     so("DeclaracaoConteudo15.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudoMais5_", kMensagemPdf | kNuncaBaixa},
    {17, "content declaration 10 x 15", Etiqueta, AtLeast10x15, Nenhum, Depois,
     so("DeclaracaoConteudoZebra.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesZebra, P10x15, 28, 42, "DeclaracaoConteudoZebra_",
     kMensagemPdf | kMedidaGuardada | kNuncaBaixa},
    {18, "postal label with content declaration 10 x 15", Etiqueta, AtLeast10x15, DM, Depois,
     so("EctCtt10x15.lrf"), nenhum, {se(kML), "ZebraMercadoEnviosConteudos.lrf"},
     "DiscConteudo", nullptr, L, LotesZebra, P10x15, 28, 42, "DeclaracaoConteudoIntegrado_",
     kMensagemPdf | kMedidaGuardada},
    {19, "marketplace label, new model, 10 x 15", Etiqueta, AtLeast10x15, DM, Depois,
     so("ZebraMercadoEnvios.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, P10x15, 28, 42, "DeclaracaoConteudoIntegrado_",
     kMensagemPdf | kMedidaGuardada},
    {20, "compact return receipt, ATM model, 10 x 15", Etiqueta, AtLeast10x15EitherWay, Nenhum, Depois,
     so("ARCompacto10x15.lrf"), nenhum, ninguem,
     "ARCompacto", nullptr, L, DiretoZebra, P10x15, 28, 42, "AR_Compacto", kMostraTxtData | kPaisagemEspecial},
    {21, "Nelk pre-posting label, ATM model, 10 x 15", Etiqueta, AtLeast10x15, Nenhum, Depois,
     so("NelkATM.lrf"), nenhum, ninguem,
     "Nelk", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaGiravel},
    {22, "ATM label, old model, 10 x 15", Etiqueta, AtLeast10x15, QR, Antes,
     so("ZebraLogoATM.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaMedida | kEsquerda50},
    {23, "ATM label, new model, 10 x 15", Etiqueta, AtLeast10x15, QR, Antes,
     so("ZebraLogoNovoModeloATM.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaMedida | kEsquerda50},
    {24, "postal label with content declaration, 4 per sheet", Folha, NoCheck, DM, Depois,
     so("DeclaracaoConteudoIntegrado4Folha.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudoIntegrado_", kMensagemPdf},
    {25, "marketplace label with content declaration, A4", Folha, NoCheck, DM, Depois,
     so("DeclaracaoConteudoIntegradoMercadoLivre.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudoIntegrado_", kMensagemPdf},
    {26, "marketplace label with content declaration, 10 x 15", Etiqueta, AtLeast15High, DM, AntesDoTamanho,
     so("ZebraMercadoEnviosConteudos.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, L, LotesZebra, PCarta, 28, 42, "DeclaracaoConteudoZebra_", kMensagemPdf},
    {28, "addressing label", Etiqueta, NoCheck, Nenhum, Depois,
     so("EnderecamentoZebra.lrf"), nenhum, ninguem,
     "Nelk", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaGiravel},
    {29, "addressing label, 4 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("Enderecamento4Folha.lrf"), nenhum, ninguem,
     "Nelk4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Enderecamento_4_Folha", kMensagemPdf},
    {30, "addressing label, 6 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("Enderecamento6Folha.lrf"), nenhum, ninguem,
     "Nelk6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Enderecamento_6_Folha", kMensagemPdf},
    {31, "deliver-to-neighbour label", Etiqueta, NoCheck, Nenhum, Depois,
     so("EntregaVizinhoZebraR2.lrf"), nenhum, ninguem,
     "Nelk", nullptr, Z, DiretoZebra, P10x15, 28, 42, "Zebra_", kEtiquetaGiravel},
    {32, "deliver-to-neighbour label, 4 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("EntregaVizinho4Folha.lrf"), nenhum, ninguem,
     "Nelk4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Enderecamento_4_Folha", kMensagemPdf},
    {33, "deliver-to-neighbour label, 6 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("EntregaVizinho6Folha.lrf"), nenhum, ninguem,
     "Nelk6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "Enderecamento_6_Folha", kMensagemPdf},
    {34, "postal label 10 x 15, plain template", Etiqueta, AtLeast10x15Only, DM, Depois,
     so("Ect10x15.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, PCarta, 28, 42, "Zebra_", kMedidaGuardada},
    {35, "postal label 4 per sheet, plain template", Folha, NoCheck, DM, Depois,
     so("Ect4xFolha.lrf"), nenhum, ninguem,
     "ECT4Folha", nullptr, L, LotesLaser, PCarta, 0, 0, "ECT_4_Folha", kMensagemPdf | kFechaAposSimbolos},
    {36, "registered-letter label", Etiqueta, NoCheck, Nenhum, Depois,
     so("CartaRegistradaEtiqueta.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, DiretoZebra, P10x15, 0, 0, "CartaZebra_", kMensagemPdf},
    {37, "registered-letter label, 4 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("CartaRegistrada4xFolha.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, L, DiretoLaser, PCarta, 0, 0, "Carta4xFolha_", kMensagemPdf},
    {38, "Brontel label, 10 x 15 or 10 x 10 when small", Etiqueta, AnySize, Nenhum, Depois,
     {{{se(kPequena), "Brontel10x10.lrf"}, {se(kNI), "Brontel10x15.lrf"}, {sempre, "BrontelItens10x15.lrf"}}},
     nenhum, ninguem,
     "ZebraLogo", "Zebra", Z, DiretoZebra, P10x15, 0, 0, "DANFE_", kMensagemPdf},
    {39, "Brontel label, 4 per sheet", Folha, NoCheck, Nenhum, Depois,
     {{{se(kNI), "Brontel4xFolha.lrf"}, {sempre, "BrontelItens4xFolha.lrf"}}}, nenhum, ninguem,
     "ECT4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "DANFE4xFolha_", kMensagemPdf},
    {40, "Brontel label, 6 per sheet", Folha, NoCheck, Nenhum, Depois,
     so("Brontel6xFolha.lrf"), nenhum, ninguem,
     "ECT6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "DANFE6xFolha_", kMensagemPdf},
    {41, "postal label with Brontel, 10 x 15 or 10 x 10 when small", Etiqueta, AnySize, DM, Depois,
     {{{se(kPequena), "BrontelIntegrado10x10.lrf"}, {se(kNI), "BrontelIntegrado10x15.lrf"},
       {sempre, "BrontelIntegradoItens10x15.lrf"}}},
     nenhum, ninguem,
     "ZebraLogo", "Zebra", Z, DiretoZebra, P10x15, 0, 0, "DANFE_", kMensagemPdf},
    {42, "postal label with Brontel, 4 per sheet", Folha, NoCheck, DM, Depois,
     {{{se(kNI), "BrontelIntegrado4xFolha.lrf"}, {sempre, "BrontelIntegradoItens4xFolha.lrf"}}}, nenhum, ninguem,
     "ECT4Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "DANFE4xFolha_", kMensagemPdf},
    {43, "postal label with Brontel, 6 per sheet", Folha, NoCheck, DM, Depois,
     so("BrontelIntegrado6xFolha.lrf"), nenhum, ninguem,
     "ECT6Folha", nullptr, L, DiretoLaser, PCarta, 0, 0, "DANFE6xFolha_", kMensagemPdf},
    {44, "electronic return receipt, integrated, 3 per sheet", Folha, NoCheck, DM, Depois,
     so("ARe3xFolhaIntegrado.lrf"), nenhum, ninguem,
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_", kMensagemPdf | kFechaAposSimbolos},
    {45, "electronic return receipt for envelopes, 3 per sheet", Folha, NoCheck, DM, Depois,
     so("ARe3xFolha.lrf"), nenhum, ninguem,
     "ARDataMatrix", nullptr, L, DiretoLaser, PCarta, 0, 0, "AR_Digital_", kMensagemPdf | kFechaAposSimbolos},
    {46, "postal label with content declaration, plus-5 form, A4", Folha, NoCheck, Nenhum, Depois,
     so("EctCttCarta15.lrf"), nenhum, ninguem,
     "DiscConteudo", nullptr, L, LotesLaser, PCarta, 0, 0, "DeclaracaoConteudoMais5_", kMensagemPdf | kNuncaBaixa},
    {47, "traditional return receipt 10 x 15", Etiqueta, AtLeast13High, DM, Depois,
     so("ARCompacto10x15.lrf"), nenhum, ninguem,
     "ZebraLogo", nullptr, Z, LotesZebra, P10x15, 28, 42, "Zebra_", kEtiquetaMedida | kExportacaoGuardada},
    {48, "electronic return receipt 10 x 15", Etiqueta, AtLeast13High, DM, Depois,
     so("AREletronico10x15.lrf"), nenhum, ninguem,
     "ARDataMatrix", nullptr, L, DiretoZebra, PCarta, 0, 0, "AR_Digital_", kMensagemPdf | kFechaAposSimbolos},
};

constexpr std::array<ObjetoRelatorio, 16> kObjetos = {{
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

const TipoImpressao* tipoImpressao(int tipo) {
    for (const TipoImpressao& row : kTipos) {
        if (row.tipo == tipo) {
            return &row;
        }
    }
    return nullptr;
}

const TipoImpressao* todosTipos(int* quantidade) {
    *quantidade = int(std::size(kTipos));
    return kTipos;
}

Modelos escolheModelos(const TipoImpressao& tipo, std::uint16_t estado) {
    Modelos result;
    for (const Escolha& e : tipo.modelos) {
        if (e.nome != nullptr && e.quando.vale(estado)) {
            result.usado = QString::fromLatin1(e.nome);
            break;
        }
    }
    for (const Escolha& e : tipo.substitutos) {
        if (e.nome != nullptr && e.quando.vale(estado)) {
            result.usado = QString::fromLatin1(e.nome);
            break;
        }
    }
    result.garantir.append(result.usado);
    if (tipo.tambem.nome != nullptr && tipo.tambem.quando.vale(estado)) {
        result.usado = QString::fromLatin1(tipo.tambem.nome);
        result.garantir.append(result.usado);
    }
    const bool pequena = (estado & kPequena) != 0;
    result.objeto = QString::fromLatin1(
        pequena && tipo.objetoPequeno != nullptr ? tipo.objetoPequeno : tipo.objeto);
    return result;
}

QStringList todosModelos() {
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const char* name) {
        if (name != nullptr && !seen.contains(QLatin1String(name))) {
            seen.insert(QLatin1String(name));
            names.append(QLatin1String(name));
        }
    };
    for (const TipoImpressao& row : kTipos) {
        for (const Escolha& e : row.modelos) {
            add(e.nome);
        }
        for (const Escolha& e : row.substitutos) {
            add(e.nome);
        }
        add(row.tambem.nome);
    }
    return names;
}

TamanhoEtiqueta medidaEtiqueta(double larguraPontos, double alturaPontos, double xdpi) {
    // std::nearbyint rounds halves to the even neighbour.
    return {int(std::nearbyint(larguraPontos / xdpi * 2.6)),
            int(std::nearbyint(alturaPontos / xdpi * 2.6))};
}

bool aceitaTamanho(SizeRule regra, int w, int h) {
    switch (regra) {
        case SizeRule::NoCheck:
        case SizeRule::AnySize:
            return true;
        case SizeRule::AtLeast10x15:
        case SizeRule::AtLeast10x15Only:
            return w >= 10 && h >= 15;
        case SizeRule::AtLeast10x15EitherWay:
            return (w >= 10 && h >= 15) || (w >= 15 && h >= 10);
        case SizeRule::AtLeast15High:
            return h >= 15;
        case SizeRule::AtLeast13High:
            return h >= 13;
    }
    return true;
}

const std::array<ObjetoRelatorio, 16>& objetosRelatorio() {
    return kObjetos;
}

}  // namespace qlk::engine
