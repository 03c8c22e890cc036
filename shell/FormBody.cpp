/*
 * Value text is percent-encoded byte by byte, and whole name=value pairs are appended to one
 * growing byte buffer; field, fixed and number each call separate first, so pairs come out in call
 * order joined by a single "&".
 */
#include "shell/FormBody.h"

namespace qlk::shell {
namespace {

bool keptAsIs(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

}  // namespace

QByteArray formEncoded(const QString& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = value.toUtf8();
    QByteArray encoded;
    // Three output bytes per input byte is the most any byte can grow to, e.g. "é" as UTF-8 C3 A9
    // becomes "%C3%A9".
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (keptAsIs(c)) {
            encoded.append(c);
        } else if (c == ' ') {
            encoded.append('+');
        } else {
            // The cast keeps bytes of 0x80 and above from going negative where char is signed, so
            // both nibbles index kHex within 0..15; "/" (0x2F) gives "%2F".
            const auto byte = static_cast<unsigned char>(c);
            encoded.append('%').append(kHex[byte >> 4]).append(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

void FormBody::separate() {
    if (!bytes_.isEmpty()) {
        bytes_.append('&');
    }
}

FormBody& FormBody::field(const char* name, const QString& value) {
    separate();
    bytes_.append(name).append('=').append(formEncoded(value));
    return *this;
}

FormBody& FormBody::fixed(const char* text) {
    separate();
    bytes_.append(text);
    return *this;
}

FormBody& FormBody::number(const char* name, long long value) {
    separate();
    bytes_.append(name).append('=').append(QByteArray::number(value));
    return *this;
}

}  // namespace qlk::shell
