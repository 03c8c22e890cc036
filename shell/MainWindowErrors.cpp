#include "shell/MainWindowErrors.h"

#include "engine/Errors.h"
#include "platform/Dialogs.h"

namespace qlk::shell {

void comErroPadrao(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const engine::EngineError& falha) {
        platform::showError(falha.message());
    } catch (const std::exception& falha) {
        platform::showError(QString::fromUtf8(falha.what()));
    }
}

}  // namespace qlk::shell
