#include "engine/ProgramEnd.h"

#include <QCoreApplication>
#include <QThread>

namespace qlk::engine {
namespace {

std::function<void()>& handler() {
    static std::function<void()> installed;
    return installed;
}

bool& requested() {
    static bool asked = false;
    return asked;
}

EndStatus& status() {
    static EndStatus worst = EndStatus::Done;
    return worst;
}

}  // namespace

void requestProgramEnd(EndStatus pedido) {
    if (pedido == EndStatus::NothingPrinted) {
        status() = pedido;
    }
    if (handler()) {
        handler()();
        return;
    }
    requested() = true;
    // Not quit(): in Qt 6 it closes the top-level windows first, which runs
    // the main window's close handling, and a window or box that refuses to
    // close (the progress window, a modal box) swallows the request. exit()
    // stops every running loop and closes nothing. With no loop running yet
    // (start-up), the main routine sees the request instead.
    if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(programExitCode());
    }
}

bool programEndRequested() {
    return requested();
}

int programExitCode() {
    return status() == EndStatus::NothingPrinted ? 1 : 0;
}

void setProgramEndHandler(std::function<void()> replacement) {
    handler() = std::move(replacement);
    requested() = false;
    status() = EndStatus::Done;
}

}  // namespace qlk::engine
