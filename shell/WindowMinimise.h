#pragma once

class QWidget;

namespace qlk::shell {

// The main window's title bar offers no minimise box, and Qt tells an X11
// window manager so through the window's Motif hints, which also take the
// minimise action away: a window manager that honours them then refuses to
// iconify the window when "&Minimizar" asks. This gives the action back
// while the title bar keeps its boxes as they are. Nothing happens on other
// window systems, which keep the action apart from the boxes.
void permiteMinimizar(const QWidget& janela);

}  // namespace qlk::shell
