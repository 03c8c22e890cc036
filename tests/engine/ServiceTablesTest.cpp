/*
 * Tests for consultaServico, which takes a service code, a contract kind and a franking flag and
 * returns the label's ServiceData: normalised code, service kind, text, italic flag, symbol image,
 * operation, franking image, CEP flag, GF mark and an optional third observation. Codes are
 * normalised before lookup: "  040010" becomes "40010", and six-digit codes such as "201501" drop
 * their last digit. The kind can change the text, and franking off clears the kind and images of
 * the franking rows. Unknown codes come back with kind "0", operation "3" and empty texts, and
 * codes or kinds that are not integers throw EngineError.
 */
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/ServiceTables.h"
#include "tests/support/QtPrinters.h"

namespace qlk::engine {
namespace {

// One lookup for LooksCodesUp: the three inputs first (code, kind, franking), then the expected
// fields, with normalised the expected codigo.
struct ServiceCase {
    const char* code;
    const char* kind;
    bool franking;
    const char* normalised;
    const char* serviceKind;
    const char* text;
    const char* italic;
    const char* symbol;
    const char* operation;
    const char* frankingImage;
    const char* cep;
};

// Every row of the main table, through one of its codes: each value the
// label takes from it, with franking on, and what franking off takes away
// from the rows that depend on it.
TEST(ServiceTables, EveryRowOfTheMainTable) {
    // Expected values for one code looked up with kind "1" and franking on. gf is the expected
    // marcaGF, and frankingDependent marks the rows whose tipo, simbolo and chancela are cleared
    // when franking is off.
    struct Row {
        const char* code;
        const char* serviceKind;
        const char* text;
        const char* italic;
        const char* symbol;
        const char* operation;
        const char* frankingImage;
        const char* cep;
        bool gf;
        bool frankingDependent;
    };
    // Every code here is already in normalised form, so codigo must equal it unchanged. The last
    // row, 12345, is a code with no entry.
    const Row rows[] = {
        {"76678", "2", "OBJETO CARGO", "1", "Cargo.png", "1", "", "0", false, false},
        {"40010", "2", "SEDEX", "0", "Expressa.png", "1", "", "0", false, false},
        {"41556", "2", "SEDEX", "1", "Expressa.png", "1", "", "0", false, false},
        {"41564", "2", "SEDEX 10", "0", "Premium.png", "1", "", "0", false, false},
        {"40797", "2", "SEDEX 10 Reverso", "0", "Premium.png", "1", "", "0", false, false},
        {"41572", "2", "SEDEX 12", "1", "Premium.png", "1", "", "0", false, false},
        {"3174", "2", "SEDEX 12 Reverso", "1", "Premium.png", "1", "", "0", false, false},
        {"41599", "2", "SEDEX Hoje", "0", "Premium.png", "1", "", "0", false, false},
        {"3190", "2", "SEDEX Hoje Reverso", "0", "Premium.png", "1", "", "0", false, false},
        {"4561", "2", "SEDEX Pgto Entrega", "1", "Expressa.png", "1", "", "0", false, false},
        {"40614", "2", "SEDEX Reverso", "1", "Expressa.png", "1", "", "0", false, false},
        {"81868", "2", "e-SEDEX", "1", "Premium.png", "1", "", "0", false, false},
        {"41661", "1", "PAC", "0", "Standard.png", "2", "", "0", false, false},
        {"41378", "1", "PAC", "0", "Standard.png", "2", "", "0", true, false},
        {"4391", "1", "PAC Mini", "0", "Economico.png", "2", "", "0", false, false},
        {"4707", "1", "PAC Pgto Entrega", "0", "Standard.png", "2", "", "0", false, false},
        {"41220", "1", "PAC Reverso", "0", "Standard.png", "2", "", "0", false, false},
        {"10101", "1", "", "0", "Standard3v.png", "2", "", "0", false, false},
        {"10001", "1", "", "0", "Expressa3v.png", "1", "", "0", false, false},
        {"80993", "3", "CARTA", "0", "Carta.jpg", "3", "carta", "1", false, true},
        {"20419", "1", "Impresso Normal", "0", "inormal.jpg", "3", "inormal", "0", false, true},
        {"20010", "1", "Impresso Normal Registrado", "0", "inormal.jpg", "3", "inormal", "1", false,
         true},
        {"20141", "3", "Impresso Urgente", "0", "iurgente.jpg", "3", "iurgente", "0", false, true},
        {"20214", "3", "Impresso Urgente Modico", "0", "iurgente.jpg", "3", "iurgente", "1", false,
         true},
        {"20014", "3", "Impresso Urgente Registrado", "0", "iurgente.jpg", "3", "iurgente", "1",
         false, true},
        {"14982", "1", "Mala Direta", "0", "mdbasica.jpg", "3", "mdbasica", "1", false, true},
        {"15326", "1", "Mala Direta Basica", "0", "mdbasica.jpg", "3", "mdbasica", "1", false,
         true},
        {"14338", "1", "Mala Direta Especial", "0", "mdespecial.jpg", "3", "mdespecial", "1", false,
         true},
        {"15024", "3", "Mala Direta URGENTE", "0", "mdurgente.jpg", "3", "mdurgente", "1", false,
         true},
        {"12345", "0", "", "0", "", "3", "", "0", false, false},
    };
    // Each row is looked up twice, with franking on and then off, so every value is checked both
    // ways.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const ServiceData d = consultaServico(r.code, "1", true);
        EXPECT_EQ(d.codigo, r.code);
        EXPECT_EQ(d.tipo, r.serviceKind);
        EXPECT_EQ(d.texto, QString::fromUtf8(r.text));
        EXPECT_EQ(d.italico, r.italic);
        EXPECT_EQ(d.simbolo, r.symbol);
        EXPECT_EQ(d.operacao, r.operation);
        EXPECT_EQ(d.chancela, r.frankingImage);
        EXPECT_EQ(d.cepNet, r.cep);
        EXPECT_EQ(d.marcaGF, r.gf);
        // No row of this table carries the third observation. RepostingAndGfMarks checks one code
        // that does.
        EXPECT_FALSE(d.observacao3);

        // With franking off, a franking row loses its kind, symbol and franking image while the
        // rest stays. For example, 80993 goes from tipo "3", Carta.jpg and "carta" to "0", "" and
        // "", and keeps text CARTA, operation "3" and cepNet "1".
        const ServiceData off = consultaServico(r.code, "1", false);
        EXPECT_EQ(off.tipo, r.frankingDependent ? "0" : r.serviceKind);
        EXPECT_EQ(off.simbolo, r.frankingDependent ? "" : r.symbol);
        EXPECT_EQ(off.chancela, r.frankingDependent ? "" : r.frankingImage);
        EXPECT_EQ(off.texto, QString::fromUtf8(r.text));
        EXPECT_EQ(off.italico, r.italic);
        EXPECT_EQ(off.operacao, r.operation);
        EXPECT_EQ(off.cepNet, r.cep);
    }
}

TEST(ServiceTables, LooksCodesUp) {
    // The kind picks the text for some codes: 04162 reads SEDEX with kind 1 but "SEDEX (Varejo)"
    // with 4 or 11, while 76678 keeps OBJETO CARGO with kind 11. An empty code and "-5" are not
    // errors; both come back as codes with no entry. 41408 and 41491 look up with operation "3",
    // unlike the SEDEX and PAC rows of the main table.
    const ServiceCase cases[] = {
        {"04162", "1", false, "4162", "2", "SEDEX", "1", "Expressa.png", "1", "", "0"},
        {"04162", "4", false, "4162", "2", "SEDEX (Varejo)", "1", "Expressa.png", "1", "", "0"},
        {"04162", "11", false, "4162", "2", "SEDEX (Varejo)", "1", "Expressa.png", "1", "", "0"},
        {"41408", "1", false, "41408", "2", "SEDEX", "0", "Expressa.png", "3", "", "0"},
        {"41408", "12", false, "41408", "2", "Sedex Redespacho", "0", "Expressa.png", "3", "", "0"},
        {"41491", "1", true, "41491", "1", "PAC", "0", "Standard.png", "3", "", "0"},
        {"10014", "1", true, "10014", "3", "CARTA", "0", "Carta.jpg", "3", "carta", "1"},
        {"10014", "1", false, "10014", "0", "CARTA", "0", "", "3", "", "1"},
        {"20150", "1", true, "20150", "1", "Impresso Normal", "0", "inormal.jpg", "3", "inormal",
         "0"},
        {"201501", "1", true, "20150", "1", "Impresso Normal", "0", "inormal.jpg", "3", "inormal",
         "0"},
        {"201501", "21", true, "20150", "1", "Impresso Normal a Faturar MFD", "0", "inormal.jpg",
         "3", "inormal", "0"},
        {"100014", "1", false, "10001", "1", "", "0", "Expressa3v.png", "1", "", "0"},
        {"101014", "1", false, "10101", "1", "", "0", "Standard3v.png", "2", "", "0"},
        {"99999", "1", true, "99999", "0", "", "0", "", "3", "", "0"},
        {"", "1", true, "", "0", "", "0", "", "3", "", "0"},
        {"  040010", "0", false, "40010", "2", "SEDEX", "0", "Expressa.png", "1", "", "0"},
        {"-5", "0", false, "-5", "0", "", "0", "", "3", "", "0"},
        {"76678", "11", false, "76678", "2", "OBJETO CARGO", "1", "Cargo.png", "1", "", "0"},
        {"3301", "4", false, "3301", "0", "Pac Reverso Nova Politica", "0", "", "3", "", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " kind " + c.kind);
        // All eight result fields are compared for each case, codigo against the normalised form
        // rather than the input.
        const ServiceData d = consultaServico(c.code, c.kind, c.franking);
        EXPECT_EQ(d.codigo, c.normalised);
        EXPECT_EQ(d.tipo, c.serviceKind);
        EXPECT_EQ(d.texto, QString::fromUtf8(c.text));
        EXPECT_EQ(d.italico, c.italic);
        EXPECT_EQ(d.simbolo, c.symbol);
        EXPECT_EQ(d.operacao, c.operation);
        EXPECT_EQ(d.chancela, c.frankingImage);
        EXPECT_EQ(d.cepNet, c.cep);
    }
}

// Only 41408 of the codes checked here has the third observation. The GF mark is set for 4693 and
// not for 3085.
TEST(ServiceTables, RepostingAndGfMarks) {
    EXPECT_EQ(consultaServico("41408", "1", false).observacao3,
              QString("Repostagem - Entregue pelos Correios"));
    EXPECT_FALSE(consultaServico("4162", "1", false).observacao3.has_value());
    EXPECT_TRUE(consultaServico("4693", "1", false).marcaGF);
    EXPECT_FALSE(consultaServico("3085", "1", false).marcaGF);
}

// Each pair fails on one input: letters, a trailing space (leading spaces are accepted, as "
// 040010" shows), a kind that is a letter, and eleven digits, more than a 32-bit int holds.
TEST(ServiceTables, CodesAndKindsThatAreNoIntegersFail) {
    for (const auto& [code, kind] :
         {std::pair{"ABC", "1"}, {"4014 ", "1"}, {"4014", "X"}, {"99999999999", "1"}}) {
        EXPECT_THROW(consultaServico(code, kind, true), EngineError) << code << "/" << kind;
    }
}

}  // namespace
}  // namespace qlk::engine
