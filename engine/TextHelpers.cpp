/*
 * Implements the header's text helpers: trimming, upper-casing, word capitals, the CEP check
 * digit, the services field, byte padding, the integer part of a decimal text and emptying a
 * folder. The declared value and ValorInteiro both parse through lerComPonto, so both read the
 * same texts the same way.
 */
#include "engine/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "engine/Numbers.h"
#include "platform/Paths.h"

namespace qlk::engine {
namespace {

// True for the characters after which Capitaliza starts a new word; any other character, such as a
// tab or a hyphen, is not one.
bool startsWord(QChar previous) {
    switch (previous.unicode()) {
        case ' ':
        case '(':
        case ')':
        case '[':
        case ']':
            return true;
        default:
            return false;
    }
}

// The declared value and ValorInteiro: money written with thousands
// separators ("12.345,67") is that number, as the label data set counts it;
// any other text reads "," as "." and then a plain decimal number ("150,00",
// "10.5").
std::optional<double> lerComPonto(const QString& text) {
    // The grouped form is tried first, while the text still holds its original separators.
    QString value = trimControls(text);
    if (const std::optional<double> grouped = lerComMilhares(value)) {
        return grouped;
    }
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    return lerDecimal(value, QLatin1Char('.'));
}

}  // namespace

namespace {

// Shared by the QString and QByteArray forms. `code` gives an element's numeric value, read
// unsigned for bytes so that bytes from 128 up are kept. A text with nothing to trim is returned
// as it is.
template <typename Text, typename Code>
Text trimmedOfControls(const Text& text, Code code) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && code(text[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && code(text[end - 1]) <= 32) {
        --end;
    }
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

}  // namespace

QString trimControls(const QString& text) {
    return trimmedOfControls(text, [](QChar c) { return c.unicode(); });
}

QByteArray trimControlBytes(const QByteArray& text) {
    return trimmedOfControls(text, [](char c) { return uchar(c); });
}

QString upperAscii(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return text;
}

QChar upperPortuguese(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') {
        return QChar(u - u'a' + u'A');
    }
    // Each of these small letters sits 0x20 above its capital, as a to z do.
    static constexpr char16_t kSmallPortuguese[] = u"àáâãçéêíóôõúü";
    for (const char16_t small : kSmallPortuguese) {
        // The array's last element is its terminating zero, which is skipped here.
        if (small != 0 && u == small) {
            return QChar(u - 0x20);
        }
    }
    return c;
}

QString upperPortuguese(QString text) {
    for (QChar& c : text) {
        c = upperPortuguese(c);
    }
    return text;
}

QString Capitaliza(const QString& Frase) {
    const QString lower = Frase.toLower();
    QString result;
    result.reserve(lower.size());
    bool upperNext = true;
    // Walk by code points so that characters outside the BMP map whole.
    for (qsizetype i = 0; i < lower.size();) {
        const qsizetype width = (lower[i].isHighSurrogate() && i + 1 < lower.size()) ? 2 : 1;
        const QString character = lower.mid(i, width);
        result += upperNext ? character.toUpper() : character;
        // Only a single-unit word-start character makes the next character a capital; after a
        // surrogate pair the next one stays small.
        upperNext = width == 1 && startsWord(lower[i]);
        i += width;
    }
    return result;
}

QString DigitoCep(const QString& Cep) {
    QString cep = Cep;
    // At most one zero is added, so a six-character text is still too short and gives an empty
    // result.
    if (cep.size() < 8) {
        cep.prepend(QLatin1Char('0'));
    }
    if (cep.size() < 8) {
        return {};
    }
    int sum = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        const char16_t c = cep[i].unicode();
        if (c < u'0' || c > u'9') {
            return {};
        }
        sum += c - u'0';
    }
    // multiple is the smallest multiple of 10 not below sum, starting at 10. For 01310100 the
    // digits add to 6, so the digit is 10 - 6 = 4; a sum of 30 gives 0.
    int multiple = 10;
    while (sum > multiple) {
        multiple += 10;
    }
    return QString::number(multiple - sum);
}

QString ServicosAdicionaisDM(const QString& Servicos, const QString& ValorDeclarado,
                             const QString& CodigoVD) {
    QString result;
    const auto has = [&Servicos](const char* acronym) {
        return Servicos.contains(QLatin1String(acronym));
    };
    // Codes are appended in this fixed order, whatever the order of the acronyms: "AR PR" with a
    // declared value of 100 and an empty CodigoVD gives "011915000000".
    if (has("AR") || has("AT") || has("AD")) {
        result += QLatin1String("01");
    }
    if (has("MP")) {
        result += QLatin1String("02");
    }
    const std::optional<double> declared = lerComPonto(ValorDeclarado);
    if (declared && *declared > 0) {
        result += trimControls(CodigoVD).isEmpty() ? QStringLiteral("19") : CodigoVD;
    }
    if (has("AD")) {
        result += QLatin1String("37");
    }
    if (has("TD")) {
        result += QLatin1String("57");
    }
    if (has("PR")) {
        result += QLatin1String("15");
    }
    while (result.size() < 12) {
        result += QLatin1Char('0');
    }
    return result;
}

QByteArray CompletaTexto(const QByteArray& Entrada, const QByteArray& Preenchimento, int Tamanho,
                         bool AEsquerda) {
    if (Tamanho <= 0) {
        return {};
    }
    // "123" padded with "0" to 6 on the left misses 3 bytes and gives "000123"; a longer Entrada
    // is only cut.
    QByteArray result = Entrada.left(Tamanho);
    const qsizetype missing = Tamanho - result.size();
    const QByteArray padding = Preenchimento.repeated(missing);
    return AEsquerda ? padding + result : result + padding;
}

QString ValorInteiro(const QString& ValorTexto) {
    const std::optional<double> value = lerComPonto(ValorTexto);
    if (!value) {
        return QStringLiteral("0");
    }
    const double whole = std::trunc(*value);
    // From about 9.2e18 the value no longer fits a qint64, so it is formatted from the double with
    // no decimals. "-7,9" gives "-7".
    if (std::fabs(whole) >= 9.2e18) {
        return QString::number(whole, 'f', 0);
    }
    return QString::number(qint64(whole));
}

void ApagaArquivos(const QString& Pasta) {
    // The slash is only for joining names; the listing uses the path as given.
    const QString folder = Pasta.endsWith(QLatin1Char('/')) ? Pasta : Pasta + QLatin1Char('/');
    for (const QString& name : platform::plainFilesIn(Pasta)) {
        platform::removeFile(folder + name);
    }
}

}  // namespace qlk::engine
