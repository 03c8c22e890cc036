/*
 * Thin wrappers over the engine's settings-file reads and writes, keyed by a section and a
 * C-string key, plus the remote login check used before the login Saves. Every read falls back to
 * the caller's default text, and numbers and flags are parsed from that text. Booleans are written
 * back as "1" or "0", so flag reads them again the same way.
 */
#include "shell/SettingsPagesStore.h"

#include <QByteArray>

#include <optional>

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/Settings.h"
#include "platform/Dialogs.h"
#include "shell/RemoteRequests.h"
#include "shell/StoredPasswords.h"

namespace qlk::shell::store {

QString le(const QString& secao, const char* chave, const QString& padrao) {
    return engine::LeIni(secao, QLatin1String(chave), padrao);
}

// An absent Senha key gives empty bytes, and those are what Descriptografa then receives.
QString senhaGuardada(const QString& secao) {
    return Descriptografa(
        engine::LeIniBytes(secao, QStringLiteral("Senha")).value_or(QByteArray()));
}

bool flag(const QString& secao, const char* chave, const char* padrao) {
    return le(secao, chave, QLatin1String(padrao)) == QLatin1String("1");
}

int inteiro(const QString& secao, const char* chave, const char* padrao) {
    const QString texto = le(secao, chave, QLatin1String(padrao));
    const std::optional<int> valor = engine::lerInteiro(texto);
    if (!valor) {
        throw engine::EngineError(engine::mensagemInteiroInvalido(texto));
    }
    return *valor;
}

void grava(const QString& secao, const char* chave, const QString& valor) {
    engine::GravaIni(secao, QLatin1String(chave), valor);
}

void grava(const QString& secao, const char* chave, bool ligado) {
    grava(secao, chave, ligado ? QStringLiteral("1") : QStringLiteral("0"));
}

bool loginAccepted(const QString& usuario, const QString& senha) {
    if (ValidaLoginRemoto(usuario, senha)) {
        return true;
    }
    platform::showError(QStringLiteral("Usuário e/ou Senha Inválidos"));
    return false;
}

}  // namespace qlk::shell::store
