#pragma once

#include "engine/Progress.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace qlk::engine {

// The "Aguarde..." window the engine shows while it works: always on top, not
// closable by the user, its text `mensagem`, its bar `barra` and the two
// symbol displays `CodBarMatrix` and `CodQR`. Closing only hides it.
class ProgressWindow final : public QWidget, public ProgressView {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    void setMessage(const QString& text) override;
    QString message() const override;
    void setBarPosition(int position) override;
    int barPosition() const override;
    void setBarStyle(BarStyle style) override;
    BarStyle barStyle() const override { return style_; }
    void repaint() override;
    void setSymbolVisible(Symbol symbol, bool visible) override;
    bool isSymbolVisible(Symbol symbol) const;
    // What a symbol display shows (the symbol builders' last picture).
    void setSymbolImage(Symbol symbol, const QImage& image);
    void show() override;
    void close() override;
    bool isVisible() const override { return QWidget::isVisible(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* symbolLabel(Symbol symbol) const;
    bool isExposed() const;

    QLabel* mensagem_ = nullptr;
    QProgressBar* barra_ = nullptr;
    QLabel* codBarMatrix_ = nullptr;
    QLabel* codQr_ = nullptr;
    BarStyle style_ = BarStyle::Normal;
    int position_ = 0;
    bool closing_ = false;
};

// The program's progress window, created on first use (also when a print
// starts before start-up made it) and kept to the end of the program.
ProgressWindow& progressWindow();
// Makes the progress window the engine's progress view (GUI runs), created
// when the engine first shows progress if it does not exist by then.
void useProgressWindow();

}  // namespace qlk::engine
