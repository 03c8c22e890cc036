#pragma once

#include "engine/PrintContext.h"

namespace qlk::shell {

// The settings as the settings pages last loaded, saved or changed them, and
// the switches of the command line. The main window keeps the one value; the
// pages and start-up write it, and each print copies its print part into the
// print's context when it starts.
struct ProgramSettings {
    engine::PrintSettings print;
    // chkNaoVerificarAtualizacoes: no update check when the window closes.
    bool noUpdateCheck = false;
};

}  // namespace qlk::shell
