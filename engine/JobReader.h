#pragma once

#include <QDate>
#include <QFile>
#include <QString>

namespace qlk::engine {

// The result of reading a job file: the reader's platform::Result<> in the
// shape its callers read by name, "OK" on success.
struct RetornoXml {
    bool Ok = false;
    QString Texto;  // "OK", or the reason shown to the user
};

// The longest text a field of a job may hold, in characters (UTF-16 units):
// far more than any template prints. A job with a longer field is refused
// before anything of it is written.
constexpr qsizetype kMaiorCampo = 32 * 1024;

// The most attributes an element of a job may carry. The reader uses none,
// and a producer writes a namespace or two; the XML reader compares each
// attribute of an element with every other, so tens of thousands of them
// would hold the program for minutes. A job with an element of more is
// refused before it is parsed.
constexpr int kMaisAtributos = 128;

// The number of records of the last job LerXml read, written by it (also
// when it refused the job); the print engine copies it into the print's
// context, which paces the symbol builders' progress.
extern int ContadorRegistros;

inline const QString kAutenticacaoInvalida = QStringLiteral("Autenticação Inválida");
inline const QString kNenhumRegistroValido = QStringLiteral(
    "Nenhum Registro Válido Localizado. Algumas Impressões Possuem Campos Obrigatórios, Como Por "
    "Exemplo Registro Dos Correios, Chave de NFE, Protocolo de Autorização, Etc.");

// Validates the job file `arquivo` record by record and, when it is accepted,
// replaces the label data set ImpQlk.csv with one row per record. A refused or
// failed read leaves an earlier data set exactly as it was.
// `IgnoraAutenticacao` skips the records' keys (bulk mode); a `TipoForcado`
// above 0 stands for every record's print kind.
RetornoXml LerXml(const QString& arquivo, bool IgnoraAutenticacao, int TipoForcado);

// Opens the job file `path` for reading into `file`. Only a regular file is
// opened, and without blocking: a FIFO, a device or a folder given as the job
// is refused at once. Throws EngineError with the reader's message.
void abreArquivoTrabalho(QFile& file, const QString& path);

// The authentication key of a record made on `dia` with tracking code
// `ectReg` (as written) and the installation's constant: Base64 of the
// lower-case MD5 hex digest of "YYYYMMDD" + ectReg + constant.
QString chaveAutenticacao(const QDate& dia, const QString& ectReg, const QString& constante);

// The installation's 12-character authentication constant (section
// Autenticacao, key Constante of the settings); empty when it is missing or
// is not 12 ASCII characters, and then no key matches.
QString constanteAutenticacao();

}  // namespace qlk::engine
