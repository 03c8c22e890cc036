#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/PrintContext.h"
#include "tests/engine/PrintedJobs.h"

// Every content declaration form, printed into PDF through the print engine
// with 1 to 35 items at their longest: what the page's text layer says adds
// up. Each item is either listed whole (its quantity, value and weight) or
// counted on the line of the items left out, and the listed items and that
// line sum to the totals printed, which are those of all the items.

namespace qlk::engine {
namespace {

using testing::executa;

// "3.497.136,30" -> 349713630 (hundredths), "34.997,130" -> 34997130
// (thousandths): the figure without its dots and comma.
std::optional<qint64> semPontuacao(QString texto) {
    texto.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

struct Somas {
    qint64 itens = 0;
    qint64 quantidade = 0;
    qint64 centavos = 0;
    qint64 gramas = 0;
};

struct Formulario {
    int tipo;
    const char* nome;
    bool declaracao4 = false;  // DecContInt4Folha
    bool mercado = false;      // the marketplace's template
};

class DeclarationTotals : public ::testing::Test, public testing::BancadaPdf {};

// The job's first records, record k with `contagens[k]` items of its own
// (item numbers follow on from the record before).
QByteArray registrosComItens(const QByteArray& xml, const std::vector<int>& contagens,
                             bool mercado) {
    const QString s = QString::fromLatin1(testing::piorCaso(xml));
    const qsizetype inicio = s.indexOf(QLatin1String("<RECORD>"));
    QString saida = s.left(inicio);
    qsizetype de = inicio;
    int primeiro = 0;
    for (const int itens : contagens) {
        const qsizetype ate = s.indexOf(QLatin1String("</RECORD>"), de) + 9;
        QString registro = testing::comItens(s.mid(de, ate - de), itens, primeiro);
        if (mercado)
            registro.replace("</RECORD>", "<mlivre>1</mlivre></RECORD>");
        saida += registro;
        primeiro += itens;
        de = ate;
    }
    return (saida + "</RECORDS>").toLatin1();
}

TEST_F(DeclarationTotals, PrintedItemsAndTheLineOfTheRestAddUpToThePrintedTotals) {
    const Formulario formularios[] = {
        {14, "common"},
        {15, "beside the label"},
        {15, "four a sheet", true},
        {16, "plus-5 form"},
        {17, "10 x 15"},
        {18, "integrated 10 x 15"},
        {18, "integrated 10 x 15, marketplace", false, true},
        {24, "integrated four a sheet"},
        {25, "marketplace A4"},
        {26, "marketplace 10 x 15"},
        {46, "plus-5 form beside the label"},
    };
    const std::vector<int> contagens = {1, 5, 6, 20, 35};
    const QRegularExpression resto(
        QString::fromUtf8("\\+ (\\d+) ite(?:m|ns) não listados?:\\s+Qtd (\\d+)"
                          "(?:\\s+Valor R\\$ ([\\d.]+,\\d\\d))?(?:\\s+Peso ([\\d.]+,\\d{3}) kg)?"));
    // The totals row: "TOTAIS Quantidade: q" then the value and the weight,
    // in their cells or on the same line.
    const QRegularExpression totais(
        "Quantidade:\\s+(\\d+)\\s+(?:Valor:\\s+R\\$\\s+)?([\\d.]+,\\d\\d)\\s+"
        "(?:Peso:\\s+)?([\\d.]+,\\d{3})\\s+kg");
    const auto lidas = [](const QRegularExpression& expressao, const QString& texto) {
        std::vector<Somas> somas;
        for (auto m = expressao.globalMatch(texto); m.hasNext();) {
            const QRegularExpressionMatch a = m.next();
            const bool contados = expressao.captureCount() == 4;
            somas.push_back({contados ? a.captured(1).toLongLong() : 0,
                             a.captured(contados ? 2 : 1).toLongLong(),
                             semPontuacao(a.captured(contados ? 3 : 2)).value_or(0),
                             semPontuacao(a.captured(contados ? 4 : 3)).value_or(0)});
        }
        return somas;
    };
    const auto iguais = [](const Somas& a, const Somas& b) {
        return a.quantidade == b.quantidade && a.centavos == b.centavos && a.gramas == b.gramas;
    };
    for (const Formulario& f : formularios) {
        SCOPED_TRACE("kind " + std::to_string(f.tipo) + " (" + f.nome + ")");
        configuracao.declaration4PerSheet = f.declaracao4;
        const QString pdf = imprimeTeste(f.tipo, [&f, &contagens](QByteArray xml) {
            return registrosComItens(xml, contagens, f.mercado);
        });
        ASSERT_FALSE(pdf.isEmpty());
        if (qEnvironmentVariableIsSet("QLK_TEMPLATE_PNG")) {
            // For a person to look at.
            executa("pdftoppm",
                    {"-r", "100", "-png", pdf,
                     qEnvironmentVariable("QLK_TEMPLATE_PNG") + QStringLiteral("/soma%1%2")
                                                                    .arg(f.tipo)
                                                                    .arg(f.declaracao4 ? "d4"
                                                                         : f.mercado   ? "ml"
                                                                                       : "")});
        }
        const QString texto = executa("pdftotext", {"-raw", pdf, "-"}).simplified();
        const std::vector<Somas> restos = lidas(resto, texto);
        const std::vector<Somas> linhasDeTotais = lidas(totais, texto);
        // The items' own rows: the page without its lines of the rest
        // (whose sums for one item are that item's figures).
        const QStringList palavras = QString(texto).remove(resto).split(QLatin1Char(' '));
        int primeiro = 0;
        for (const int itens : contagens) {
            SCOPED_TRACE(std::to_string(itens) + " items");
            Somas todos, listados;
            for (int i = primeiro + 1; i <= primeiro + itens; ++i) {
                const testing::worst::Item it = testing::worst::item(i);
                todos.itens += 1;
                todos.quantidade += it.quantidade;
                todos.centavos += it.centavos;
                todos.gramas += it.gramas;
                const bool q = palavras.contains(QString::number(it.quantidade));
                const bool v = palavras.contains(it.valor());
                const bool p = palavras.contains(QString::number(it.gramas));
                EXPECT_TRUE(q == v && v == p) << "item " << i - primeiro << " listed in part";
                if (!v)
                    continue;
                listados.itens += 1;
                listados.quantidade += it.quantidade;
                listados.centavos += it.centavos;
                listados.gramas += it.gramas;
            }
            primeiro += itens;
            // The totals printed are those of all the items...
            EXPECT_TRUE(std::any_of(linhasDeTotais.begin(), linhasDeTotais.end(),
                                    [&](const Somas& t) { return iguais(t, todos); }))
                << "no totals row of " << todos.quantidade << " / " << todos.centavos << " / "
                << todos.gramas;
            if (listados.itens == todos.itens)
                continue;
            // ...and what the rows leave out is on the line of the rest.
            const Somas falta{todos.itens - listados.itens, todos.quantidade - listados.quantidade,
                              todos.centavos - listados.centavos, todos.gramas - listados.gramas};
            EXPECT_TRUE(std::any_of(
                restos.begin(), restos.end(),
                [&](const Somas& r) { return r.itens == falta.itens && iguais(r, falta); }))
                << falta.itens << " items neither listed nor counted, summing " << falta.quantidade
                << " / " << falta.centavos << " / " << falta.gramas;
        }
    }
}

}  // namespace
}  // namespace qlk::engine
