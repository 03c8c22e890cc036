/*
 * Reads integers and decimals from text and writes numbers in the Brazilian notation, doing each
 * step by hand or through <charconv> so no result depends on the process locale. lerComMilhares
 * only checks the grouped layout, strips its dots and hands the rest to lerDecimal with "," as
 * separator. formataBrasileiro rounds the shortest decimal text of the value, so it works on the
 * digits a reader sees rather than on the binary value.
 */
#include "engine/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qlk::engine {

// Builds the magnitude in 64 bits and applies the sign last: "  -42" gives -42, "-" and "" give
// nothing, and "4 2" fails at the blank.
std::optional<int> lerInteiro(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == n) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        // Stopping once past INT_MAX + 1 keeps the 64-bit value from overflowing on long digit
        // runs while still letting "-2147483648" through; after the sign, "2147483648" fails the
        // range check below.
        if (value > qint64(std::numeric_limits<int>::max()) + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        return std::nullopt;
    }
    return int(value);
}

QString mensagemInteiroInvalido(const QString& text) {
    return QStringLiteral("\"%1\" Não É Um Número Inteiro Válido").arg(text);
}

// Copies the text into C notation: the sign, the digits, the one separator as "." and the
// exponent, so with "," "-1,5e3" becomes "-1.5e3" and reads as -1500. Leading blanks are not
// skipped, so " 1" fails.
std::optional<double> lerDecimal(const QString& text, QChar separator) {
    const QString t = text;
    qsizetype i = 0;
    const qsizetype n = t.size();
    QByteArray plain;  // the number in C notation for strtod
    plain.reserve(n);
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        plain.append(char(t[i].unicode()));
        ++i;
    }
    bool digits = false;
    bool separatorSeen = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            plain.append(char(c.unicode()));
            digits = true;
        } else if (c == separator && !separatorSeen) {
            plain.append('.');
            separatorSeen = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        plain.append('e');
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            plain.append(char(t[i].unicode()));
            ++i;
        }
        bool exponentDigits = false;
        for (; i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
            plain.append(char(t[i].unicode()));
            exponentDigits = true;
        }
        if (!exponentDigits) {
            return std::nullopt;
        }
    }
    if (i != n) {
        return std::nullopt;
    }
    // from_chars ignores the locale, unlike strtod.
    double value = 0;
    const char* first = plain.constData();
    // from_chars takes no leading "+", so the plus sign copied above is stepped over here.
    if (*first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, plain.constData() + plain.size(), value);
    // A value from_chars cannot hold, such as "1e999", fails here, as does any result that is not
    // finite.
    if (error != std::errc() || end != plain.constData() + plain.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "1.234,56" passes with one group and decimals, becomes "1234,56" and reads as 1234.56; "1234,56"
// fails on its four leading digits, and "1.234" on having one group and no decimals.
std::optional<double> lerComMilhares(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        ++i;
    }
    const auto digitsFrom = [&text, n](qsizetype from) {
        qsizetype end = from;
        while (end < n && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9')) {
            ++end;
        }
        return end - from;
    };
    const qsizetype lead = digitsFrom(i);
    if (lead < 1 || lead > 3) {
        return std::nullopt;
    }
    i += lead;
    int groups = 0;
    while (i < n && text[i] == QLatin1Char('.')) {
        // digitsFrom counts the whole digit run, so each group must be exactly three digits before
        // the next mark: "1.2345" fails here.
        if (digitsFrom(i + 1) != 3) {
            return std::nullopt;
        }
        i += 4;
        ++groups;
    }
    bool decimals = false;
    if (i < n && text[i] == QLatin1Char(',')) {
        const qsizetype count = digitsFrom(i + 1);
        if (count == 0) {
            return std::nullopt;
        }
        i += 1 + count;
        decimals = true;
    }
    if (i != n || groups == 0 || (!decimals && groups < 2)) {
        return std::nullopt;
    }
    return lerDecimal(QString(text).remove(QLatin1Char('.')), QLatin1Char(','));
}

// For 1230.5 and 2 decimals, "1230.5" gives digits "12305" with the point after 4, padded to
// "1230500"; the digit after the kept six is 0, so "123050" splits into "1.230" and ",50".
QString formataBrasileiro(double value, int decimals) {
    // Round on the shortest decimal form of the value (15 significant digits),
    // so that 1,005 rounds to 1,01 as a person reading the text expects.
    // to_chars, unlike printf, never follows the locale's decimal point.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::general, 15);
    const QString shortest = QString::fromLatin1(buffer, written.ptr - buffer);
    // Expand to plain digits with an explicit decimal point.
    QString digits;
    int pointPosition = 0;
    {
        const qsizetype e = shortest.indexOf(QLatin1Char('e'));
        QString mant = e < 0 ? shortest : shortest.left(e);
        const int exp = e < 0 ? 0 : shortest.mid(e + 1).toInt();
        const qsizetype dot = mant.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            digits = mant;
            pointPosition = int(mant.size());
        } else {
            digits = mant.left(dot) + mant.mid(dot + 1);
            pointPosition = int(dot);
        }
        pointPosition += exp;
        // Prepends zeros until at least one digit stands before the point: 1e-7 prints as "1e-07",
        // its point falls at 1 - 7 = -6, and seven zeros go in front.
        while (pointPosition < 1) {
            digits.prepend(QLatin1Char('0'));
            ++pointPosition;
        }
        while (digits.size() < pointPosition + decimals + 1) {
            digits.append(QLatin1Char('0'));
        }
    }
    // Round half away from zero at `decimals` places.
    const int keep = pointPosition + decimals;
    const bool roundUp = digits[keep] >= QLatin1Char('5');
    digits.truncate(keep);
    // A carry past the first digit lengthens the number: 9.995 with 2 decimals keeps "999", rounds
    // it to "000" and prepends "1", giving "10,00".
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++pointPosition;
        }
    }
    QString integerPart = digits.left(pointPosition);
    while (integerPart.size() > 1 && integerPart.startsWith(QLatin1Char('0'))) {
        integerPart.remove(0, 1);
    }
    QString grouped;
    for (qsizetype i = 0; i < integerPart.size(); ++i) {
        // A dot goes before each digit that leaves a multiple of three digits to its right, so
        // "1230" becomes "1.230".
        if (i > 0 && (integerPart.size() - i) % 3 == 0) {
            grouped.append(QLatin1Char('.'));
        }
        grouped.append(integerPart[i]);
    }
    QString result = grouped;
    if (decimals > 0) {
        result += QLatin1Char(',') + digits.mid(pointPosition, decimals);
    }
    // A result made only of zeros carries no minus sign, so -0.001 with 2 decimals gives "0,00".
    bool zero = true;
    for (const QChar c : result) {
        zero = zero && (c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(','));
    }
    if (value < 0 && !zero) {
        result.prepend(QLatin1Char('-'));
    }
    return result;
}

}  // namespace qlk::engine
