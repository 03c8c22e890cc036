#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

#include "updater/InstallationFiles.h"

namespace qlk::shell {

// The update checks of the main program and the start of the updater.
// New versions are zip archives on the update server; the updater
// (AtualizadorQLK, beside the program in the program folder) downloads
// one and unpacks it over the installation. Everything here runs on the GUI
// thread and blocks while a list page is read.

// The executables' names on this platform.
inline const QString& kNomeAtualizador = updater::kUpdaterProgram;
inline const QString& kNomePrograma = updater::kMainProgram;

// What a failed page read reads as: an error answer, so that every caller
// takes the same path for "no server" as for a server that reports an error.
inline const QString kSemInternet = QStringLiteral("B|Aparentemente Sem Internet");

// The first line of the page at `url` (CR, LF or CR LF end a line), whatever
// the status; kSemInternet when no complete answer came or the body is empty.
// Only the page's first kTamanhoLidoDaPagina bytes are read. A `limite`
// bounds the whole read (zero: only the client's wait for each datum).
inline constexpr qsizetype kTamanhoLidoDaPagina = 64 * 1024;
QString BaixaTexto(const QString& url,
                   std::chrono::milliseconds limite = std::chrono::milliseconds(0));

// The bound of each page read of the close handling, so that closing the
// window never waits long on a slow server.
inline constexpr std::chrono::milliseconds kLimiteLeituraAoFechar{5000};

// The maker's code for this program on the update server (a setting).
QString codigoProduto();
// The 64-bit list and the plain list.
QString enderecoLista64();
QString enderecoLista();

// The user's check ("&Verificar Atualizações", the about box's link). A
// newer archive is offered in a question and a "Sim" runs the forced update.
// Errors are shown here; the caller shows its up-to-date text only for
// NoNewVersion, so a check that failed never claims the program is current.
enum class CheckOutcome { NewVersionOffered, NoNewVersion, Failed };
CheckOutcome VerificaAtualizacao();

// The forced update: starts the updater for the listed 64-bit archive, told
// to open the program again, and asks the program to end (without the close
// handling). Throws platform::ProcessStartError when the updater cannot be
// started; the program then goes on.
void BaixarAtualizacao();

// The daily silent check: when the listed archive is newer, the silent launch.
// Shows nothing but the updater's not-found message; never throws. It runs
// while the window closes, so each page read ends after kLimiteLeituraAoFechar.
void VerificaAtualizacaoSilenciosa();

// The silent launch: starts the updater for the plain list's archive without
// a restart of the program. Called by the daily check.
void ExecutaAtualizador();

// The main window's close handling: removes the label data set and, unless
// the daily check is off (`semVerificacao`, the setting
// chkNaoVerificarAtualizacoes), makes the check once per calendar day.
// `textoDtaUltAtu` is the day of the last check as the printing page shows it
// (loaded at start-up and by every Cancel). Never refuses the close.
void aoFecharJanelaPrincipal(const QString& textoDtaUltAtu, bool semVerificacao);

// Today as the daily check writes it: "DD/MM/YYYY" with the user's date
// separator in the places of "/".
QString dataDaVerificacao();

// The menu commands "&Verificar Atualizações" and "&Forçar Atualização".
void verificarAtualizacoesPeloMenu();
void forcarAtualizacaoPeloMenu();

// How the updater is started: the real start runs `programa` detached with
// `argumentos`, never through a shell. Tests record instead; an empty
// function restores the real start. May throw platform::ProcessStartError.
using UpdaterStarter = std::function<void(const QString& programa, const QStringList& argumentos)>;
void setUpdaterStarter(UpdaterStarter inicia);

}  // namespace qlk::shell
