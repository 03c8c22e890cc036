/*
 * Runs an action and shows any platform::Error or std::exception it throws in an error box; other
 * exceptions pass on uncaught.
 */
#include "shell/MainWindowErrors.h"

#include "platform/Dialogs.h"
#include "platform/Error.h"

namespace qlk::shell {

void comErroPadrao(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const platform::Error& falha) {
        platform::showError(falha.message());
    } catch (const std::exception& falha) {
        platform::showError(QString::fromUtf8(falha.what()));
    }
}

}  // namespace qlk::shell
