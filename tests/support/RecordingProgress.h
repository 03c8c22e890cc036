#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "engine/Progress.h"

namespace qlk::test {

// Stands in for the "Aguarde..." window while it lives and keeps what the
// engine showed on it. It starts with values no engine code writes, so a test
// sees which ones were set.
class RecordingProgress final : public engine::ProgressView {
public:
    RecordingProgress() { engine::setProgressView(this); }
    ~RecordingProgress() override { engine::setProgressView(nullptr); }
    RecordingProgress(const RecordingProgress&) = delete;
    RecordingProgress& operator=(const RecordingProgress&) = delete;

    void setMessage(const QString& text) override { message_ = text; }
    QString message() const override { return message_; }
    void setBarPosition(int position) override { position_ = position; }
    int barPosition() const override { return position_; }
    void setBarStyle(BarStyle style) override { style_ = style; }
    BarStyle barStyle() const override { return style_; }
    void repaint() override { repaintedAt_.append(position_); }
    void setSymbolVisible(Symbol symbol, bool visible) override {
        (symbol == Symbol::DataMatrix ? dataMatrixVisible_ : qrVisible_) = visible;
    }
    void show() override { visible_ = true; }
    void close() override { visible_ = false; }
    bool isVisible() const override { return visible_; }

    QString message_ = QStringLiteral("before");
    int position_ = 37;
    BarStyle style_ = BarStyle::Running;
    QList<int> repaintedAt_;  // the bar's position at every repaint
    std::optional<bool> dataMatrixVisible_;
    std::optional<bool> qrVisible_;
    bool visible_ = true;
};

}  // namespace qlk::test
