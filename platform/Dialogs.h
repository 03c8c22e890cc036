#pragma once

#include <QString>
#include <QStringList>

namespace qlk::platform {

// Every message box and question of the system goes through here, so that
// unattended tests script the answers and record what was asked.
struct MessageBox {
    enum class Icon { None, Information, Warning, Error, Question };

    QString caption;  // "Erro:", "Informação:", "Atenção:", "Confirme:", ...
    QString text;     // lines broken by "\r" alone, "\r\r" for a blank line
    Icon icon = Icon::None;
    QStringList buttons;    // in the order shown, e.g. {"Sim", "Cancelar"}
    int defaultButton = 0;  // index into buttons
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the box modally and returns the index of the button chosen;
    // closing the box counts as its last button.
    virtual int ask(const MessageBox& box) = 0;
};

// The program's dialogs: real modal boxes unless something else is installed.
Dialogs& dialogs();
// Installs another implementation (tests); nullptr restores the real boxes.
// The caller keeps ownership.
void setDialogs(Dialogs* replacement);

// A box with a single "OK" button.
void showOk(const QString& caption, const QString& text, MessageBox::Icon icon);
// Shorthands for the common ones.
void showError(const QString& text);        // caption "Erro:", error icon
void showInformation(const QString& text);  // caption "Informação:", information icon

}  // namespace qlk::platform
