/*
 * Runs an action and shows any std::exception escaping it in an error box; other throws propagate.
 */
#include "shell/DefaultErrorBox.h"

#include "platform/Dialogs.h"
#include "platform/Error.h"

namespace qlk::shell {

void comErroPadrao(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& falha) {
        platform::showError(platform::messageOf(falha));
    }
}

}  // namespace qlk::shell
