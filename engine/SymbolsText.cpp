/*
 * Builds the byte texts that the symbol builders encode, one text per label data set row. Fields
 * are found by column name through numeroColuna, and the positions are cached on first use.
 * postalFields assembles the part shared by the Data Matrix and the QR Code, and each public
 * function appends its own tail. Fields are taken as raw bytes, so widths count bytes, not
 * characters.
 */
#include "engine/SymbolsText.h"

#include <QString>

#include "engine/LabelDataSet.h"
#include "engine/TextHelpers.h"

namespace qlk::engine {
namespace {

// The data set's column positions, looked up once.
struct Columns {
    qsizetype desCep, remCep, ectReg, ectAdc, ectVdc, cttCar, ectSrv, volPos, desNro, desCpl,
        desTel, volObs1, siglaAd;
};

const Columns& columns() {
    // The static is initialised once, on the first call, so the column layout seen then is kept
    // for the rest of the run. The minus one turns the column number into a row index.
    static const Columns c = [] {
        const auto at = [](const char* name) {
            return qsizetype(numeroColuna(QString::fromLatin1(name)) - 1);
        };
        return Columns{at("des_cep"), at("rem_cep"),  at("ect_reg"), at("ect_adc"), at("ect_vdc"),
                       at("ctt_car"), at("ect_srv"),  at("vol_pos"), at("des_nro"), at("des_cpl"),
                       at("des_tel"), at("vol_obs1"), at("sigla_AD")};
    }();
    return c;
}

QByteArray value(const DataSetRow& linha, qsizetype column) {
    // A negative or too-large position reads as empty bytes, so a short row gives empty fields
    // rather than failing.
    return column >= 0 && column < linha.size() ? linha[column] : QByteArray();
}

// Pads on the left with "0" up to `width`; a longer text stays whole.
QByteArray padLeftZeros(const QByteArray& text, int width) {
    // "123" at width 5 becomes "00123", while "123456" stays "123456", which shifts the fields
    // after it.
    return text.size() >= width ? text : QByteArray(width - text.size(), '0') + text;
}

QByteArray zeroPadded(const QByteArray& text, int width) {
    return CompletaTexto(text, "0", width, true);
}

QByteArray blankPadded(const QByteArray& text, int width) {
    return CompletaTexto(text, " ", width, false);
}

QByteArray withoutDashes(QByteArray cep) {
    // Every dash is removed, so "01310-100" becomes "01310100".
    return cep.replace('-', QByteArray());
}

// The code the additional-services field gives a declared value, by the
// five-digit service code: the insured letter services have their own.
QByteArray declaredValueCode(const QByteArray& service) {
    static const QList<QByteArray> code76 = {"03956", "03948", "03930", "03921"};
    static const QList<QByteArray> code75 = {"03913", "03905", "03891", "03883",
                                             "03875", "03867", "03859"};
    // The match is on the exact text. Because the service is zero-padded to five bytes first, a
    // stored "3913" becomes "03913" and matches.
    if (code76.contains(service)) {
        return "76";
    }
    if (code75.contains(service)) {
        return "75";
    }
    // Any other service gives no code, the same as the generic case.
    return {};
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// The fields both postal symbols share, up to the destination telephone.
// `useServiceCode` chooses the service's own declared-value code over the
// generic one.
QByteArray postalFields(const DataSetRow& linha, bool useServiceCode) {
    const Columns& c = columns();
    const QByteArray destination = withoutDashes(value(linha, c.desCep));
    // The service is trimmed of control bytes before padding, so a trailing line break does not
    // spoil the match against the code lists.
    const QByteArray service = padLeftZeros(trimControlBytes(value(linha, c.ectSrv)), 5);
    const QByteArray declared = value(linha, c.ectVdc);
    // The QR Code passes false, so its declared value always goes with the empty code.
    const QByteArray code = useServiceCode ? declaredValueCode(service) : QByteArray();

    QByteArray text;
    // The reserve only avoids regrowth; the text can exceed 192 bytes when fields are longer than
    // their widths.
    text.reserve(192);
    text += padLeftZeros(destination, 8);
    text += "00000";
    text += padLeftZeros(withoutDashes(value(linha, c.remCep)), 8);
    text += "00000";
    // The check digit is computed from the dashless destination as stored, not from its
    // zero-padded form.
    text += utf8(DigitoCep(QString::fromUtf8(destination)));
    text += "51";
    text += value(linha, c.ectReg);
    text += utf8(ServicosAdicionaisDM(QString::fromUtf8(value(linha, c.ectAdc)),
                                      QString::fromUtf8(declared), QString::fromUtf8(code)));
    text += zeroPadded(value(linha, c.cttCar), 10);
    text += service;
    text += zeroPadded(value(linha, c.volPos), 2);
    text += blankPadded(value(linha, c.desNro), 5);
    text += blankPadded(value(linha, c.desCpl), 20);
    // The declared value is passed through ValorInteiro and then padded to five bytes.
    text += zeroPadded(utf8(ValorInteiro(QString::fromUtf8(declared))), 5);
    text += zeroPadded(value(linha, c.desTel), 12);
    return text;
}

}  // namespace

QByteArray textoDataMatrix(const DataSetRow& linha) {
    QByteArray text = postalFields(linha, true);
    text += "-00.000000";
    text += "-00.000000";
    text += "|";
    // The observation follows the "|" separator and is trimmed of control bytes before being
    // padded to 30.
    text += blankPadded(trimControlBytes(value(linha, columns().volObs1)), 30);
    return text;
}

QByteArray textoQrCode(const DataSetRow& linha) {
    QByteArray text = postalFields(linha, false);
    text += "0000000000";
    text += "0000000000";
    text += "|";
    return text;
}

QByteArray textoDataMatrixAR(const DataSetRow& linha) {
    const Columns& c = columns();
    // A tracking code shorter than 11 bytes is used whole. "SS000000015BR" with "TST" gives
    // "SS000000015AATST".
    return value(linha, c.ectReg).left(11) + "AA" + value(linha, c.siglaAd);
}

}  // namespace qlk::engine
