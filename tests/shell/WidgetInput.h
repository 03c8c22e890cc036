#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace qlk::test {

// A key pressed and released on `widget`, delivered as the window would.
inline void teclaEm(QWidget* widget, Qt::Key tecla) {
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A left click in the middle of `widget`.
inline void cliqueEm(QWidget* widget) {
    const QPointF centro = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centro);
    QMouseEvent press(QEvent::MouseButtonPress, centro, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centro, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

}  // namespace qlk::test
