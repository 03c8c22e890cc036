/*
 * Splits the update server's answer line into numbered fields and picks archive entries from them,
 * building each archive's address from field 1; numeroArquivo reads the number in an archive's
 * name.
 */
#include "shell/RespostaAtualizacao.h"

#include <QRegularExpression>

namespace qlk::shell {
namespace {

// A character counts as a control only when its Unicode category is Other_Control (Cc); format and
// separator characters pass.
bool cabeEmUmArgumento(const QString& texto) {
    for (const QChar c : texto) {
        if (c == QLatin1Char('"') || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

}  // namespace

RespostaAtualizacao::RespostaAtualizacao(const QString& linha)
    : campos_(linha.split(QLatin1Char('|'), Qt::KeepEmptyParts)) {}

QString RespostaAtualizacao::campo(qsizetype indice) const {
    return indice >= 0 && indice < campos_.size() ? campos_.at(indice) : QString();
}

std::optional<RespostaAtualizacao::Entrada> RespostaAtualizacao::primeiraEntrada(
    const QString& prefixo) const {
    // Field 1 takes part in the search as well, so an address field that begins with the prefix
    // can be returned, joined to itself.
    for (const QString& campoAtual : campos_) {
        if (!campoAtual.startsWith(prefixo, Qt::CaseSensitive)) {
            continue;
        }
        // A field without ";" gives its whole text as the name.
        const QString nome = campoAtual.section(QLatin1Char(';'), 0, 0);
        const QString endereco = campo(1) + QLatin1Char('/') + nome;
        if (cabeEmUmArgumento(endereco)) {
            return Entrada{nome, endereco};
        }
    }
    return std::nullopt;
}

std::optional<long long> numeroArquivo(const QString& nomeArquivo) {
    // [0-9], not \d: Qt's \d takes every script's digits, which are no
    // decimal number here.
    static const QRegularExpression padrao(QStringLiteral("qlk64_([0-9]+)\\.zip"));
    // The first match anywhere is taken: "old-qlk64_12.zip.bak" gives 12.
    const QRegularExpressionMatch achado = padrao.match(nomeArquivo);
    if (!achado.hasMatch()) {
        return std::nullopt;
    }
    const QString digitos = achado.captured(1);
    bool ok = false;
    const long long numero = digitos.toLongLong(&ok);
    // Since the capture holds only ASCII digits, only overflow fails here: 20 digits exceed
    // 9223372036854775807 and throw.
    if (!ok) {
        throw InvalidFileNumber(
            QStringLiteral("\"%1\" não é um número inteiro válido").arg(digitos));
    }
    return numero;
}

}  // namespace qlk::shell
