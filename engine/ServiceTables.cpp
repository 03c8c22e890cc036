/*
 * Turns a job's postal service code into the values a label prints for that service.
 * consultaServico normalises the code, finds its row in kServicos (or kServicoPadrao when it is
 * not listed), and copies the row's text fields into a ServiceData. It then blanks the
 * franking-dependent fields when franking is off and overrides two reposting codes. For the
 * maker's own print kinds it swaps in the long description from kDescricoesLongas and cuts it to
 * 40 bytes. Both tables are read through hashes built once, on the first lookup, and only read
 * after that.
 */
#include "engine/ServiceTables.h"

#include <QHash>

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/TextHelpers.h"

namespace qlk::engine {
namespace {

// One row serves every code listed in `codigos`. The other fields are kept as the texts the label
// data set carries, and consultaServico converts each one to a QString as it is.
struct ServiceRow {
    const char* codigos;
    const char* tipo;
    const char* texto;
    const char* italico;
    const char* simbolo;
    const char* operacao;
    const char* chancela;
    const char* cepNet;
    bool dependeChancela;  // letters and printed matter: only with franking on
    // Copied unchanged into ServiceData::marcaGF. Only the second PAC row sets it.
    bool marcaGF;
};

// Separate from kServicos and looked up on its own, so a code can have a long description and no
// service row. For example, "3301" falls back to kServicoPadrao for its data but still gets "Pac
// Reverso Nova Politica" as its text for a long-description print kind.
struct LongDescription {
    const char* codigos;
    const char* texto;
};

// The main table: service code to service data. Codes are separated by blanks.
constexpr ServiceRow kServicos[] = {
    {"76678", "2", "OBJETO CARGO", "1", "Cargo.png", "1", "", "0", false, false},
    {"4014 40010", "2", "SEDEX", "0", "Expressa.png", "1", "", "0", false, false},
    {"3042 3050 3212 3220 3280 3883 3891 3913 4022 4073 4103 4138 4146 4154 4162 4278 4316 4340 "
     "4359 4537 4553 40045 40096 40126 40150 40177 40436 40444 40568 40606 40630 40819 40991 41009 "
     "41289 41432 41440 41556",
     "2", "SEDEX", "1", "Expressa.png", "1", "", "0", false, false},
    {"3158 3867 4740 4790 4847 4898 40215 40789 40886 41564", "2", "SEDEX 10", "0", "Premium.png",
     "1", "", "0", false, false},
    {"3182 40584 40797", "2", "SEDEX 10 Reverso", "0", "Premium.png", "1", "", "0", false, false},
    {"3140 3859 4782 4863 4880 5691 40169 41572", "2", "SEDEX 12", "1", "Premium.png", "1", "", "0",
     false, false},
    {"3174", "2", "SEDEX 12 Reverso", "1", "Premium.png", "1", "", "0", false, false},
    {"3204 3662 3875 4804 4855 4871 5703 40290 40800 41599", "2", "SEDEX Hoje", "0", "Premium.png",
     "1", "", "0", false, false},
    {"3190", "2", "SEDEX Hoje Reverso", "0", "Premium.png", "1", "", "0", false, false},
    {"3271 3905 4065 4189 4251 4561", "2", "SEDEX Pgto Entrega", "1", "Expressa.png", "1", "", "0",
     false, false},
    {"3077 3247 3387 4170 4283 4928 40380 40398 40517 40576 40614", "2", "SEDEX Reverso", "1",
     "Expressa.png", "1", "", "0", false, false},
    {"81019 81027 81035 81108 81833 81850 81868", "2", "e-SEDEX", "1", "Premium.png", "1", "", "0",
     false, false},
    {"3085 3298 3336 3921 3948 3956 4030 4332 4367 4510 4596 4618 4669 4812 40835 41025 41068 "
     "41084 41106 41203 41211 41238 41254 41262 41602 41610 41629 41661",
     "1", "PAC", "0", "Standard.png", "2", "", "0", false, false},
    {"3107 3328 4383 4693 41270 41300 41378", "1", "PAC", "0", "Standard.png", "2", "", "0", false,
     true},
    {"4227 4235 4391", "1", "PAC Mini", "0", "Economico.png", "2", "", "0", false, false},
    {"3310 3930 4308 4600 4685 4707", "1", "PAC Pgto Entrega", "0", "Standard.png", "2", "", "0",
     false, false},
    {"3115 3381 4375 4677 4936 41033 41076 41220", "1", "PAC Reverso", "0", "Standard.png", "2", "",
     "0", false, false},
    {"10101", "1", "", "0", "Standard3v.png", "2", "", "0", false, false},
    {"10001", "1", "", "0", "Expressa3v.png", "1", "", "0", false, false},
    {"10014 10030 10065 10073 10138 10146 10367 10375 10707 10715 10723 11851 12483 12491 12505 "
     "12513 12556 80080 80098 80101 80110 80136 80152 80160 80195 80217 80250 80268 80276 80284 "
     "80292 80306 80314 80322 80330 80339 80349 80357 80365 80373 80381 80390 80403 80411 80420 "
     "80438 80446 80454 80470 80489 80497 80500 80519 80527 80535 80543 80551 80560 80569 80578 "
     "80586 80594 80608 80616 80624 80632 80640 80659 80667 80675 80683 80691 80705 80713 80721 "
     "80730 80748 80756 80764 80772 80780 80799 80802 80810 80829 80837 80845 80853 80861 80870 "
     "80888 80900 80918 80926 80934 80942 80950 80969 80977 80985 80993",
     "3", "CARTA", "0", "Carta.jpg", "3", "carta", "1", true, false},
    {"20060 20117 20125 20133 20150 20192 20419", "1", "Impresso Normal", "0", "inormal.jpg", "3",
     "inormal", "0", true, false},
    {"20010", "1", "Impresso Normal Registrado", "0", "inormal.jpg", "3", "inormal", "1", true,
     false},
    {"20109 20141", "3", "Impresso Urgente", "0", "iurgente.jpg", "3", "iurgente", "0", true,
     false},
    {"20214", "3", "Impresso Urgente Modico", "0", "iurgente.jpg", "3", "iurgente", "1", true,
     false},
    {"20014", "3", "Impresso Urgente Registrado", "0", "iurgente.jpg", "3", "iurgente", "1", true,
     false},
    {"14940 14982", "1", "Mala Direta", "0", "mdbasica.jpg", "3", "mdbasica", "1", true, false},
    {"14575 14745 14753 14761 15300 15318 15326", "1", "Mala Direta Basica", "0", "mdbasica.jpg",
     "3", "mdbasica", "1", true, false},
    {"14338", "1", "Mala Direta Especial", "0", "mdespecial.jpg", "3", "mdespecial", "1", true,
     false},
    {"14915 15024", "3", "Mala Direta URGENTE", "0", "mdurgente.jpg", "3", "mdurgente", "1", true,
     false},
};

// Read only when usaDescricaoLonga accepts the print kind. It also lists the reposting codes. With
// print kind 4 and code 41408, the "SEDEX" set by the reposting override is replaced here by
// "Sedex Redespacho".
constexpr LongDescription kDescricoesLongas[] = {
    {"3042", "Sedex Grandes Formatos"},
    {"3050 3220", "Sedex"},
    {"3077", "Sedex Reverso Bronze"},
    {"3085 3298 4510 41068 41106 41211", "PAC"},
    {"3107 3328 4693", "PAC Grandes Formatos"},
    {"3115", "Pac Reverso Bronze"},
    {"3140 4782 5691 40169", "SEDEX 12"},
    {"3158 4740 4790 40215 40789", "SEDEX 10"},
    {"3174", "Sedex 12 Reverso Nova Politica"},
    {"3182", "Sedex 10 Reverso Nova Politica"},
    {"3190", "Sedex Hoje Reverso Nova Politica"},
    {"3204 4804 5703 40290 40800", "SEDEX Hoje"},
    {"3212 4138", "SEDEX Grandes Formatos"},
    {"3247", "Sedex Reverso Nova Politica"},
    {"3271 4065 4189 4251 40630 40819 41432 41440", "SEDEX Pagamento Na Entrega"},
    {"3280", "Sedex Industrial"},
    {"3301", "Pac Reverso Nova Politica"},
    {"3310", "PAC Pgto Entrega"},
    {"3336", "PAC Industrial"},
    {"3387 4170 4928 40380", "Sedex Reverso"},
    {"3662", "SEDEX Hoje Colaborativo"},
    {"3859", "SEDEX 12 RFID"},
    {"3867", "SEDEX 10 RFID"},
    {"3875", "SEDEX HOJE RFID"},
    {"3883", "SEDEX GRAN VOL RFID"},
    {"3891", "SEDEX RFID"},
    {"3905", "SEDEX PGTO ENTREGA RFID"},
    {"3913", "SEDEX IND RFID"},
    {"3921", "PAC RFID"},
    {"3930", "PAC PGTO ENTREGA RFID"},
    {"3948", "PAC GRAN VOL RFID"},
    {"3956", "PAC IND RFID"},
    {"4014 40010 40096 40436 40444 40568 40606", "SEDEX"},
    {"4073 4081 40053 40150", "Protocolo Postal"},
    {"4103", "SEDEX COMBO PRATA"},
    {"4154", "SEDEX (LM)"},
    {"4162", "SEDEX (Varejo)"},
    {"4227 4235", "PAC mini"},
    {"4243", "SEDEX REVERSO LM"},
    {"4278", "SEDEX (UO LM)"},
    {"4308 4685 4707 41238 41262", "PAC Pagamento Na Entrega"},
    {"4316", "SEDEX (Industrial)"},
    {"4332", "PAC (UO LM)"},
    {"4367", "PAC (LM)"},
    {"4375", "PAC REVERSO LM"},
    {"4383", "PAC Grandes Formatos (LM)"},
    {"4391", "PAC mini UO"},
    {"4537", "SEDEX Grandes Formatos 2.0"},
    {"4553", "SEDEX Encomenda 2.0"},
    {"4561", "SEDEX Pagamento Na Entrega 2.0"},
    {"4596", "PAC Encomenda 2.0"},
    {"4600", "PAC Pagamento Na Entrega 2.0"},
    {"4618", "PAC Grandes Formatos 2.0 (LM)"},
    {"4669", "PAC (Varejo)"},
    {"4677", "Pac Reverso"},
    {"4812", "PAC (Industrial)"},
    {"4847 40940", "SEDEX 10 Combo"},
    {"4855", "SEDEX Hoje Combo"},
    {"4863 41483", "SEDEX 12 Combo"},
    {"4871", "SEDEX Hoje Com AR Eletronico"},
    {"4880", "SEDEX 12 Com AR Eletronico"},
    {"4898", "SEDEX 10 Com AR Eletronico"},
    {"4936 41033 41076 41220", "PAC Reverso"},
    {"10001", "Expresso"},
    {"10014", "Carta Comercial"},
    {"10030 10065", "Carta"},
    {"10101", "Standard"},
    {"10138 10367 10375", "Carta Registrada"},
    {"10146 12491", "Carta Comercial Registrada Modica"},
    {"10707", "Carta Comercial Registrada CTO EP"},
    {"10715", "Carta Comercial Simples CTO EP"},
    {"10723", "Carta Comercial Registrado Modico EP"},
    {"11851", "Carta Comercial Registrada"},
    {"12483", "Carta Comercial Registrada a Vista"},
    {"12505", "Carta não Comercial Registrada"},
    {"12513", "Carta não Comercial Registrada Modica"},
    {"12556", "Carta Comercial Registrada a Faturar"},
    {"14338", "MDPE FX1 Registrado"},
    {"14575", "Mala Direta Basica Nacional"},
    {"14591", "Mala Direta Basica a vista Nacional"},
    {"14745", "Mala Direta Basica Local"},
    {"14753", "Mala Direta Basica Estadual"},
    {"14761", "Mala Direta Basica a vista Local"},
    {"14770", "Mala Direta Basica a vista Estadual"},
    {"14907 14915 14923", "Mala Direta Postal Urgente Registrada"},
    {"14931 14940 14958", "Mala Direta Postal Normal Registrada"},
    {"14966 14974 15024", "Mala Direta Postal Urgente Modico"},
    {"14982 14990 15008", "Mala Direta Postal Normal Modico"},
    {"15300 15318 15326", "Mala Direta Basica Com Chancela"},
    {"20010 20192 20362", "Impresso Normal Registrado"},
    {"20014 20370", "Impresso Urgente Registrado"},
    {"20060", "Impresso Normal 20kg NP"},
    {"20109", "Impresso Urgente a Faturar Chancela"},
    {"20117", "Impresso Normal NP"},
    {"20125", "Impresso Normal a Faturar Chancela"},
    {"20133", "Impresso Normal MFD NP"},
    {"20141", "Impresso Urgente a Faturar MFD"},
    {"20150", "Impresso Normal a Faturar MFD"},
    {"20206", "Impresso Normal RCN"},
    {"20397", "Impresso Urgente Registrado Modico"},
    {"20419", "Impresso Normal Registrado Modico"},
    {"40045 40126", "SEDEX a Cobrar"},
    {"40398 40517 40576 40614", "SEDEX Reverso"},
    {"40584 40797", "SEDEX 10 Reverso"},
    {"40835 41203", "PAC Administrativo"},
    {"40991", "Sedex Hoje Combo"},
    {"41009", "Sedex Agrupado"},
    {"41289", "SEDEX Administrativo"},
    {"41300", "PAC Grandes Volumes"},
    {"41408", "Sedex Redespacho"},
    {"41491", "PAC Redespacho"},
    {"41610 41629", "PAC AGRUPADO"},
    {"60070", "Telegrama Nacional"},
    {"76678", "OBJETO CARGO"},
    {"80080", "Carta Reg ARe B1 Selo e SE"},
    {"80098", "Carta Reg ARe PR1 Selo e SE"},
    {"80101", "Carta Reg ARe PR2 Selo e SE"},
    {"80110", "Carta Reg ARe O1 Selo e SE"},
    {"80136", "Carta Reg ARe O2 Selo e SE"},
    {"80152", "Carta Simples Selo e SE PCTE"},
    {"80160", "Carta Simples Chancela PCTE"},
    {"80195", "Carta Reg ARe O3 Selo e SE"},
    {"80217", "Carta Reg ARe O4 Selo e SE"},
    {"80250", "Carta Reg B1 Chancela"},
    {"80268", "Carta Reg ARe PL1 Selo e SE"},
    {"80276", "Carta Reg B1 Selo e SE"},
    {"80284", "Carta Reg AR B1 Chancela"},
    {"80292", "Carta Reg AR B1 Selo e SE"},
    {"80306", "Carta Reg ARe PL2 Selo e SE"},
    {"80314", "Carta Reg ARe PL3 Selo e SE"},
    {"80322", "Carta Reg AD B1 Selo e SE"},
    {"80330", "Carta Reg AD PR1 Selo e SE"},
    {"80349", "Carta Reg AD PR2 Selo e SE"},
    {"80357", "Carta Reg PR1 Chancela"},
    {"80365", "Carta Reg PR1 Selo e SE"},
    {"80373", "Carta Reg AR PR1 Chancela"},
    {"80381", "Carta Reg AR PR1 Selo e SE"},
    {"80390", "Carta Reg PR2 Chancela"},
    {"80403", "Carta Reg PR2 Selo e SE"},
    {"80411", "Carta Reg AR PR2 Chancela"},
    {"80420", "Carta Reg AR PR2 Selo e SE"},
    {"80438", "Carta Reg AD O1 Selo e SE"},
    {"80446", "Carta Reg O1 Chancela"},
    {"80454", "Carta Reg O1 Selo e SE"},
    {"80470", "Carta Reg AR O1 Chancela"},
    {"80489", "Carta Reg AR O1 Selo e SE"},
    {"80497", "Carta Reg O2 Chancela"},
    {"80500", "Carta Reg O2 Selo e SE"},
    {"80519", "Carta Reg AR O2 Chancela"},
    {"80527", "Carta Reg AR O2 Selo e SE"},
    {"80535", "Carta Reg AD O2 Selo e SE"},
    {"80543", "Carta Reg O3 Chancela"},
    {"80551", "Carta Reg AD O3 Selo e SE"},
    {"80560", "Carta Reg O3 Selo e SE"},
    {"80578", "Carta Reg AD O4 Selo e SE"},
    {"80586", "Carta Reg AR O3 Chancela"},
    {"80594", "Carta Reg AD PL1 Selo e SE"},
    {"80608", "Carta Reg AD PL2 Selo e SE"},
    {"80616", "Carta Reg AD PL3 Selo e SE"},
    {"80624", "Carta Reg AD B1 Chancela"},
    {"80632", "Carta Reg AD PR1 Chancela"},
    {"80640", "Carta Reg AR O3 Selo e SE"},
    {"80659", "Carta Reg O4 Chancela"},
    {"80667", "Carta Reg AD PR2 Chancela"},
    {"80675", "Carta Reg O4 Selo e SE"},
    {"80683", "Carta Reg AD O1 Chancela"},
    {"80691", "Carta Reg AR O4 Chancela"},
    {"80705", "Carta Reg AR O4 Selo e SE"},
    {"80713", "Carta Reg PL1 Chancela"},
    {"80721", "Carta Reg PL1 Selo e SE"},
    {"80730", "Carta Reg AR PL1 Chancela"},
    {"80748", "Carta Reg AR PL1 Selo e SE"},
    {"80756", "Carta Reg PL2 Chancela"},
    {"80764", "Carta Reg PL2 Selo e SE"},
    {"80772", "Carta Reg AR PL2 Chancela"},
    {"80780", "Carta Reg AR PL2 Selo e SE"},
    {"80799", "Carta Reg PL3 Chancela"},
    {"80802", "Carta Reg PL3 Selo e SE"},
    {"80810", "Carta Reg AR PL3 Chancela"},
    {"80829", "Carta Reg AD O2 Chancela"},
    {"80837", "Carta Reg AD O3 Chancela"},
    {"80845", "Carta Reg AD O4 Chancela"},
    {"80853", "Carta Reg AR PL3 Selo e SE"},
    {"80861", "Carta Reg AD PL1 Chancela"},
    {"80870", "Carta Reg AD PL2 Chancela"},
    {"80888", "Carta Reg AD PL3 Chancela"},
    {"80900", "Carta Reg ARe B1 Chancela"},
    {"80918", "Carta Reg ARe PR1 Chancela"},
    {"80926", "Carta Reg ARe PR2 Chancela"},
    {"80934", "Carta Reg ARe O1 Chancela"},
    {"80942", "Carta Reg ARe O2 Chancela"},
    {"80950", "Carta Reg ARe O3 Chancela"},
    {"80969", "Carta Reg ARe O4 Chancela"},
    {"80977", "Carta Reg ARe PL1 Chancela"},
    {"80985", "Carta Reg ARe PL2 Chancela"},
    {"80993", "Carta Reg ARe PL3 Chancela"},
    {"81019", "e-SEDEX"},
    {"81027", "e-SEDEX Prioritario"},
    {"81035", "e-SEDEX Express"},
    {"81043", "E-SEDEX Reverso"},
    {"81833", "e-SEDEX Grupo 2"},
    {"81841", "E-SEDEX Reverso GRUPO II"},
    {"81850", "e-SEDEX Grupo 3"},
    {"81868", "e-SEDEX Grupo I"},
    {"81876", "E-SEDEX Reverso GRUPO I"},
    {"81883", "e-SEDEX Grupo II"},
    {"81892", "E-SEDEX Reverso NOKIA G1"},
    {"81914", "E-SEDEX Reverso G2"},
};

// Any code not listed, the empty code included.
constexpr ServiceRow kServicoPadrao = {"", "0", "", "0", "", "3", "", "0", false, false};

// Set as observacao3 only for the two reposting codes. For every other code, observacao3 stays
// empty, so vol_obs3 is kept.
const QString kRepostagem = QStringLiteral("Repostagem - Entregue pelos Correios");

// The print kinds of the maker's own labels, which show the long description.
bool usaDescricaoLonga(int tipRel) {
    // Any other kind, "0" for a missing kind included, keeps the short service text uncut.
    return tipRel == 4 || tipRel == 11 || tipRel == 12 || tipRel == 21;
}

// Builds a code-to-row hash from either table. The pointers refer to elements of the static
// arrays, so they stay valid for the whole run.
template <typename Row, std::size_t N>
QHash<QString, const Row*> indexByCode(const Row (&rows)[N]) {
    QHash<QString, const Row*> index;
    for (const Row& row : rows) {
        // SkipEmptyParts keeps doubled or trailing blanks from adding an empty key. Because of
        // this, the empty code never matches a row and always reaches the default.
        for (const QString& code :
             QString::fromLatin1(row.codigos).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // QHash::insert replaces an existing key, so if a code were listed in two rows, the
            // later row would win.
            index.insert(code, &row);
        }
    }
    return index;
}

const ServiceRow& servicoDe(const QString& code) {
    // A function-local static is built on the first call only, and C++ makes that first
    // initialisation safe even if two threads call at once.
    static const QHash<QString, const ServiceRow*> index = indexByCode(kServicos);
    const ServiceRow* row = index.value(code, nullptr);
    // An unlisted code gets kind "0", operation "3", no text, no symbol, no franking and no CEP
    // bar code.
    return row != nullptr ? *row : kServicoPadrao;
}

const char* descricaoLongaDe(const QString& code) {
    static const QHash<QString, const LongDescription*> index = indexByCode(kDescricoesLongas);
    const LongDescription* row = index.value(code, nullptr);
    // A null pointer tells consultaServico to keep the short text.
    return row != nullptr ? row->texto : nullptr;
}

// The first 40 bytes of a text, trimmed.
QString corta40(const QString& text) {
    // The cut counts UTF-8 bytes, not characters, so an accented text holds fewer than 40
    // characters. In "Carta não Comercial Registrada Modica", the "ã" takes two bytes. The result
    // then goes through trimControls.
    const QByteArray bytes = text.toUtf8().left(40);
    return trimControls(QString::fromUtf8(bytes));
}

}  // namespace

std::optional<QString> normalizaServico(const QString& ectSrv) {
    if (ectSrv.isEmpty()) {
        // An empty code is a valid result, distinct from the empty optional that marks a
        // non-integer. servicoDe then maps it to kServicoPadrao.
        return QString();
    }
    const std::optional<int> value = lerInteiro(ectSrv);
    if (!value) {
        return std::nullopt;
    }
    // Going through an int drops leading zeros and any other formatting lerInteiro accepts:
    // "0040010" becomes "40010". The cut keeps only five characters, so "123456" becomes "12345",
    // which may then match a listed code.
    return QString::number(*value).left(5);
}

ServiceData consultaServico(const QString& ectSrv, const QString& tipRel, bool chancela) {
    // The code is checked first. A record with both a bad code and a bad print kind reports only
    // the code.
    const std::optional<QString> code = normalizaServico(ectSrv);
    if (!code) {
        // The message is built from the code as written, not from a normalised form.
        throw EngineError(mensagemInteiroInvalido(ectSrv));
    }
    const ServiceRow& row = servicoDe(*code);
    ServiceData data;
    // The normalised code is stored, not the raw one, so later steps compare against "40010"
    // rather than "0040010".
    data.codigo = *code;
    data.tipo = QString::fromLatin1(row.tipo);
    data.texto = QString::fromUtf8(row.texto);
    data.italico = QString::fromLatin1(row.italico);
    data.simbolo = QString::fromLatin1(row.simbolo);
    data.operacao = QString::fromLatin1(row.operacao);
    data.chancela = QString::fromLatin1(row.chancela);
    data.cepNet = QString::fromLatin1(row.cepNet);
    data.marcaGF = row.marcaGF;
    // Only letters and printed matter carry dependeChancela. For example, code 10014 with franking
    // off ends with kind "0", no symbol and no franking image, but keeps "CARTA", operation "3"
    // and CEP bar code "1".
    if (row.dependeChancela && !chancela) {
        data.tipo = QStringLiteral("0");
        data.simbolo.clear();
        data.chancela.clear();
    }

    // Two reposting codes that the table does not hold.
    if (*code == QLatin1String("41408")) {
        data.tipo = QStringLiteral("2");
        data.texto = QStringLiteral("SEDEX");
        data.simbolo = QStringLiteral("Expressa.png");
        data.chancela.clear();
        // Only these two branches set observacao3.
        data.observacao3 = kRepostagem;
    } else if (*code == QLatin1String("41491")) {
        data.tipo = QStringLiteral("1");
        data.texto = QStringLiteral("PAC");
        data.simbolo = QStringLiteral("Standard.png");
        data.chancela.clear();
        data.observacao3 = kRepostagem;
    }

    // The print kind is parsed only after the service lookup. A non-integer kind still throws, and
    // no partial ServiceData is returned.
    const std::optional<int> kind = lerInteiro(tipRel);
    if (!kind) {
        throw EngineError(mensagemInteiroInvalido(tipRel));
    }
    if (usaDescricaoLonga(*kind)) {
        // Replaces the text only when the code has a long description. Otherwise the short table
        // text, possibly set by a reposting override, stays.
        if (const char* longa = descricaoLongaDe(*code)) {
            data.texto = QString::fromUtf8(longa);
        }
        // The 40-byte cut applies to whichever text is left, long or short, but only for these
        // print kinds.
        data.texto = corta40(data.texto);
    }
    return data;
}

}  // namespace qlk::engine
