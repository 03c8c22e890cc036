#pragma once

#include <QByteArray>
#include <QString>

namespace qlk::shell {

// A value as the WHATWG application/x-www-form-urlencoded serializer writes
// it: its UTF-8 bytes, ASCII letters, digits and "*-._" kept, a blank as "+",
// every other byte as "%" and two upper-case hexadecimal digits.
QByteArray formEncoded(const QString& value);

// Builds a form body field by field, in the order the fields are added:
// "name=value" joined by "&", nothing else between them. Names and fixed
// fields are plain ASCII and go as they are; values are encoded.
class FormBody {
public:
    FormBody& field(const char* name, const QString& value);
    // A field whose whole text is fixed, e.g. "Saida=0".
    FormBody& fixed(const char* text);
    // A field whose value is a number, written in decimal.
    FormBody& number(const char* name, long long value);

    const QByteArray& bytes() const { return bytes_; }

private:
    void separate();

    QByteArray bytes_;
};

}  // namespace qlk::shell
