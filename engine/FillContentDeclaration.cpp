// The content declaration (report DiscConteudo): the place and date line and
// the item descriptions' type size, then every object goes
// through the postal label rules so that integrated pages print their label
// part exactly as a label.

#include "engine/FillRules.h"
#include "engine/Numbers.h"
#include "platform/Clock.h"

#include <array>

namespace qlk::engine::fill {
namespace {

using report::ReportObject;

// "txtCtd07" -> 7 for the prefix "txtCtd" and items 1 to `ultimo`; 0 otherwise.
int numeroDoItem(const QString& nome, QLatin1String prefixo, int ultimo) {
    if (!nome.startsWith(prefixo) || nome.size() != prefixo.size() + 2)
        return 0;
    bool ok = false;
    const int n = nome.mid(prefixo.size()).toInt(&ok);
    return ok && nome.at(prefixo.size()).isDigit() && n >= 1 && n <= ultimo ? n : 0;
}

// Long descriptions get a smaller type so that they stay on their line.
void fonteDoItem(ReportObject& v, int item, const CurrentRow& r, double normal, double pequena,
                 int limite) {
    v.setFontSize(normal);
    if (tamanhoEmBytes(r(QStringLiteral("disc_cont_%1").arg(item))) > limite)
        v.setFontSize(pequena);
}

const QStringList kCamposDaData = {QStringLiteral("txtDia"), QStringLiteral("txtMes"),
                                   QStringLiteral("txtAno"), QStringLiteral("txtCidade")};

const std::array<const char*, 12> kMeses = {"janeiro",  "fevereiro", "março",    "abril",
                                            "maio",     "junho",     "julho",    "agosto",
                                            "setembro", "outubro",   "novembro", "dezembro"};

// The place and date line, "Campinas, 15 de dezembro de 2026": the city keeps
// the template's text, the day, month and year are today's.
void parteDaData(ReportObject& v) {
    const QDate hoje = platform::now().date();
    if (v.name() == QLatin1String("txtDia"))
        v.setText(hoje.toString(QStringLiteral("dd")));
    else if (v.name() == QLatin1String("txtMes"))
        v.setText(QStringLiteral("de ") + QString::fromUtf8(kMeses[hoje.month() - 1]));
    else if (v.name() == QLatin1String("txtAno"))
        v.setText(QStringLiteral("de ") + QString::number(hoje.year()));
}

// Without the date the place and the date are written by hand: the day, month
// and year keep the blanks the template draws, and the city gives way to one.
void lugarEDataEmBranco(ReportObject& v) {
    if (v.name() == QLatin1String("txtCidade"))
        v.setText(QStringLiteral("____________________,"));
}

// The declarations and the invoice labels list the first items only
// ("txtCttAlem05": items 1 to 5, "txtCttAlem20": items 1 to 20) while their totals count all 35:
// the items they leave out are summed on one line, so that the rows printed add up to the totals
// ("+ 15 itens não listados: Qtd 15   Valor R$ 1.500,00   Peso 1,500 kg").
// Empty when every item is listed.
QString itensNaoListados(const CurrentRow& r, int listados) {
    int itens = 0;
    qint64 quantidade = 0;
    double valor = 0;
    qint64 peso = 0;
    for (int i = listados + 1; i <= 35; ++i) {
        const auto coluna = [&r, i](const char* nome) {
            return r(QLatin1String(nome) + QString::number(i));
        };
        const QString qtd = coluna("disc_qntd_"), vlr = coluna("disc_valor_"),
                      pes = coluna("disc_peso_");
        if (qtd.isEmpty() && coluna("disc_cont_").isEmpty() && vlr.isEmpty() && pes.isEmpty())
            continue;
        ++itens;
        quantidade += lerInteiro(qtd).value_or(0);
        valor += lerDecimal(QString(vlr).remove(QLatin1Char('.')), QLatin1Char(',')).value_or(0);
        peso += lerInteiro(pes).value_or(0);
    }
    if (itens == 0)
        return {};
    QString linha = itens == 1 ? QStringLiteral("+ 1 item não listado:")
                               : QStringLiteral("+ %1 itens não listados:").arg(itens);
    linha += QStringLiteral("   Qtd %1").arg(quantidade);
    if (valor > 0)
        linha += QStringLiteral("   Valor R$ ") + formataBrasileiro(valor, 2);
    if (peso > 0)
        linha += QStringLiteral("   Peso ") + formataBrasileiro(double(peso) / 1000.0, 3) +
                 QStringLiteral(" kg");
    return linha;
}

// The declaration's own rows. Its marketplace fields, invoice line, bar code,
// observation and signature follow the same rules as on the labels, and get
// them from the label rules that every object passes through afterwards.
const std::array<ObjectRule, 1> kRegrasDeclaracao = {{
    {NameMatch::Exact, kCamposDaData,
     [](const FillEvent& e, ReportObject& v) {
         if (e.contexto.printDate)
             parteDaData(v);
         else
             lugarEDataEmBranco(v);
     }},
}};

}  // namespace

void DiscConteudoEnterRect(const FillEvent& e, ReportObject& View) {
    aplicaRegras(kRegrasDeclaracao, e, View);
    if (const int item = numeroDoItem(View.name(), QLatin1String("txtCtd"), 20))
        fonteDoItem(View, item, e.registro, 8, 7, 85);
    if (const int item = numeroDoItem(View.name(), QLatin1String("txtCtt"), 5))
        fonteDoItem(View, item, e.registro, 6, 5, 60);
    // The line of the items without a row of their own comes with the
    // label rules below, which the marketplace's integrated label (printed
    // through the label's report) runs as well.
    ECT4FolhaEnterRect(e, View);
}

void linhaDosItensNaoListados(const FillEvent& e, ReportObject& View) {
    if (const int listados = numeroDoItem(View.name(), QLatin1String("txtCttAlem"), 34)) {
        const QString linha = itensNaoListados(e.registro, listados);
        View.setText(linha);
        View.setVisible(!linha.isEmpty());
    }
}

}  // namespace qlk::engine::fill
