/*
 * Builds the program's version texts from the four numbers compiled into the build. textoVersao
 * leaves out the third word (revisao), and textoSistema appends the word sizes to that text;
 * versaoNumerica turns such a text back into one number that can be compared.
 */
#include "shell/ProgramVersion.h"

#include <QSysInfo>

namespace qlk::shell {

ProgramVersion versaoDoPrograma() {
    // Compile definitions from the build's project version.
    return {QLK_VERSION_MAJOR, QLK_VERSION_MINOR, QLK_VERSION_PATCH, QLK_VERSION_TWEAK};
}

QString textoVersao(const ProgramVersion& versao) {
    return QStringLiteral("%1.%2.%3")
        .arg(versao.principal)
        .arg(versao.secundaria)
        .arg(versao.compilacao);
}

QString textoSistema(const ProgramVersion& versao, bool programa64, bool sistema64) {
    const auto bits = [](bool is64) { return is64 ? QLatin1String(" 64") : QLatin1String(" 32"); };
    return textoVersao(versao) + bits(programa64) + QLatin1String(", Linux") + bits(sistema64);
}

// The explicit digit check rejects what toLongLong alone would take, such as a sign or blanks
// ("+26", " 26"). A text of only dots ("..") is empty once they go, and gives nothing; so do
// digits past the range of long long, through ok.
std::optional<long long> versaoNumerica(const QString& texto) {
    QString digits = texto;
    digits.remove(QLatin1Char('.'));
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const long long number = digits.toLongLong(&ok);
    return ok ? std::optional<long long>(number) : std::nullopt;
}

QString VersaoExe() {
    return textoVersao(versaoDoPrograma());
}

QString VersaoSistema() {
    // The program's word size comes from its pointer size, fixed when it is compiled; the system's
    // comes from Sistema64 at run time.
    return textoSistema(versaoDoPrograma(), sizeof(void*) == 8, Sistema64());
}

bool Sistema64() {
    // The kernel's architecture, not the program's: a 32-bit build may run
    // on a 64-bit system.
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
}

}  // namespace qlk::shell
