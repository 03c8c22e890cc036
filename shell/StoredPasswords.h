#pragma once

#include <QByteArray>
#include <QString>

#include "engine/Errors.h"

namespace qlk::shell {

// The remote-system passwords in the settings file are stored sealed by the
// user's data protection (platform/Protection.h): the marker below, then the
// Base64 text of the sealed block. Values of the older scrambled form are
// still read; the next Save of their page replaces them.

// The scrambled form shifted each byte by this key. It protects nothing (the
// scramble can be undone by anyone) and is only ever read, so it stays the
// fixed constant of that format.
inline constexpr int kChaveEmbaralhamento = 2;
// No scrambled value begins with "!": with the key 2 the scramble never
// produces the codes 2 to 33.
inline constexpr char kMarcaProtegida[] = "!QLK1:";

// Protection was impossible (no key file could be made or read). The caller
// stores nothing: the password is never written in another form.
class ProtectionError : public engine::EngineError {
public:
    using engine::EngineError::EngineError;
};

// The code itself when it lies in 32..254, else 255.
int CodigoCaractere(int codigo);

// The password's bytes from a value of the scrambled form: each byte becomes
// (CodigoCaractere of its code - kChaveEmbaralhamento) modulo 256.
QByteArray Desembaralha(const QByteArray& guardado);

// The stored text of a password the caller has trimmed: empty for an empty
// password, else the protected form. Throws ProtectionError when the
// password cannot be protected.
QString Criptografa(const QString& senha);

// The password from a stored value of any form, given as the settings file's
// own bytes (engine::LeIniBytes): a scrambled value is unscrambled byte by
// byte before anything is decoded. Empty or blanks-only values come back
// unchanged; a protected value that cannot be opened (another user, another
// computer, altered, not Base64) gives the empty text.
QString Descriptografa(const QByteArray& guardado);

}  // namespace qlk::shell
