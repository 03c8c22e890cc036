#include "shell/StoredPasswords.h"

#include <QByteArray>

#include "platform/Protection.h"

namespace qlk::shell {
namespace {

bool blanksOnly(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 32) {
            return false;
        }
    }
    return true;
}

QString unprotected(const QString& guardado) {
    const QByteArray base64 = guardado.mid(qsizetype(sizeof kMarcaProtegida - 1)).toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return {};
    }
    const std::optional<QByteArray> plain = platform::userProtection().unprotect(*decoded);
    return plain ? QString::fromUtf8(*plain) : QString();
}

QString unscrambled(const QString& guardado) {
    if (kChaveEmbaralhamento % 256 == 0) {
        return guardado;
    }
    QByteArray bytes = guardado.toUtf8();
    for (char& byte : bytes) {
        const int code = CodigoCaractere(static_cast<unsigned char>(byte));
        byte = static_cast<char>(static_cast<unsigned char>((code - kChaveEmbaralhamento) & 0xFF));
    }
    return QString::fromUtf8(bytes);
}

}  // namespace

int CodigoCaractere(int codigo) {
    return codigo >= 32 && codigo <= 254 ? codigo : 255;
}

QString Criptografa(const QString& senha) {
    if (senha.isEmpty()) {
        return {};
    }
    QString why;
    const std::optional<QByteArray> sealed =
        platform::userProtection().protect(senha.toUtf8(), &why);
    if (!sealed) {
        throw ProtectionError(QStringLiteral("Não foi possível proteger a senha: %1").arg(why));
    }
    return QLatin1String(kMarcaProtegida) + QString::fromLatin1(sealed->toBase64());
}

QString Descriptografa(const QString& guardado) {
    if (blanksOnly(guardado)) {
        return guardado;
    }
    if (guardado.startsWith(QLatin1String(kMarcaProtegida))) {
        return unprotected(guardado);
    }
    return unscrambled(guardado);
}

}  // namespace qlk::shell
