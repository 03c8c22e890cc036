/*
 * Tests for the engine's wait window: a fixed-size, always-on-top window the user can neither
 * close nor minimise, with child controls found by object name, a bar whose position is clamped
 * and whose Running style turns it into a busy indicator, and symbol displays that can be shown or
 * hidden. The window reached through progress() after useProgressWindow() is one shared object
 * that closing only hides, keeping its text and bar. Every text the engine sets must fit its
 * label, and the label must be painted at once on show and on each new text, with no event loop
 * running.
 */
#include "engine/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>

namespace qlk::engine {
namespace {

TEST(ProgressWindowTest, AnAlwaysOnTopWaitWindowTheUserCannotCloseOrMinimise) {
    ProgressWindow window;
    EXPECT_EQ(window.windowTitle(), "Aguarde...");
    EXPECT_EQ(window.size(), QSize(305, 208));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    window.show();
    ASSERT_TRUE(window.isVisible());
    // A close event sent straight to the window is refused, so isAccepted() reads false and the
    // window stays on screen.
    QCloseEvent fromTitleBar;  // what the window manager sends
    QApplication::sendEvent(&window, &fromTitleBar);
    EXPECT_FALSE(fromTitleBar.isAccepted());
    EXPECT_TRUE(window.isVisible());
    window.close();
}

TEST(ProgressWindowTest, ItsControlsAsTheEngineSetsThem) {
    ProgressWindow window;
    // The controls are found by object name, so renaming "mensagem" or "barra" makes these lookups
    // return null and the test stop at the ASSERT_NE lines.
    auto* mensagem = window.findChild<QLabel*>("mensagem");
    auto* barra = window.findChild<QProgressBar*>("barra");
    ASSERT_NE(mensagem, nullptr);
    ASSERT_NE(barra, nullptr);
    EXPECT_EQ(mensagem->text(), "Aguarde...");
    EXPECT_TRUE(mensagem->wordWrap());
    EXPECT_TRUE(mensagem->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(mensagem->font().bold());
    EXPECT_EQ(mensagem->font().pixelSize(), 19);
    EXPECT_EQ(barra->size(), QSize(256, 20));
    EXPECT_EQ(window.findChild<QLabel*>("CodBarMatrix")->size(), QSize(86, 86));
    EXPECT_EQ(window.findChild<QLabel*>("CodQR")->size(), QSize(71, 71));

    window.setMessage("Gerando DataMatrix...");
    // 140 lies past the bar's range, so the position reads back as 100.
    window.setBarPosition(140);
    EXPECT_EQ(window.barPosition(), 100);
    window.setBarPosition(40);
    // Running sets the bar's maximum to 0, which QProgressBar draws as a busy indicator. Back on
    // Normal the maximum is 100 again and the earlier 40 still reads, so a style change keeps the
    // value.
    window.setBarStyle(ProgressView::BarStyle::Running);
    EXPECT_EQ(barra->maximum(), 0);  // marquee
    window.setBarStyle(ProgressView::BarStyle::Normal);
    EXPECT_EQ(barra->maximum(), 100);
    EXPECT_EQ(window.barPosition(), 40);

    // The window is shown first, so the symbol displays are checked inside a visible window.
    window.show();
    window.setSymbolVisible(ProgressView::Symbol::QrCode, false);
    window.setSymbolVisible(ProgressView::Symbol::DataMatrix, true);
    EXPECT_FALSE(window.isSymbolVisible(ProgressView::Symbol::QrCode));
    EXPECT_TRUE(window.isSymbolVisible(ProgressView::Symbol::DataMatrix));
    window.close();
}

TEST(ProgressWindowTest, ClosingHidesAndTheNextPrintShowsTheSameWindowAsItWasLeft) {
    // A print that starts before start-up made the window creates it.
    useProgressWindow();
    ProgressView& view = progress();
    EXPECT_EQ(&view, static_cast<ProgressView*>(&progressWindow()));
    view.setMessage("Lendo arquivo...");
    view.setBarPosition(30);
    view.show();
    EXPECT_TRUE(view.isVisible());
    view.close();
    EXPECT_FALSE(view.isVisible());
    // Closing hides the window but keeps the object: progress() still gives the same address.
    EXPECT_EQ(&progress(), &view);  // not destroyed
    view.show();
    EXPECT_TRUE(progressWindow().isVisible());
    // The text and bar position set before the close survive the hide and the next show.
    EXPECT_EQ(view.message(), "Lendo arquivo...");
    EXPECT_EQ(view.barPosition(), 30);
    view.close();
    // Clearing the view keeps the shared window from reaching later tests.
    setProgressView(nullptr);
}

// Every text the engine puts on the window shows whole: no line of it falls
// below the label or past its sides.
TEST(ProgressWindowTest, EveryProgressTextFitsItsLabel) {
    ProgressWindow window;
    auto* mensagem = window.findChild<QLabel*>("mensagem");
    ASSERT_NE(mensagem, nullptr);
    // The label's own font is measured (bold, 19 px), so the measurement matches what is painted.
    const QFontMetrics metrics(mensagem->font());
    const char* const textos[] = {
        "Aguarde...",
        "Preparando Impressão ...",
        "Aguarde, Verificando dados...",
        "Aguarde, Criando Códigos De Barras ... ",
        "Aguarde, Criando Arquivo PDF...",
    };
    for (const char* texto : textos) {
        SCOPED_TRACE(texto);
        // A 1000 px tall rectangle at the label's width wraps each text as the label does, and the
        // height returned says how many lines it needs. That height is held to contentsRect(), the
        // label's area inside its frame and margins.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, mensagem->width(), 1000),
                                 Qt::TextWordWrap | Qt::AlignHCenter, QString::fromUtf8(texto));
        EXPECT_LE(needed.height(), mensagem->contentsRect().height());
        EXPECT_LE(needed.width(), mensagem->contentsRect().width());
    }
    // The label stays clear of the symbol displays.
    for (const char* display : {"CodBarMatrix", "CodQR"}) {
        // Both geometries are given in the parent's coordinates, so the comparison holds while the
        // labels share one parent.
        EXPECT_FALSE(
            mensagem->geometry().intersects(window.findChild<QLabel*>(display)->geometry()));
    }
}

// Records each painting of the window's text, with the text painted.
class TextPaintings : public QObject {
public:
    // The filter sits on the label alone. Returning false lets every paint go on, so the recording
    // changes nothing that is drawn.
    explicit TextPaintings(QLabel* label) { label->installEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The text is read at paint time, so each entry is what the label held when it was
            // drawn.
            texts.append(static_cast<QLabel*>(object)->text());
        }
        return false;
    }
    QStringList texts;
};

// The engine's work handles no events: the window must be painted when it is
// shown, and each new text at once.
TEST(ProgressWindowTest, ShownItIsPaintedAtOnceAndEachNewTextShows) {
    ProgressWindow window;
    TextPaintings paintings(window.findChild<QLabel*>("mensagem"));
    window.setMessage("Preparando Impressão ...");
    window.show();
    // The check is made right after show() with no event loop run, so being exposed and painted
    // proves show() paints at once.
    EXPECT_TRUE(window.windowHandle()->isExposed());
    // value(0) gives an empty string when nothing was painted, so a missing paint fails the
    // comparison rather than reading past the list.
    EXPECT_EQ(paintings.texts.value(0).toStdString(), "Preparando Impressão ...");
    window.setMessage("Aguarde, Verificando dados...");
    EXPECT_EQ(paintings.texts.last().toStdString(), "Aguarde, Verificando dados...");
    window.close();
    // Once hidden, a new text must not be painted, so the last recorded text stays the one from
    // before the close.
    window.setMessage("Aguarde...");  // hidden: nothing to paint
    EXPECT_EQ(paintings.texts.last().toStdString(), "Aguarde, Verificando dados...");
}

}  // namespace
}  // namespace qlk::engine
