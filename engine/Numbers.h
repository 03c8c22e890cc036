#pragma once

#include <QString>
#include <optional>

namespace qlk::engine {

// Number readings and writings with a fixed notation. None of them looks at
// the process locale or changes it: job files and the label data set always
// use the Brazilian notation ("1.230,50"), whatever the machine is set to.

// A decimal integer within the signed 32-bit range: blanks and tabs before it
// are skipped, an optional sign may precede the digits, and anything else
// (a trailing blank included) makes the reading fail.
std::optional<int> lerInteiro(const QString& text);

// The message of a failed integer reading, naming the text.
QString mensagemInteiroInvalido(const QString& text);

// A decimal number whose decimal separator is `separator`: optional sign,
// digits with at most one separator, optional exponent. No grouping marks.
std::optional<double> lerDecimal(const QString& text, QChar separator);

// A number written with "." grouping its thousands and "," before its
// decimals, as Brazilian systems write money: an optional sign, one to three
// digits, groups of "." and three digits, then "," and the decimals
// ("1.234,56", "-12.345,6"). Without decimals it takes two groups at least
// ("1.234.567"): a lone "1.234" may as well be written with a decimal point,
// and the readings that take it so keep it. Anything else is no such number.
std::optional<double> lerComMilhares(const QString& text);

// `value` with `decimals` decimals, "." grouping thousands and "," before the
// decimals, halves rounded away from zero ("1.230,50" for 1230.5 and 2).
QString formataBrasileiro(double value, int decimals);

}  // namespace qlk::engine
