// The content declaration (report DiscConteudo): the place and date line and
// the item descriptions' type size, then every object goes
// through the postal label rules so that integrated pages print their label
// part exactly as a label.

#include "engine/FillRules.h"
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

// The declaration's own rows. Its marketplace fields, invoice line, bar code,
// observation and signature follow the same rules as on the labels, and get
// them from the label rules that every object passes through afterwards.
const std::array<ObjectRule, 1> kRegrasDeclaracao = {{
    {NameMatch::Exact, kCamposDaData,
     [](const Evento&, ReportObject& v) {
         if (ImprimeData)
             parteDaData(v);
         else
             lugarEDataEmBranco(v);
     }},
}};

}  // namespace

void DiscConteudoEnterRect(const Evento& e, ReportObject& View) {
    aplicaRegras(kRegrasDeclaracao, e, View);
    if (const int item = numeroDoItem(View.name(), QLatin1String("txtCtd"), 20))
        fonteDoItem(View, item, e.registro, 8, 7, 85);
    if (const int item = numeroDoItem(View.name(), QLatin1String("txtCtt"), 5))
        fonteDoItem(View, item, e.registro, 6, 5, 60);
    ECT4FolhaEnterRect(e, View);
}

}  // namespace qlk::engine::fill
