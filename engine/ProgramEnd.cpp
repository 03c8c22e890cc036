#include "engine/ProgramEnd.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qlk::engine {
namespace {

std::function<void()>& handler() {
    static std::function<void()> installed;
    return installed;
}

}  // namespace

void requestProgramEnd() {
    if (handler()) {
        handler()();
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

void setProgramEndHandler(std::function<void()> replacement) {
    handler() = std::move(replacement);
}

}  // namespace qlk::engine
