/*
 * Turns one job record into one data set row. montaLinha reads the record's elements through
 * LerTag, takes service data from consultaServico, and appends the values in column order to a
 * Row. The Row blanks separators and line breaks and encodes the text as UTF-8 once at the end.
 * addContentItems supplies the 35 content-item groups with their totals, the two document numbers
 * and the beyond-five flag. servicosAdicionais rewrites the additional-service codes for their
 * column. A simplified invoice kind that lacks its protocol or access key produces no row.
 */
#include "engine/LabelRow.h"

#include <QHash>

#include "engine/LabelDataSet.h"
#include "engine/Numbers.h"
#include "engine/ServiceTables.h"
#include "engine/TextHelpers.h"

namespace qlk::engine {
namespace {

// Used as the obs_notafiscal value when the record lacks that element or its text is blank.
const QString kObsNotaFiscalPadrao = QStringLiteral(
    "Valores Aproximados Dos Tributos (IBPC) R$ 0,00 - Valores Totais Do ICMS Intere Estadual "
    "DIFAL de UF Destino R$ 0,00; DIFAL de UF Origem R$ 0,00");

// Appends values in column order. The file has no quoting, so a value's ";"
// and line breaks become blanks: every row keeps its 232 values. The row is
// built as text and written as UTF-8 once; a value cut by bytes comes in as
// bytes, and whatever a cut left of a character becomes U+FFFD.
class Row {
public:
    Row() { text_.reserve(1024); }

    // Only the part just appended is scanned, so earlier values are not revisited: adding "Rua A;
    // 10" appends "Rua A  10;".
    void add(const QString& value) {
        const qsizetype start = text_.size();
        text_ += value;
        for (qsizetype i = start; i < text_.size(); ++i) {
            const char16_t c = text_[i].unicode();
            if (c == u';' || c == u'\r' || c == u'\n') {
                text_[i] = QLatin1Char(' ');
            }
        }
        text_ += QLatin1Char(';');
    }
    void addBytes(const QByteArray& value) { add(QString::fromUtf8(value)); }
    // Appends `count` separators in one step, which gives `count` empty values.
    void empty(int count = 1) { text_.append(QString(count, QLatin1Char(';'))); }

    QByteArray finish() {
        text_ += QLatin1String("\r\n");
        return text_.toUtf8();
    }

private:
    QString text_;
};

// The element names the row asks for, made once each.
const QString& nome(const char* literal) {
    // Keyed by the literal's address, not its text, so each distinct literal address builds its
    // QString once and reuses it afterwards.
    static QHash<const void*, QString> names;
    auto found = names.constFind(literal);
    if (found == names.cend()) {
        found = names.insert(literal, QString::fromLatin1(literal));
    }
    return *found;
}

// The description of a content item: lower case, then a capital at the
// start of every blank-separated word ("Água Mineral").
QString itemDescription(const QString& text) {
    QString lower = text.toLower();
    bool wordStart = true;
    for (QChar& c : lower) {
        if (wordStart) {
            c = upperPortuguese(c);
        }
        // wordStart follows the character just handled, so only a blank starts a word: "ÁGUA
        // mineral" becomes "Água  Mineral", and a letter after "-" or "/" stays lower case.
        wordStart = c == QLatin1Char(' ');
    }
    return lower;
}

// Whether the declared value counts: money written with thousands
// separators by its amount, as the postal symbols read it, so that a label
// marked "VD" never carries a symbol without the declared value; any other
// text by its digits.
bool declaredValueCounts(const QString& declared) {
    if (const std::optional<double> grouped = lerComMilhares(declared)) {
        return *grouped > 0;
    }
    // If "0,00" reaches this fallback, it becomes "000", reads 0 and does not count.
    QString digits = declared;
    digits.remove(QLatin1Char(','));
    digits.remove(QLatin1Char('.'));
    const std::optional<int> value = lerInteiro(digits);
    return value && *value > 0;
}

qint64 integerOrZero(const QString& text) {
    return lerInteiro(text).value_or(0);
}

void addContentItems(Row& row, const JobRecord& r) {
    qint64 totalQuantity = 0;
    double totalValue = 0;
    qint64 totalWeight = 0;
    bool beyondFive = false;
    // LerTag returns this for a missing or blank element, so it marks "no item". An element whose
    // text is exactly "|||" is treated the same way.
    const QString noItem = QStringLiteral("|||");
    static const QStringList names = [] {
        QStringList list;
        for (int i = 1; i <= 35; ++i) {
            list.append(QStringLiteral("disc_conteudo_") + QString::number(i));
        }
        return list;
    }();
    for (const QString& name : names) {
        const QString item = LerTag(&r, name, noItem);
        if (item == noItem) {
            row.empty(4);  // the common case: no item
            continue;
        }
        // The item's number comes from its place in the static list: items 6 to 35 set the flag,
        // items 1 to 5 do not.
        if (&name - names.constData() >= 5) {
            beyondFive = true;
        }
        // The first part feeds the quantity total, the third the value and the fourth the weight
        // total. Missing parts read as empty, so "2|caixa" gives an empty value and weight.
        const QStringList parts = item.split(QLatin1Char('|'));
        const auto part = [&parts](int n) { return n < parts.size() ? parts[n] : QString(); };

        // Dots are thousands separators and the comma is the decimal mark: "1.234,56" becomes
        // "1234,56" and reads 1234.56. Unreadable text counts as 0 and leaves the value column
        // empty.
        QString valueText = part(2);
        valueText.remove(QLatin1Char('.'));
        const double value = lerDecimal(trimControls(valueText), QLatin1Char(',')).value_or(0);

        row.add(part(0));
        row.add(itemDescription(part(1)));
        row.add(value != 0 ? formataBrasileiro(value, 2) : QString());
        row.add(part(3));

        totalQuantity += integerOrZero(part(0));
        totalValue += value;
        totalWeight += integerOrZero(part(3));
    }
    row.add(totalQuantity > 0 ? QString::number(totalQuantity) : QString());
    row.add(totalValue > 0 ? formataBrasileiro(totalValue, 2) : QString());
    // Weights are summed as integers and divided by 1000 for display: items of 500 and 750 give
    // 1250, passed to formataBrasileiro as 1.25 with three decimals.
    row.add(totalWeight > 0 ? formataBrasileiro(double(totalWeight) / 1000.0, 3) : QString());
    // The item flag (column 218) follows the two document numbers.
    row.add(LerTag(&r, QStringLiteral("rem_doc"), {}));
    row.add(LerTag(&r, QStringLiteral("des_doc"), {}));
    row.add(beyondFive ? QStringLiteral("1") : QStringLiteral("0"));
}

// An exact text match, so "038" or " 38" is not a simplified kind.
bool isSimplifiedInvoiceKind(const QString& kind) {
    static const QStringList kinds = {QStringLiteral("38"), QStringLiteral("39"),
                                      QStringLiteral("40"), QStringLiteral("41"),
                                      QStringLiteral("42"), QStringLiteral("43")};
    return kinds.contains(kind);
}

}  // namespace

QString servicosAdicionais(const JobRecord& r, bool marcaGF) {
    QString services = r.comoEscrito(QStringLiteral("ect_adc")).value_or(QString());
    // AT is replaced before AD, and the resulting "e-AR" contains no "AD", so the two rewrites do
    // not interfere.
    services.replace(QLatin1String("AT"), QLatin1String("e-AR"));
    services.replace(QLatin1String("AD"), QLatin1String("AR"));
    // VD is added only when the record has an ect_vdc element whose value counts. It is never
    // added twice, because a VD already present, in any case, is left as it is.
    if (!services.contains(QLatin1String("VD"), Qt::CaseInsensitive) &&
        r.comoEscrito(QStringLiteral("ect_vdc"))) {
        if (declaredValueCounts(LerTag(&r, QStringLiteral("ect_vdc"), {}))) {
            services = trimControls(services + QLatin1String(" VD"));
        }
    }
    // GF is removed even when the job supplied it, so the final GF depends only on marcaGF.
    services.remove(QLatin1String("PR"));
    services.remove(QLatin1String("TD"));
    services.remove(QLatin1String("GF"));
    if (marcaGF) {
        services += QLatin1String(" GF");
    }
    return services;
}

QByteArray montaLinha(const JobRecord& r, const LabelRowOptions& o) {
    const auto tag = [&r](const char* name, const QString& fallback = QString()) {
        return LerTag(&r, nome(name), fallback);
    };
    // The service lookup uses the record's own kind. tipoForcado changes only the first column and
    // the simplified-invoice check.
    const QString ownKind = tag("tip_rel", QStringLiteral("0"));
    const ServiceData service = consultaServico(
        r.comoEscrito(QStringLiteral("ect_srv")).value_or(QString()), ownKind, o.chancela);
    const QString kind = o.tipoForcado > 0 ? QString::number(o.tipoForcado) : ownKind;

    Row row;
    row.add(kind);
    for (const char* name :
         {"rem_nom", "rem_log", "rem_nro", "rem_cpl", "rem_brr", "rem_cid", "rem_cep"}) {
        row.add(tag(name));
    }
    row.add(tag("rem_uf") + QLatin1Char(' '));
    row.add(tag("rem_pais"));
    row.add(tag("des_nom"));

    // The two address lines: a long street runs on into the second line.
    const QString street = tag("des_log");
    const QString number = tag("des_nro");
    const QString complement = tag("des_cpl");
    const QByteArray streetBytes = street.toUtf8();
    // The 49-byte limit counts UTF-8 bytes, so each accented letter uses two. A longer street is
    // cut into bytes 0–48 and 49–97, with the number and complement after the second part; bytes
    // from 98 on are dropped.
    if (streetBytes.size() <= 49) {
        row.add(upperPortuguese(street) + QLatin1String(", ") + number);
        row.add(number);
        row.add(complement);
    } else {
        row.addBytes(streetBytes.left(49));
        row.add(number);
        row.addBytes(streetBytes.mid(49, 49) + ", " + number.toUtf8() + ' ' + complement.toUtf8());
    }

    for (const char* name : {"des_brr", "des_cid", "des_uf", "des_cep", "des_pais", "ect_reg",
                             "ect_ARD", "ect_sigep"}) {
        row.add(tag(name));
    }
    const QString services = servicosAdicionais(r, service.marcaGF);
    row.add(services);
    for (const char* name : {"ect_vdc", "ect_acb", "vol_pes", "vol_obs1", "vol_obs2"}) {
        row.add(tag(name));
    }
    row.add(service.observacao3.value_or(tag("vol_obs3")));
    for (const char* name : {"vol_pos", "vol_qtd", "not_ser", "not_num", "not_vlr", "ctt_nro",
                             "ctt_car", "ctt_adm", "ctt_der"}) {
        row.add(tag(name));
    }
    const QString contract = tag("ctt_nro");
    // A blank or "0" contract gives "0"; any other contract takes the service's type.
    row.add(contract.isEmpty() || contract == QLatin1String("0") ? QStringLiteral("0")
                                                                 : service.tipo);
    row.add(tag("lot_nom"));
    // Service code 76678 leaves this column empty.
    row.add(service.codigo == QLatin1String("76678") ? QString() : tag("nom_acf"));
    row.add(service.texto);
    row.add(tag("vis_NELK"));
    row.add(tag("nomechancela"));
    row.add(tag("exe_ver"));
    row.empty(3);  // vol_dim, vol_dim2, vol_dim3
    row.add(tag("conteudo"));
    row.empty();  // cto_sms
    row.add(tag("des_tel"));
    row.empty(2);  // des_eml, urltolm
    row.add(tag("EtqSigla", QStringLiteral("*")));
    row.add(service.italico);
    row.add(services.contains(QLatin1String("MP"), Qt::CaseInsensitive) ? QStringLiteral("MP")
                                                                        : QString());
    // Defaults to the date given in the options, written as day/month/year.
    row.add(tag("dta_ar", o.hoje.toString(QStringLiteral("dd/MM/yyyy"))));
    row.add(service.codigo);
    row.add(tag("usr_logo"));
    // The record's own kind "8" gives "0" in this column, even when a different kind is forced.
    row.add(ownKind == QLatin1String("8") ? QStringLiteral("0") : service.cepNet);
    row.add(tag("des_acd"));
    row.add(tag("plp_num"));
    row.add(tag("ctt_ano"));
    row.add(service.simbolo);
    row.add(tag("mlivre", QStringLiteral("0")));
    for (const char* name : {"mlivre_conteudo", "mlivre_quantidade", "mlivre_des_nick_email"}) {
        row.add(tag(name));
    }
    row.add(QStringLiteral("0"));  // ImpPDF
    row.add(tag("mlivre_sku"));
    row.add(tag("sigla_AD"));
    row.add(service.operacao);

    addContentItems(row, r);

    row.add(tag("rem_tel"));
    row.add(tag("ent_viz", QStringLiteral("N")));
    // The text is cut to 50 UTF-8 bytes before Capitaliza.
    row.add(Capitaliza(QString::fromUtf8(tag("nro_viz").toUtf8().left(50))));
    // Keeps the first 12 bytes of the order number.
    row.addBytes(tag("nro_pedido").toUtf8().left(12));
    row.add(service.chancela);
    for (const char* name :
         {"protocolo_autorizacao", "data_notafiscal", "chave_acesso", "rem_ie"}) {
        row.add(tag(name));
    }
    QString remarks = tag("obs_notafiscal", kObsNotaFiscalPadrao);
    remarks.replace(QLatin1Char(';'), QLatin1Char(' '));
    row.add(remarks);

    // Checked after most values are appended, using the possibly forced kind. A kind from 38 to 43
    // that lacks either element returns an empty array, and the partial row is discarded.
    if (isSimplifiedInvoiceKind(kind) &&
        (tag("protocolo_autorizacao").isEmpty() || tag("chave_acesso").isEmpty())) {
        return {};
    }

    row.add(tag("cod_rast"));
    // Holds the record number only when numbering is asked for; otherwise the column is left
    // empty.
    row.add(o.numerar ? QString::number(o.numeroRegistro) : QString());
    row.add(tag("sto_mcu"));
    row.add(tag("rfxidx"));
    return row.finish();
}

}  // namespace qlk::engine
