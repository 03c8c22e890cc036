#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/Error.h"

namespace qlk::engine {

// The settings store: the INI file ini/QLK.ini in the program folder. Each
// call opens the file for its one read or write; nothing is cached, so what
// another instance (or a person with an editor) wrote is what the next call
// reads. Section and key names are matched without regard to case. Bytes
// that are not UTF-8 read as platform::textFromLocalBytes() gives them, and a
// text is written as platform::localBytes() gives it, so that a value read
// and written back keeps its bytes (a folder named in another encoding).

// The stored text, or `padrao` when the section or the key is absent. A key
// that is present with an empty value gives the empty text. Throws
// SettingsError when the ini folder cannot be created.
QString LeIni(const QString& secao, const QString& chave, const QString& padrao);

// The stored value's bytes exactly as the file holds them (blanks around it
// cut), for values that are not UTF-8 text; nothing when the section or the
// key is absent. Fails as LeIni does.
std::optional<QByteArray> LeIniBytes(const QString& secao, const QString& chave);

// Whether `valor` can be stored under `chave`; when it cannot, a refusal whose
// message names the key: every value is one line, so carriage returns, line
// feeds and NUL characters are refused.
platform::Result<> recusaDeValor(const QString& chave, const QString& valor);

// Stores `valor`, creating the file, the section and the key as needed, and
// keeps every other line of the file as it was. The file is replaced whole
// (written beside it and renamed over it) under an advisory lock, so a write
// never leaves half a file and two instances writing at once keep both keys.
// Throws SettingsError, and changes nothing, when the value (or a name) is
// refused by recusaDeValor; throws SettingsError when the folder or the file
// cannot be written.
void GravaIni(const QString& secao, const QString& chave, const QString& valor);

// The path of the settings file.
QString caminhoIni();

}  // namespace qlk::engine
