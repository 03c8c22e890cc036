// The window's update commands, its about box and the daily check on close:
// each command hands over to its own part of the program at one place.
#include <QLabel>

#include "shell/About.h"
#include "shell/MainWindow.h"
#include "shell/SettingsPagesPrinting.h"
#include "shell/UpdateCheck.h"

namespace qlk::shell {

// False when the installed version is the newest. A check that failed has
// shown its own box and is no "up to date".
bool FrmPrincipal::VerificaAtualizacao() {
    return shell::VerificaAtualizacao() != ResultadoVerificacao::SemNovaVersao;
}

void FrmPrincipal::BaixarAtualizacao() {
    shell::BaixarAtualizacao();
}

void FrmPrincipal::mostraSobre() {
    shell::mostraSobre(this);
}

void FrmPrincipal::verificacaoDiariaAoFechar() {
    aoFecharJanelaPrincipal(TabconfiguracoesImpressao->txtDtaUltAtu->text());
}

}  // namespace qlk::shell
