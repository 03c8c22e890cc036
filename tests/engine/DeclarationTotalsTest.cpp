#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>
#include <string>

#include "engine/ProgramState.h"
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
    const QRegularExpression resto(
        QString::fromUtf8("\\+ (\\d+) ite(?:m|ns) não listados?:\\s+Qtd (\\d+)"
                          "(?:\\s+Valor R\\$ ([\\d.]+,\\d\\d))?(?:\\s+Peso ([\\d.]+,\\d{3}) kg)?"));
    // The totals row: "TOTAIS Quantidade: q" then the value and the weight,
    // in their cells or on the same line.
    const QRegularExpression totais(
        "Quantidade:\\s+(\\d+)\\s+(?:Valor:\\s+R\\$\\s+)?([\\d.]+,\\d\\d)\\s+"
        "(?:Peso:\\s+)?([\\d.]+,\\d{3})\\s+kg");
    for (const Formulario& f : formularios) {
        DecContInt4Folha = f.declaracao4;
        for (const int itens : {1, 5, 6, 20, 35}) {
            SCOPED_TRACE("kind " + std::to_string(f.tipo) + " (" + f.nome + "), " +
                         std::to_string(itens) + " items");
            const QString pdf = imprimeTeste(f.tipo, [&f, itens](QByteArray xml) {
                QString s = QString::fromLatin1(testing::piorCaso(std::move(xml)));
                // One record: the first cell of the page is the form.
                s.replace(QRegularExpression("</RECORD>.*</RECORDS>",
                                             QRegularExpression::DotMatchesEverythingOption),
                          "</RECORD></RECORDS>");
                if (f.mercado)
                    s.replace("</RECORD>", "<mlivre>1</mlivre></RECORD>");
                return testing::comItens(s, itens).toLatin1();
            });
            ASSERT_FALSE(pdf.isEmpty());
            if (qEnvironmentVariableIsSet("QLK_TEMPLATE_PNG")) {
                // For a person to look at.
                executa("pdftoppm",
                        {"-r", "100", "-f", "1", "-l", "1", "-png", "-singlefile", pdf,
                         qEnvironmentVariable("QLK_TEMPLATE_PNG") + QStringLiteral("/soma%1%2-%3")
                                                                        .arg(f.tipo)
                                                                        .arg(f.declaracao4 ? "d4"
                                                                             : f.mercado   ? "ml"
                                                                                           : "")
                                                                        .arg(itens)});
            }
            const QString texto =
                executa("pdftotext", {"-raw", "-f", "1", "-l", "1", pdf, "-"}).simplified();
            // The items' own rows: the page without its line of the rest
            // (whose sums for one item are that item's figures).
            const QStringList palavras = QString(texto).remove(resto).split(QLatin1Char(' '));

            Somas todos, listados;
            for (int i = 1; i <= itens; ++i) {
                const testing::pior::Item it = testing::pior::item(i);
                todos.itens += 1;
                todos.quantidade += it.quantidade;
                todos.centavos += it.centavos;
                todos.gramas += it.gramas;
                const bool q = palavras.contains(QString::number(it.quantidade));
                const bool v = palavras.contains(it.valor());
                const bool p = palavras.contains(QString::number(it.gramas));
                EXPECT_TRUE(q == v && v == p) << "item " << i << " listed in part";
                if (!v)
                    continue;
                listados.itens += 1;
                listados.quantidade += it.quantidade;
                listados.centavos += it.centavos;
                listados.gramas += it.gramas;
            }
            Somas somados = listados;
            const QRegularExpressionMatch r = resto.match(texto);
            if (r.hasMatch()) {
                somados.itens += r.captured(1).toLongLong();
                somados.quantidade += r.captured(2).toLongLong();
                somados.centavos += semPontuacao(r.captured(3)).value_or(0);
                somados.gramas += semPontuacao(r.captured(4)).value_or(0);
            }
            EXPECT_EQ(somados.itens, todos.itens) << "items neither listed nor counted";
            const QRegularExpressionMatch t = totais.match(texto);
            if (!t.hasMatch()) {
                const qsizetype em = texto.indexOf(QLatin1String("TOTAIS"));
                ADD_FAILURE() << "no totals row: " << texto.mid(em, 120).toStdString();
                continue;
            }
            EXPECT_EQ(t.captured(1).toLongLong(), todos.quantidade);
            EXPECT_EQ(semPontuacao(t.captured(2)), todos.centavos);
            EXPECT_EQ(semPontuacao(t.captured(3)), todos.gramas);
            EXPECT_EQ(somados.quantidade, todos.quantidade) << "quantities";
            EXPECT_EQ(somados.centavos, todos.centavos) << "values";
            EXPECT_EQ(somados.gramas, todos.gramas) << "weights";
        }
    }
}

}  // namespace
}  // namespace qlk::engine
