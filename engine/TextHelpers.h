#pragma once

#include <QByteArray>
#include <QString>

namespace qlk::engine {

// Small routines that prepare field values for the labels and the postal
// symbols. None keeps state or touches a process-wide setting.

// The text without the characters of code 32 or less (blanks and control
// characters) at either end; a no-break space and everything above stays.
QString trimControls(const QString& text);
// The same for the bytes of a data-set field.
QByteArray trimControlBytes(const QByteArray& text);

// Only a to z become capitals; accented and other letters stay as they are.
// For comparing codes without regard to case; printed capitals take
// upperPortuguese.
QString upperAscii(QString text);

// Capitals as the labels print them: a to z and the small letters of
// Portuguese (à á â ã ç é ê í ó ô õ ú ü) become capitals; every other
// character stays. Each of those capitals has the length of its small letter
// in UTF-8, so a text keeps its byte length and every byte cut stays put.
QChar upperPortuguese(QChar c);
QString upperPortuguese(QString text);

// Word capitals: lower-cases everything, then upper-cases the first character
// and every character that follows " ", "(", ")", "[" or "]".
QString Capitaliza(const QString& Frase);

// Check digit of a CEP (eight digits; one leading "0" is added to a shorter
// text): a digit, "10" for a sum of 0, or empty when it is not a CEP.
QString DigitoCep(const QString& Cep);

// The 12-character additional-services field of the postal symbol.
QString ServicosAdicionaisDM(const QString& Servicos, const QString& ValorDeclarado,
                             const QString& CodigoVD);

// Cuts `Entrada` to `Tamanho` bytes and pads it with `Preenchimento` to that
// width, on the left when `AEsquerda`. Works on bytes: a cut may split a
// multi-byte character.
QByteArray CompletaTexto(const QByteArray& Entrada, const QByteArray& Preenchimento, int Tamanho,
                         bool AEsquerda);

// Integer part (cut toward zero) of a decimal text whose separator is "," or
// "."; "0" when it is not a number.
QString ValorInteiro(const QString& ValorTexto);

// Deletes the plain, visible files directly inside `Pasta`; folders, hidden
// files and files that cannot be deleted stay, without a word: emptying the
// folder never fails.
void ApagaArquivos(const QString& Pasta);

}  // namespace qlk::engine
