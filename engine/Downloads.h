#pragma once

#include <QString>

namespace qlk::engine {

// Fetches the report template `Arquivo` from the download server into
// relatorios/ of the program folder. Silent: the caller looks for the file
// afterwards. Only a complete answer with status 200 is saved, and through a
// temporary file, so a broken transfer never leaves half a template.
void BaixarRelatorio(const QString& Arquivo);

// Fetches the image `Arquivo` into img/ of the program folder from the
// server folder `URL` (ending in "/"). With an empty `URL` it asks the
// customer-logo folder for `usrLogo` (the record's usr_logo) with its
// extension in lower case, and saves it as `Arquivo`. A name holding "/" or
// "\", or that is "." or "..", is never used. Silent like BaixarRelatorio.
void BaixarLogo(const QString& Arquivo, const QString& URL, const QString& usrLogo = {});

// True when a name taken from a job or a server may be used as a file name.
bool nomeDeArquivoSeguro(const QString& nome);

}  // namespace qlk::engine
