#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qlk::shell {

// The four numbers of a file version, as the build gives them.
struct ProgramVersion {
    std::uint16_t principal = 0;   // word 0
    std::uint16_t secundaria = 0;  // word 1
    std::uint16_t revisao = 0;     // word 2: part of no text
    std::uint16_t compilacao = 0;  // word 3
};

// The version compiled into the program (the build's project version).
ProgramVersion versaoDoPrograma();

// "principal.secundaria.compilacao": 2.6.0.58 gives "2.6.58".
QString textoVersao(const ProgramVersion& versao);
// The version text, the program's word size and the operating system's:
// "2.6.58 64, Linux 64".
QString textoSistema(const ProgramVersion& versao, bool programa64, bool sistema64);
// The version text without its dots, as a number ("2.6.58" gives 2658); the
// update checks compare it with the archives' numbers. Nothing when the text
// is no version text.
std::optional<long long> versaoNumerica(const QString& texto);

// The running program's version text and system text.
QString VersaoExe();
QString VersaoSistema();
// Whether the operating system is 64-bit.
bool Sistema64();

}  // namespace qlk::shell
