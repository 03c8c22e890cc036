/*
 * Decides, before the application object exists, which window system this process could reach.
 * probeDisplay first honours QT_QPA_PLATFORM: a value that starts with neither "xcb" nor "wayland"
 * gives Other with no probing. Otherwise X11 is tried first by opening a real connection through
 * libxcb, loaded at run time. If that fails, Wayland is tried by connecting to the compositor's
 * socket and then looking for Qt's Wayland plugin. Each probe returns an empty string on success
 * or a reason; when both fail, Kind::None carries the two reasons joined by "; ".
 */
#include "platform/Display.h"

#include <QFileInfo>
#include <QLibraryInfo>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace qlk::platform {
namespace {

// qgetenv gives an empty array for an unset variable, so unset and empty are treated alike.
QString variable(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// libxcb is what Qt's own X platform connects with; it is loaded here only
// to ask, so that the program does not depend on it at build time. Where it
// is missing, Qt cannot reach an X server either.
QString x11Problem() {
    const QString display = variable("DISPLAY");
    if (display.isEmpty()) {
        return QStringLiteral("DISPLAY não definido");
    }
    // RTLD_LOCAL keeps the library's symbols out of the global namespace; every path past this
    // point closes it again before returning.
    void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return QStringLiteral("biblioteca libxcb ausente");
    }
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    // The pointer types mirror the xcb signatures; if any symbol is missing, no call is made and
    // the library counts as incomplete.
    const auto connect = reinterpret_cast<Connect>(::dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "xcb_disconnect"));
    QString problem;
    if (connect == nullptr || hasError == nullptr || disconnect == nullptr) {
        problem = QStringLiteral("biblioteca libxcb incompleta");
    } else {
        // xcb_connect never returns null: an error is a connection object in
        // an error state, which must be freed all the same.
        void* connection = connect(nullptr, nullptr);
        if (hasError(connection) != 0) {
            // The reason names both DISPLAY and XAUTHORITY, since either a wrong server or wrong
            // credentials refuses the connection.
            problem = QStringLiteral("sem acesso à tela X \"%1\" (XAUTHORITY=\"%2\")")
                          .arg(display, variable("XAUTHORITY"));
        }
        disconnect(connection);
    }
    ::dlclose(library);
    return problem;
}

QString waylandProblem() {
    const QString name = variable("WAYLAND_DISPLAY");
    if (name.isEmpty()) {
        return QStringLiteral("WAYLAND_DISPLAY não definido");
    }
    // An absolute name is used as it stands; otherwise it is relative to XDG_RUNTIME_DIR, e.g.
    // "wayland-0" under "/run/user/1000" gives "/run/user/1000/wayland-0".
    const QString path = name.startsWith(QLatin1Char('/'))
                             ? name
                             : variable("XDG_RUNTIME_DIR") + QLatin1Char('/') + name;
    const QByteArray bytes = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep a terminating zero. The address is zero-filled, so any path shorter than
    // the field stays terminated, while a path as long as the field is refused.
    if (bytes.size() >= qsizetype(sizeof(address.sun_path))) {
        return QStringLiteral("caminho Wayland longo demais: %1").arg(path);
    }
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    // Only a probe: the socket is closed whether or not connect succeeds, and SOCK_CLOEXEC keeps
    // it from any child started meanwhile.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!connected) {
        return QStringLiteral("sem acesso à tela Wayland \"%1\"").arg(path);
    }
    // A reachable compositor is not enough, because Qt also needs its Wayland platform plugin
    // under its plugins path.
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    if (!QFileInfo::exists(plugins + QStringLiteral("/platforms/libqwayland-generic.so"))) {
        return QStringLiteral("Qt sem suporte a Wayland");
    }
    return QString();
}

}  // namespace

DisplayReach probeDisplay() {
    const QString platform = variable("QT_QPA_PLATFORM");
    // A prefix match lets values such as "xcb:…" or "wayland-egl" go through the probes too.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland"))) {
        return {DisplayReach::Kind::Other, QString()};
    }
    const QString x11 = x11Problem();
    if (x11.isEmpty()) {
        return {DisplayReach::Kind::X11, QString()};
    }
    const QString wayland = waylandProblem();
    if (wayland.isEmpty()) {
        return {DisplayReach::Kind::Wayland, QString()};
    }
    return {DisplayReach::Kind::None, x11 + QStringLiteral("; ") + wayland};
}

}  // namespace qlk::platform
