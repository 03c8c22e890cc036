#pragma once

#include <QString>

#include <functional>

namespace qlk::engine {

// What the engine shows while it works: the "Aguarde..." window with its text
// `mensagem`, its bar `barra` (0 to 100) and the two symbol displays. The
// engine talks to it only through this interface, so that it runs headless
// and tests can record what was shown.
class ProgressView {
public:
    enum class BarStyle { Normal, Running };
    enum class Symbol { DataMatrix, QrCode };

    virtual ~ProgressView() = default;

    virtual void setMessage(const QString& text) = 0;
    virtual QString message() const = 0;
    virtual void setBarPosition(int position) = 0;
    virtual int barPosition() const = 0;
    virtual void setBarStyle(BarStyle style) = 0;
    virtual BarStyle barStyle() const = 0;
    // Repaints the text and the bar at once, without handling other events.
    virtual void repaint() = 0;
    virtual void setSymbolVisible(Symbol symbol, bool visible) = 0;
    virtual void show() = 0;
    // Closing only hides: the next print shows the same window again.
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
};

// The program's progress view. Until a window is installed (or when running
// headless) a silent one that only keeps the values stands in.
ProgressView& progress();
// Installs the view the engine uses from now on; nullptr restores the silent
// one (and forgets a maker). The caller keeps ownership.
void setProgressView(ProgressView* view);
// Installs what makes the view at its first use: a print that starts before
// the program made its progress window creates the window then.
void setProgressViewMaker(ProgressView& (*maker)());

// The progress display of the report objects that show their progress while
// they are prepared: the progress window, shown for the preparation with
// "Preparando Impressão ..." and its bar at the share of records laid out;
// afterwards it is as it was (text, bar, shown or not).
std::function<void(int done, int total)> progressoDaPreparacao();

}  // namespace qlk::engine
