/*
 * Turns passwords into stored settings text and back: Criptografa seals a password with the user's
 * data protection and puts the marker in front. Descriptografa reads any stored form, choosing
 * between blanks, the protected form and the older byte-shifted form, in that order.
 */
#include "shell/StoredPasswords.h"

#include <QByteArray>

#include "platform/Protection.h"

namespace qlk::shell {
namespace {

// True when every byte is a space or a control code (32 or below), and also for the empty value,
// so Descriptografa hands such values back unchanged.
bool blanksOnly(const QByteArray& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 32) {
            return false;
        }
    }
    return true;
}

QString unprotected(const QByteArray& guardado) {
    // sizeof counts the marker's closing NUL, hence the minus one: only the six marker characters
    // are cut, leaving the Base64 text.
    const QByteArray base64 = guardado.mid(qsizetype(sizeof kMarcaProtegida - 1));
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // Base64 that fails to decode gives the empty password, not an error.
    if (!decoded) {
        return {};
    }
    const std::optional<QByteArray> plain = platform::userProtection().unprotect(*decoded);
    return plain ? QString::fromUtf8(*plain) : QString();
}

}  // namespace

int CodigoCaractere(int codigo) {
    return codigo >= 32 && codigo <= 254 ? codigo : 255;
}

QByteArray Desembaralha(const QByteArray& guardado) {
    QByteArray bytes = guardado;
    if (kChaveEmbaralhamento % 256 == 0) {
        return bytes;
    }
    for (char& byte : bytes) {
        // With the key 2, the byte 'c' (99) becomes 'a' (97); the byte 10 is first raised to 255
        // and then becomes 253.
        const int code = CodigoCaractere(static_cast<unsigned char>(byte));
        byte = static_cast<char>(static_cast<unsigned char>((code - kChaveEmbaralhamento) & 0xFF));
    }
    return bytes;
}

QString Criptografa(const QString& senha) {
    if (senha.isEmpty()) {
        return {};
    }
    const platform::Result<QByteArray> sealed = platform::userProtection().protect(senha.toUtf8());
    if (!sealed) {
        throw ProtectionError(
            QStringLiteral("Não foi possível proteger a senha: %1").arg(sealed.error()));
    }
    return QLatin1String(kMarcaProtegida) + QString::fromLatin1(sealed->toBase64());
}

QString Descriptografa(const QByteArray& guardado) {
    if (blanksOnly(guardado)) {
        return QString::fromUtf8(guardado);
    }
    if (guardado.startsWith(kMarcaProtegida)) {
        return unprotected(guardado);
    }
    // The scrambled bytes are seldom UTF-8 themselves; the password they
    // stand for is.
    return QString::fromUtf8(Desembaralha(guardado));
}

}  // namespace qlk::shell
