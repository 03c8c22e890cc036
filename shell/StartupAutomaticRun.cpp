#include "shell/Startup.h"

namespace qlk::shell {

// The automatic fetch-and-print is its own part of the program and is not in
// this build yet: an automatic start fetches nothing and ends at once.
void impressaoAutomaticaNaPartida(FrmPrincipal& janela) {
    (void)janela;
}

}  // namespace qlk::shell
