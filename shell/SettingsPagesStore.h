#pragma once

#include <QString>

namespace qlk::shell::store {

// What the three settings pages share as they load and save themselves: the
// settings file's sections, its keys as the pages read and write them, and
// the remote login that the two login Saves check first.

inline const QString kImpressora = QStringLiteral("Impressora");
inline const QString kImpressao = QStringLiteral("Impressao");
inline const QString kUltimoArquivo = QStringLiteral("UltimoArquivo");
inline const QString kImpressaoAR = QStringLiteral("ImpressaoAR");
inline const QString kAutomatica = QStringLiteral("ImpressaoAutomatica");

QString le(const QString& secao, const char* chave, const QString& padrao = QString());
// A stored password is read as the file's bytes: the older scrambled form is
// no UTF-8 text.
QString senhaGuardada(const QString& secao);
// A flag is on only for the exact text "1".
bool flag(const QString& secao, const char* chave, const char* padrao);
// Stored numbers are converted strictly: a text that is no decimal number
// stops the load at its key (engine::EngineError).
int inteiro(const QString& secao, const char* chave, const char* padrao);

void grava(const QString& secao, const char* chave, const QString& valor);
void grava(const QString& secao, const char* chave, bool ligado);

// Whether the remote system accepts the login; a refusal is shown.
bool loginAccepted(const QString& usuario, const QString& senha);

}  // namespace qlk::shell::store
