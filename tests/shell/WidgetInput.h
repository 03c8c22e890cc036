#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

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

// The control named `nome` on `dono`, found as a tool that drives the window
// finds it: by its object name, whatever the page calls it inside. A control
// that is not there ends the test program, naming it.
template <class Controle>
Controle* control(const QObject& dono, const char* nome) {
    auto* achado = dono.findChild<Controle*>(QString::fromLatin1(nome));
    if (achado == nullptr) {
        std::fprintf(stderr, "no control named %s on %s\n", nome, qPrintable(dono.objectName()));
        std::abort();
    }
    return achado;
}
template <class Controle>
Controle* control(const QObject* dono, const char* nome) {
    return control<Controle>(*dono, nome);
}

}  // namespace qlk::test
