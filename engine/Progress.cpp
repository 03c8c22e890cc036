#include "engine/Progress.h"

namespace qlk::engine {
namespace {

class SilentProgress final : public ProgressView {
public:
    void setMessage(const QString& text) override { message_ = text; }
    QString message() const override { return message_; }
    void setBarPosition(int position) override { position_ = position; }
    int barPosition() const override { return position_; }
    void setBarStyle(BarStyle) override {}
    void repaint() override {}
    void setSymbolVisible(Symbol, bool) override {}
    void show() override { visible_ = true; }
    void close() override { visible_ = false; }
    bool isVisible() const override { return visible_; }

private:
    QString message_;
    int position_ = 0;
    bool visible_ = false;
};

ProgressView*& installed() {
    static ProgressView* view = nullptr;
    return view;
}

using Maker = ProgressView& (*)();
Maker& maker() {
    static Maker make = nullptr;
    return make;
}

}  // namespace

ProgressView& progress() {
    static SilentProgress silent;
    if (installed() == nullptr && maker() != nullptr) {
        installed() = &maker()();
    }
    ProgressView* view = installed();
    return view != nullptr ? *view : silent;
}

void setProgressView(ProgressView* view) {
    installed() = view;
    if (view == nullptr) {
        maker() = nullptr;
    }
}

void setProgressViewMaker(ProgressView& (*make)()) {
    maker() = make;
}

}  // namespace qlk::engine
