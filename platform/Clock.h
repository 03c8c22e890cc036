#pragma once

#include <QDateTime>
#include <functional>

namespace qlk::platform {

// The local wall clock. Everything that depends on the day or the time (the
// job keys, PDF file names, the daily update check) asks here, so tests can
// fix the moment.
QDateTime now();

// Replaces the clock; an empty function restores the real one.
void setClock(std::function<QDateTime()> clock);

}  // namespace qlk::platform
