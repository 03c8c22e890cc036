#pragma once

#include <QString>

namespace qlk::engine {

// The settings store: the INI file ini/QLK.ini in the program folder. Each
// call opens the file for its one read or write; nothing is cached, so what
// another instance (or a person with an editor) wrote is what the next call
// reads. Section and key names are matched without regard to case.

// The stored text, or `padrao` when the section or the key is absent. A key
// that is present with an empty value gives the empty text.
QString LeIni(const QString& secao, const QString& chave, const QString& padrao);

// Stores `valor`, creating the file, the section and the key as needed, and
// keeps every other line of the file as it was. The file is replaced whole
// (written beside it and renamed over it) under an advisory lock, so a write
// never leaves half a file and two instances writing at once keep both keys.
// Throws SettingsError when the folder or the file cannot be written.
void GravaIni(const QString& secao, const QString& chave, const QString& valor);

// The path of the settings file.
QString caminhoIni();

}  // namespace qlk::engine
