// The postal address labels: ECT4FolhaEnterRect (reports ECT4Folha and
// ZebraLogo, and every object of DiscConteudo after its own rules) and
// ZebraEnterRect (reports Zebra and ECT6Folha). Both are rule tables keyed on
// the template objects' names; rows the two share are written once below.

#include "engine/FillRules.h"

#include "engine/PrintKinds.h"
#include "engine/TextHelpers.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <array>

namespace qlk::engine::fill {
namespace {

using report::ReportObject;

// True when the record carries a remote-system index. Several rows skip their changes for such
// records: the neighbour move, TitViz/EndViz and NroEtq.
bool rfxidxPreenchido(const CurrentRow& r) {
    return !r("rfxidx").isEmpty();
}

// The third copy is recognised only by "3v.png" appearing in the symbol name. It swaps the
// DataMatrix picture and hides the destination image.
bool terceiraVia(const CurrentRow& r) {
    return r("SimboloRemessa").contains(QLatin1String("3v.png"));
}

// Control characters are trimmed before comparing, so "3" followed by a line break still triggers
// the servicoCarta shifts.
bool servicoCarta(const CurrentRow& r) {
    return trimControls(r("ctt_cbo")) == QLatin1String("3");
}

// Moves are given in designer pixels (emUnidades).
void moveAbaixo(ReportObject& view, int pixels) {
    // Positive pixels move the object down; for example, moveAbaixo(v, 6) adds emUnidades(6) to
    // its top.
    view.setTop(view.top() + emUnidades(pixels));
}

// Subtracts from the left edge, so a positive count shifts the object leftwards.
void moveEsquerda(ReportObject& view, int pixels) {
    view.setLeft(view.left() - emUnidades(pixels));
}

// Rows both handlers have.

void mostraRfxIdx(const FillEvent& e, ReportObject& v) {
    v.setVisible(rfxidxPreenchido(e.registro));
}

void mostraSigla(const FillEvent& e, ReportObject& v) {
    // Only an EtqSigla of exactly "*" hides the sigla; any other value, including an empty one,
    // shows it.
    v.setVisible(e.registro("EtqSigla") != QLatin1String("*"));
}

// "expressa", "economico", "standard", "premium": the object shows when the
// record's symbol is exactly its picture (a name spelt in capitals does not
// count).
void mostraSimboloDoServico(const FillEvent& e, ReportObject& v) {
    // The name is lowered and its first letter raised, so "ECONOMICO" and "economico" both look
    // for "Economico.png". The name is never empty here, since only names matched against
    // kSimbolosDoServico reach this rule.
    QString nome = v.name().toLower();
    nome[0] = nome[0].toUpper();
    v.setVisible(e.registro("SimboloRemessa") == nome + QStringLiteral(".png"));
}

void mostraChancela(const FillEvent& e, ReportObject& v) {
    // A ".jpg" anywhere in the symbol name shows the chancela.
    v.setVisible(e.registro("SimboloRemessa").contains(QLatin1String(".jpg")));
}

void servicoItalico(const FillEvent& e, ReportObject& v) {
    // Cleared first so the previous record's text never stays. The description is added only when
    // ctt_cbo is not "0"; for "0", linhaServico writes it beside the service code.
    v.clearText();
    if (e.registro("ctt_cbo") != QLatin1String("0"))
        v.addLine(e.registro("ser_dsc"));
}

void mostraData(const FillEvent& e, ReportObject& v) {
    v.setVisible(e.contexto.printDate);
}

void mostraPeso(const FillEvent& e, ReportObject& v) {
    v.setVisible(e.contexto.printWeight);
}

void mostraCodRast(const FillEvent& e, ReportObject& v) {
    v.setVisible(!e.registro("cod_rast").isEmpty());
}

void fechamento(const FillEvent& e, ReportObject& v) {
    notaFechamento(v, e);
}

// Invoice, PLP and order lines, in that order, each only when present. NF and PLP also skip values
// made only of control characters, while the order number skips only an empty one.
QStringList linhasNotaPedido(const CurrentRow& r) {
    QStringList linhas;
    if (!ehBranco(r("not_num")))
        linhas << QStringLiteral("NF: ") + r("not_num");
    if (!ehBranco(r("plp_num")))
        linhas << QStringLiteral("PLP: ") + r("plp_num");
    if (!r("nro_pedido").isEmpty())
        linhas << QStringLiteral("Ped: ") + r("nro_pedido");
    return linhas;
}

QStringList linhasVolumePeso(const CurrentRow& r, bool peso) {
    // A record without its volume gets no bare "Volume: /".
    QStringList linhas;
    // Either part is enough; for example, vol_pos "1" with an empty vol_qtd gives "Volume: 1/".
    if (!ehBranco(r("vol_pos")) || !ehBranco(r("vol_qtd")))
        linhas << QStringLiteral("Volume: ") + r("vol_pos") + QLatin1Char('/') + r("vol_qtd");
    // Nor a bare "Peso (g):" without its weight.
    if (peso && !ehBranco(r("vol_pes")))
        linhas << QStringLiteral("Peso (g): ") + r("vol_pes");
    return linhas;
}

// ECT4FolhaEnterRect's own rows.

bool novosModelos(const PrintContext& contexto) {
    // Either of the two new-model switches selects the newer layout in the rows below.
    return contexto.newModels || contexto.newModels2;
}

// The recipient and sender block moves down for a neighbour address only under the new models,
// only when nro_viz is set, and only for records without rfxidx. TitViz and EndViz show under the
// same test.
bool desceParaVizinho(const FillEvent& e) {
    const CurrentRow& r = e.registro;
    return novosModelos(e.contexto) && !r("nro_viz").isEmpty() && !rfxidxPreenchido(r);
}

void destinatarioEct4(const FillEvent& e, ReportObject& v) {
    const CurrentRow& r = e.registro;
    v.clearText();
    QStringList linhas;
    if (novosModelos(e.contexto)) {
        // Records with des_acd, which linhasNome turns into an extra line, take 8 point; records
        // without it take 9.
        v.setFontSize(ehBranco(r("des_acd")) ? 9 : 8);
        // New models cut the name and des_acd at 100 UTF-8 bytes and put the address on one line.
        // Old ones cut at 50 and 48 bytes and use two lines.
        linhas = linhasNome(r, {100, true, 100, true});
        linhas << linhasEndereco(r, AddressLines::OneLine);
    } else {
        linhas = linhasNome(r, {50, true, 48, true});
        linhas << linhasEndereco(r, AddressLines::TwoLines);
    }
    v.setText(linhas);
}

// Ect4 fetches from the logo folder, keeps the previous picture for an unusable usr_logo, and
// skips downloads when offline. Zebra asks the site URL and clears the picture instead.
const LogoFetch kLogoEct4{LogoSource::LogoFolder, false, true};
const LogoFetch kLogoZebra{LogoSource::SiteUrl, true, true};

// These objects move down 36 designer pixels together when desceParaVizinho holds, so the
// recipient and sender area shifts as one block.
const QStringList kObjetosQueDescemComVizinho = {
    QStringLiteral("DivDest"),         QStringLiteral("TitDest"),   QStringLiteral("ImgDest"),
    QStringLiteral("txtDestinatario"), QStringLiteral("CepDest"),   QStringLiteral("txtCepDest"),
    QStringLiteral("BarDest"),         QStringLiteral("ObsDest"),   QStringLiteral("txtEndRem"),
    QStringLiteral("TitRem"),          QStringLiteral("txtNomRem"), QStringLiteral("Fechamento")};

// Matched in any case by the symbol rows; mostraSimboloDoServico turns each name into its picture
// file name.
const QStringList kSimbolosDoServico = {QStringLiteral("expressa"), QStringLiteral("economico"),
                                        QStringLiteral("standard"), QStringLiteral("premium")};

// Every row whose names match is applied, in table order. Objects such as txtDestinatario,
// ObsDest, ImgDest or Fechamento get their own row and the neighbour move.
const std::array<ObjectRule, 32> kRegrasEct4 = {{
    {NameMatch::Exact, {"rfx_idx"}, mostraRfxIdx},
    {NameMatch::Exact,
     {"lblcorreios"},
     [](const FillEvent& e, ReportObject& v) {
         // Letter-service labels (ctt_cbo "3") move the carrier label 6 down and 4 left, and set a
         // default-constructed QColor as its fill.
         if (servicoCarta(e.registro)) {
             moveAbaixo(v, 6);
             moveEsquerda(v, 4);
             v.setFillColour(QColor());
         }
     }},
    {NameMatch::Exact,
     {"lblcontrato"},
     [](const FillEvent& e, ReportObject& v) {
         if (servicoCarta(e.registro))
             moveAbaixo(v, 6);
     }},
    {NameMatch::Exact,
     {"LogoPequeno"},
     [](const FillEvent& e, ReportObject& v) {
         if (servicoCarta(e.registro)) {
             moveAbaixo(v, 5);
             moveEsquerda(v, 4);
         }
     }},
    {NameMatch::Exact, {"txtEtqSigla"}, mostraSigla},
    {NameMatch::Exact,
     {"DataMatrix"},
     [](const FillEvent& e, ReportObject& v) {
         // Cleared first so a record never shows the previous symbol. The third copy loads its
         // symbol picture from img/; others load the ect_reg bitmap.
         v.clearPicture();
         if (terceiraVia(e.registro))
             carregaImagem(v, e.registro("SimboloRemessa"));
         else
             carregaSimbolo(v, e.registro("ect_reg"));
     }},
    {NameMatch::AnyCase, kSimbolosDoServico, mostraSimboloDoServico},
    {NameMatch::Exact,
     {"SimboloRemessa"},
     [](const FillEvent& e, ReportObject& v) {
         const QString simbolo = e.registro("SimboloRemessa");
         // Empty or third-copy symbols clear the picture. Otherwise the object is made visible
         // only when the file loads, and a failed load leaves picture and visibility as they were.
         if (simbolo.isEmpty() || terceiraVia(e.registro)) {
             v.clearPicture();
         } else if (carregaImagem(v, simbolo)) {
             v.setVisible(true);
         }
     }},
    {NameMatch::AnyCase, {"chancelacontrato"}, mostraChancela},
    {NameMatch::Exact,
     {"UsrLogo"},
     [](const FillEvent& e, ReportObject& v) {
         carregaLogoCliente(v, e.registro("usr_logo"), kLogoEct4, e.contexto.offline);
     }},
    {NameMatch::Exact,
     {"txtPLP"},
     [](const FillEvent& e, ReportObject& v) {
         v.clearText();
         // A PLP made only of control characters leaves the object empty.
         if (!ehBranco(e.registro("plp_num")))
             v.addLine(QStringLiteral("PLP: ") + e.registro("plp_num"));
     }},
    {NameMatch::Exact,
     {"lblservico"},
     [](const FillEvent& e, ReportObject& v) {
         // With ctt_cbo "0" the line gets 8 point, word wrap and a 50-pixel height.
         linhaServico(v, e.registro, {8, true});
     }},
    {NameMatch::Exact, {"lblServicoItalico"}, servicoItalico},
    {NameMatch::Exact,
     {"txtNF"},
     [](const FillEvent& e, ReportObject& v) { v.setText(linhasNotaPedido(e.registro)); }},
    {NameMatch::Exact,
     {"txtVolumePeso"},
     [](const FillEvent& e, ReportObject& v) {
         // The weight line is added only when the print asks for weights.
         v.setText(linhasVolumePeso(e.registro, e.contexto.printWeight));
     }},
    {NameMatch::Exact, {"txtDestinatario", "txtDestinatario1"}, destinatarioEct4},
    {NameMatch::Exact, {"txtData"}, mostraData},
    {NameMatch::Exact, {"txtPeso"}, mostraPeso},
    {NameMatch::Exact,
     {"mlivre_sku", "mlivre_quantidade", "mlivre_des_nick_email"},
     [](const FillEvent& e, ReportObject& v) { v.setVisible(!e.registro(v.name()).isEmpty()); }},
    {NameMatch::Exact,
     {"ObsDest"},
     [](const FillEvent& e, ReportObject& v) {
         const CurrentRow& r = e.registro;
         v.clearText();
         // Up to three observation lines, then the postadora name and today's date when the
         // context asks for them, in that order.
         for (const char* coluna : {"vol_obs1", "vol_obs2", "vol_obs3"}) {
             if (!r(coluna).isEmpty())
                 v.addLine(r(coluna));
         }
         if (e.contexto.options.imprimirPostadora)
             v.addLine(r("nom_acf"));
         if (e.contexto.printDate)
             v.addLine(linhaData());
     }},
    {NameMatch::Exact,
     {"NomAcf"},
     [](const FillEvent& e, ReportObject& v) {
         // In the second new model the postadora name is blanked unless the option prints it;
         // otherwise the template's text stays.
         if (e.contexto.newModels2 && !e.contexto.options.imprimirPostadora)
             v.clearText();
     }},
    {NameMatch::Exact,
     {"TitViz", "EndViz"},
     [](const FillEvent& e, ReportObject& v) {
         // Old models leave both objects with the template's visibility.
         if (novosModelos(e.contexto))
             v.setVisible(!e.registro("nro_viz").isEmpty() && !rfxidxPreenchido(e.registro));
     }},
    {NameMatch::Exact, kObjetosQueDescemComVizinho,
     [](const FillEvent& e, ReportObject& v) {
         if (desceParaVizinho(e))
             moveAbaixo(v, 36);
     }},
    {NameMatch::Exact,
     {"ImgDest"},
     [](const FillEvent& e, ReportObject& v) { v.setVisible(!terceiraVia(e.registro)); }},
    {NameMatch::Exact, {"CodRast"}, mostraCodRast},
    {NameMatch::Exact, {"Fechamento"}, fechamento},
    {NameMatch::Contains,
     {"NroEtq"},
     [](const FillEvent& e, ReportObject& v) {
         // A label of the remote system's own numbering keeps what the
         // previous label decided.
         if (!rfxidxPreenchido(e.registro))
             v.setVisible(e.contexto.options.numerarImpressao);
     }},
    {NameMatch::Exact,
     {"txtNroNfeObs"},
     [](const FillEvent& e, ReportObject& v) {
         // With invoice bar codes on and an invoice number present, the heading shows the number;
         // otherwise it reads "Observação". TxtObs and CodBarDecCont below switch on the same
         // test.
         v.setText(imprimeNotaFiscal(e) ? QStringLiteral("Nº Nota Fiscal: ") + e.registro("not_num")
                                        : QStringLiteral("Observação"));
     }},
    {NameMatch::Exact,
     {"txtNroNfeObsPequeno"},
     [](const FillEvent& e, ReportObject& v) {
         v.setText(imprimeNotaFiscal(e) ? e.registro("not_num") : QStringLiteral("Observação"));
     }},
    {NameMatch::Exact,
     {"TxtObs"},
     [](const FillEvent& e, ReportObject& v) { v.setVisible(!imprimeNotaFiscal(e)); }},
    {NameMatch::Exact,
     {"CodBarDecCont"},
     [](const FillEvent& e, ReportObject& v) { v.setVisible(imprimeNotaFiscal(e)); }},
    {NameMatch::Exact,
     {"PicAssinatura"},
     [](const FillEvent&, ReportObject& v) {
         v.clearPicture();
         // Cleared first and loaded only if the file exists, so a missing signature leaves no
         // picture.
         if (platform::pathExists(caminhoAssinatura()))
             v.loadPicture(caminhoAssinatura());
     }},
}};

// ZebraEnterRect's own rows.

void destinatarioZebra(const FillEvent& e, ReportObject& v) {
    // New models cut name and des_acd at 40 bytes and write the address on one line; old ones cut
    // at 50 bytes and use two lines.
    const int bytes = e.contexto.newModels ? 40 : 50;
    QStringList linhas = linhasNome(e.registro, {bytes, false, bytes, true});
    linhas << linhasEndereco(e.registro,
                             e.contexto.newModels ? AddressLines::OneLine : AddressLines::TwoLines);
    v.setText(linhas);
}

// Unlike Ect4, the third copy gets the customer logo in the DataMatrix and SimboloRemessa ignores
// the third copy. NroEtq follows the option for every record.
const std::array<ObjectRule, 18> kRegrasZebra = {{
    {NameMatch::Exact, {"rfx_idx"}, mostraRfxIdx},
    {NameMatch::Exact, {"txtEtqSigla"}, mostraSigla},
    {NameMatch::Exact,
     {"DataMatrix"},
     [](const FillEvent& e, ReportObject& v) {
         v.clearPicture();
         // The third copy carries the customer's logo where the symbol would be.
         if (terceiraVia(e.registro))
             carregaLogoCliente(v, e.registro("usr_logo"), kLogoZebra, e.contexto.offline);
         else
             carregaSimbolo(v, e.registro("ect_reg"));
     }},
    {NameMatch::Exact,
     {"Picture1"},
     [](const FillEvent& e, ReportObject& v) { v.setVisible(!terceiraVia(e.registro)); }},
    {NameMatch::AnyCase, kSimbolosDoServico, mostraSimboloDoServico},
    {NameMatch::Exact,
     {"SimboloRemessa"},
     [](const FillEvent& e, ReportObject& v) {
         const QString simbolo = e.registro("SimboloRemessa");
         // A symbol that fails to load leaves the picture as it was.
         if (simbolo.isEmpty())
             v.clearPicture();
         else
             carregaImagem(v, simbolo);
     }},
    {NameMatch::AnyCase, {"chancelacontrato"}, mostraChancela},
    {NameMatch::Exact,
     {"UsrLogo"},
     [](const FillEvent& e, ReportObject& v) {
         carregaLogoCliente(v, e.registro("usr_logo"), kLogoZebra, e.contexto.offline);
     }},
    {NameMatch::Exact,
     {"lblservico"},
     [](const FillEvent& e, ReportObject& v) {
         // 9 point, without the word-wrap and height change.
         linhaServico(v, e.registro, {9, false});
     }},
    {NameMatch::Exact, {"lblServicoItalico"}, servicoItalico},
    {NameMatch::Exact,
     {"txtNF"},
     [](const FillEvent& e, ReportObject& v) {
         // One text block: the order lines, then volume and weight.
         v.setText(linhasNotaPedido(e.registro) +
                   linhasVolumePeso(e.registro, e.contexto.printWeight));
     }},
    {NameMatch::Exact, {"txtDestinatario"}, destinatarioZebra},
    {NameMatch::AnyCase,
     {"txtendereco"},
     [](const FillEvent& e, ReportObject& v) {
         const CurrentRow& r = e.registro;
         // A non-numeric tip_rel becomes 0 before the lookup. An unknown print kind, or one
         // without kAddressLines, leaves the template text.
         const PrintKind* tipo = tipoImpressao(r("tip_rel").trimmed().toInt());
         if (tipo == nullptr || (tipo->flags & kAddressLines) == 0)
             return;
         v.clearText();
         // des_acd is cut to 30 UTF-8 bytes on its own line, above des_log, des_cpl and des_brr
         // joined by spaces with control characters trimmed.
         if (!r("des_acd").isEmpty())
             v.addLine(primeirosBytes(r("des_acd"), 30));
         v.addLine(trimControls(r("des_log") + QLatin1Char(' ') + r("des_cpl") + QLatin1Char(' ') +
                                r("des_brr")));
     }},
    {NameMatch::Exact, {"txtData"}, mostraData},
    {NameMatch::Exact, {"txtPeso"}, mostraPeso},
    {NameMatch::Exact, {"CodRast"}, mostraCodRast},
    {NameMatch::Exact, {"Fechamento"}, fechamento},
    {NameMatch::Contains,
     {"NroEtq"},
     [](const FillEvent& e, ReportObject& v) {
         v.setVisible(e.contexto.options.numerarImpressao);
     }},
}};

}  // namespace

void ECT4FolhaEnterRect(const FillEvent& e, ReportObject& View) {
    // Runs every matching rule first, then the unlisted-items summary. The summary only acts on
    // objects named txtCttAlem followed by two digits from 01 to 34.
    aplicaRegras(kRegrasEct4, e, View);
    // The marketplace's label with its declaration and the invoice labels
    // print through this handler: what their rows leave out is summed, too.
    linhaDosItensNaoListados(e, View);
}

void ZebraEnterRect(const FillEvent& e, ReportObject& View) {
    aplicaRegras(kRegrasZebra, e, View);
}

}  // namespace qlk::engine::fill
