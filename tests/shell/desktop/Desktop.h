#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qlk::test {

// The X server of this test program (started by its main), or empty.
QString servidorX();

// icewm on the test program's X server, with its task bar and, when asked,
// its notification area; stopped when the object goes.
class GerenteDeJanelas {
public:
    explicit GerenteDeJanelas(bool comBandeja);
    ~GerenteDeJanelas();
    GerenteDeJanelas(const GerenteDeJanelas&) = delete;
    GerenteDeJanelas& operator=(const GerenteDeJanelas&) = delete;

    // Whether it runs and manages the screen.
    bool ativo() const { return ativo_; }
    // The panel restarted as a user's session restarts it: a new icewm,
    // with or without its notification area, replaces the running one.
    // True once the new one manages the screen.
    bool reinicia(bool comBandeja);

private:
    bool inicia(bool comBandeja, const QStringList& opcoes);
    bool esperaGerente() const;
    void para();

    QTemporaryDir config_;
    std::unique_ptr<QProcess> icewm_;
    bool ativo_ = false;
};

// What the X server says of a top-level window, as xprop reads it:
// "Normal", "Iconic", "Withdrawn", or empty when the window manager has not
// (or no longer has) a state for it.
QString estadoNoServidor(unsigned long janela);
// The window with its window manager's frame, where the X server puts it:
// the window's own place less the frame extents the window manager gives.
QRect quadroNoServidor(unsigned long janela);
// Whether the X server maps the window, as xwininfo reads it: viewable, so
// on the screen or in the window manager's hands to be shown there.
bool visivelNoServidor(unsigned long janela);
// The window's icons (_NET_WM_ICON) as xprop prints them ("Icon (32 x 32):"
// and a drawing of each), or empty when it has none.
QString iconeNoServidor(unsigned long janela);
// The window's Motif hints, as xprop prints them.
QString dicasMotif(unsigned long janela);

}  // namespace qlk::test
