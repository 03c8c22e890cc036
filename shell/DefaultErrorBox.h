#pragma once

#include <functional>

namespace qlk::shell {

// Runs `acao`. A failure it does not handle itself (a settings file that
// cannot be written, a stored number that is no number, a test job that
// cannot be written) ends the action there and is reported the way the
// application reports every such failure: its text in an error box. The
// program goes on running.
void comErroPadrao(const std::function<void()>& acao);

}  // namespace qlk::shell
