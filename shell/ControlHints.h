#pragma once

#include <QAction>
#include <QString>
#include <QWidget>

namespace qlk::shell {

// A hint shows as the control's tool tip and, while the pointer rests on the
// control (or a menu item is selected), in the first panel of the status bar.
inline void defineDica(QWidget* widget, const QString& dica) {
    widget->setToolTip(dica);
    widget->setStatusTip(dica);
}

inline void defineDica(QAction* acao, const QString& dica) {
    acao->setToolTip(dica);
    acao->setStatusTip(dica);
}

}  // namespace qlk::shell
