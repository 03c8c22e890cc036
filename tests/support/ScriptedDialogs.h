#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "platform/Dialogs.h"

namespace qlk::test {

// Records every box the program shows and answers from a script. Without a
// scripted answer the box's default button is taken. Installs itself while it
// lives.
class ScriptedDialogs final : public platform::Dialogs {
public:
    ScriptedDialogs() { platform::setDialogs(this); }
    ~ScriptedDialogs() override { platform::setDialogs(nullptr); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queues the caption of the button to press for the next unanswered box.
    void answer(const QString& buttonCaption) { answers_.append(buttonCaption); }

    // Runs while each box is open, as the events that reach a modal box's
    // own event loop do (a timer's tick, say).
    void whileOpen(std::function<void(const platform::MessageBox&)> action) {
        whileOpen_ = std::move(action);
    }

    int ask(const platform::MessageBox& box) override {
        shown_.append(box);
        if (whileOpen_) {
            whileOpen_(box);
        }
        if (answers_.isEmpty()) {
            return box.defaultButton;
        }
        const int index = int(box.buttons.indexOf(answers_.takeFirst()));
        return index < 0 ? box.defaultButton : index;
    }

    const QList<platform::MessageBox>& shown() const { return shown_; }
    QStringList texts() const {
        QStringList all;
        for (const auto& box : shown_) {
            all.append(box.text);
        }
        return all;
    }

private:
    QList<QString> answers_;
    std::function<void(const platform::MessageBox&)> whileOpen_;
    QList<platform::MessageBox> shown_;
};

}  // namespace qlk::test
