/*
 * Routes every message box through one Dialogs object: dialogs() returns the replacement installed
 * by setDialogs when there is one, else a function-local WidgetDialogs that shows a real modal
 * QMessageBox. showOk, showError and showInformation build a one-button MessageBox and pass it to
 * whichever is current. The replacement pointer sits in a function-local static that is read on
 * each dialogs() call, so installing or clearing it changes only the calls made after it.
 */
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace qlk::platform {
namespace {

// Icon::None, and any value the switch does not list, ends at NoIcon below.
QMessageBox::Icon toQt(MessageBox::Icon icon) {
    switch (icon) {
        case MessageBox::Icon::Information:
            return QMessageBox::Information;
        case MessageBox::Icon::Warning:
            return QMessageBox::Warning;
        case MessageBox::Icon::Error:
            return QMessageBox::Critical;
        case MessageBox::Icon::Question:
            return QMessageBox::Question;
        case MessageBox::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

class WidgetDialogs final : public Dialogs {
public:
    int ask(const MessageBox& box) override {
        QMessageBox message;
        message.setWindowTitle(box.caption);
        // The system breaks lines with a carriage return alone.
        QString text = box.text;
        // Each "\r" becomes a Qt line break, so a "\r\r" pair gives a blank line.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        message.setText(text);
        message.setIcon(toQt(box.icon));
        // An empty list gets a single "OK" button, so `created` is never empty; at() and last()
        // below need that.
        const QStringList buttons =
            box.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : box.buttons;
        QList<QAbstractButton*> created;
        for (const QString& caption : buttons) {
            // Every button gets the same role: the answer comes from which button was clicked, not
            // from the role.
            created.append(message.addButton(caption, QMessageBox::AcceptRole));
        }
        // Clamps an out-of-range default, e.g. defaultButton 5 with two buttons gives index 1, and
        // -1 gives 0.
        const int defaultIndex = qBound(0, box.defaultButton, int(created.size()) - 1);
        message.setDefaultButton(qobject_cast<QPushButton*>(created.at(defaultIndex)));
        // Escape picks the last button, so closing by the keyboard follows the rule that closing
        // counts as the last button.
        message.setEscapeButton(created.last());
        message.exec();
        const int chosen = int(created.indexOf(message.clickedButton()));
        // When the click matches no created button (the box was closed), the answer is the last
        // button's index.
        return chosen < 0 ? int(created.size()) - 1 : chosen;
    }
};

Dialogs*& installed() {
    static Dialogs* replacement = nullptr;
    return replacement;
}

}  // namespace

void showOk(const QString& caption, const QString& text, MessageBox::Icon icon) {
    dialogs().ask({caption, text, icon, {QStringLiteral("OK")}, 0});
}

Dialogs& dialogs() {
    static WidgetDialogs real;
    Dialogs* replacement = installed();
    return replacement != nullptr ? *replacement : real;
}

void setDialogs(Dialogs* replacement) {
    installed() = replacement;
}

void showError(const QString& text) {
    showOk(QStringLiteral("Erro:"), text, MessageBox::Icon::Error);
}

void showInformation(const QString& text) {
    showOk(QStringLiteral("Informação:"), text, MessageBox::Icon::Information);
}

}  // namespace qlk::platform
