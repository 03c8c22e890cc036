#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/ServiceTables.h"
#include "tests/support/QtPrinters.h"

namespace qlk::engine {
namespace {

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

TEST(ServiceTables, LooksCodesUp) {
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
        const DadosServico d = consultaServico(c.code, c.kind, c.franking);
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

TEST(ServiceTables, RepostingAndGfMarks) {
    EXPECT_EQ(consultaServico("41408", "1", false).observacao3,
              QString("Repostagem - Entregue pelos Correios"));
    EXPECT_FALSE(consultaServico("4162", "1", false).observacao3.has_value());
    EXPECT_TRUE(consultaServico("4693", "1", false).marcaGF);
    EXPECT_FALSE(consultaServico("3085", "1", false).marcaGF);
}

TEST(ServiceTables, CodesAndKindsThatAreNoIntegersFail) {
    for (const auto& [code, kind] :
         {std::pair{"ABC", "1"}, {"4014 ", "1"}, {"4014", "X"}, {"99999999999", "1"}}) {
        EXPECT_THROW(consultaServico(code, kind, true), EngineError) << code << "/" << kind;
    }
}

}  // namespace
}  // namespace qlk::engine
