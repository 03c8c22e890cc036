#pragma once

#include <QString>

namespace qlk::platform {

// Which window system the windows of this process would reach, found
// without creating the application object (whose window system, once it
// cannot connect, ends the process).
struct DisplayReach {
    enum class Kind {
        None,     // nothing reachable: `problem` says why
        X11,      // the X server named by DISPLAY accepts us (XAUTHORITY included)
        Wayland,  // the compositor's socket answers and Qt has its Wayland plugin
        Other,    // QT_QPA_PLATFORM names a platform without a display (offscreen, ...)
    };
    Kind kind = Kind::None;
    QString problem;

    bool reachable() const { return kind != Kind::None; }
};

// Tries the display of the current environment (DISPLAY, XAUTHORITY,
// WAYLAND_DISPLAY, XDG_RUNTIME_DIR, QT_QPA_PLATFORM).
DisplayReach probeDisplay();

}  // namespace qlk::platform
