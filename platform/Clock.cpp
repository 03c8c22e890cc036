/*
 * A process-wide replaceable clock: now() calls the installed function when one is set, and reads
 * the real local time otherwise.
 */
#include "platform/Clock.h"

namespace qlk::platform {
namespace {

std::function<QDateTime()>& clockFunction() {
    static std::function<QDateTime()> clock;
    return clock;
}

}  // namespace

QDateTime now() {
    const auto& clock = clockFunction();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock) {
    clockFunction() = std::move(clock);
}

}  // namespace qlk::platform
