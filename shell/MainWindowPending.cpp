// The window's update commands, its about box and the daily check on close
// belong to their own parts of the program, which are not in this build yet.
// Each command has one function here, so that each part plugs in at one place.
#include "shell/MainWindow.h"

namespace qlk::shell {

// False when the installed version is the newest; throws on a failed check.
// No check is made yet, so nothing may claim that the system is up to date.
bool FrmPrincipal::VerificaAtualizacao() {
    return true;
}

void FrmPrincipal::BaixarAtualizacao() {}

void FrmPrincipal::mostraSobre() {}

void FrmPrincipal::verificacaoDiariaAoFechar() {}

}  // namespace qlk::shell
