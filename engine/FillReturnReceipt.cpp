// The return receipts: AREnterRect (report AR, the traditional receipt) and
// ARDataMatrixEnterRect (report ARDataMatrix, the digital and electronic
// receipts with their symbol).

#include "engine/FillRules.h"

#include "engine/TextHelpers.h"

#include <QRegularExpression>

#include <array>

namespace qlk::engine::fill {
namespace {

using report::ReportObject;

// "04567-890": the CEP's first five digits and its last three, whether the
// job wrote it with its hyphen or without.
QString cepComHifen(const CurrentRow& r) {
    const QString cep = cepDestino(r);
    return bytesDe(cep, 1, 5) + QLatin1Char('-') + bytesDe(cep, 6, 8);
}

bool siglaLonga(const CurrentRow& r) {
    return tamanhoEmBytes(trimControls(r("sigla_AD"))) > 2;
}

void destinatarioAr(const FillEvent& e, ReportObject& v) {
    const CurrentRow& r = e.registro;
    QStringList linhas = linhasNome(r, {50, false, 50, false});
    linhas << linhasEndereco(r, AddressLines::OneLine);
    if (v.name() == QLatin1String("txtDestinatario1"))
        linhas << cepComHifen(r) + QStringLiteral(" - ") + r("des_cid") + QLatin1Char('/') +
                      r("des_uf");
    v.setText(linhas);
}

const std::array<ObjectRule, 5> kRegrasArDataMatrix = {{
    {NameMatch::Exact,
     {"DataMatrix"},
     [](const FillEvent& e, ReportObject& v) {
         // Emptied first: a receipt whose bitmap is missing must never show
         // the symbol of the receipt before it.
         v.clearPicture();
         carregaSimbolo(v, e.registro("ect_reg"));
         const QString tipo = trimControls(e.registro("tip_rel"));
         v.setVisible(siglaLonga(e.registro) || tipo == QLatin1String("44") ||
                      tipo == QLatin1String("45"));
     }},
    {NameMatch::Exact,
     {"Box"},
     [](const FillEvent& e, ReportObject& v) { v.setVisible(!siglaLonga(e.registro)); }},
    {NameMatch::Exact,
     {"txtAdicionais", "txtAdicionais2"},
     [](const FillEvent& e, ReportObject& v) {
         static const QRegularExpression eAr(QStringLiteral("e-AR"),
                                             QRegularExpression::CaseInsensitiveOption);
         v.setText(QString(e.registro("ect_adc")).remove(eAr));
     }},
    {NameMatch::Exact, {"txtDestinatario", "txtDestinatario1"}, destinatarioAr},
    {NameMatch::Exact,
     {"AgeStoMcu"},
     [](const FillEvent& e, ReportObject& v) {
         if (e.contexto.options.imprimirPostadora)
             v.setText(primeirosBytes(e.registro("nom_acf"), 20) + QStringLiteral(" - ") +
                       e.registro("sto_mcu"));
     }},
}};

}  // namespace

void AREnterRect(const FillEvent& e, ReportObject& View) {
    if (View.name() != QLatin1String("txtDestinatarioAR"))
        return;
    const CurrentRow& r = e.registro;
    QStringList linhas = linhasNome(r, {60, false, 100, false});
    linhas << r("des_log") + QLatin1Char(' ') + r("des_cpl") + QLatin1Char(' ') + r("des_brr");
    linhas << cepComHifen(r) + QStringLiteral("  -  ") + r("des_cid") + QStringLiteral(" - ") +
                  r("des_uf");
    View.setText(linhas);
}

void ARDataMatrixEnterRect(const FillEvent& e, ReportObject& View) {
    aplicaRegras(kRegrasArDataMatrix, e, View);
}

}  // namespace qlk::engine::fill
