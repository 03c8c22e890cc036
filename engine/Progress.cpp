/*
 * Hands the engine one progress view through progress(). It prefers an installed view; failing
 * that, it uses one built by the installed maker at first use; failing that, a silent view that
 * only keeps values. setProgressView(nullptr) also forgets the maker, so the silent view stays
 * until a view or maker is set again. progressoDaPreparacao gives report preparation a callback
 * that saves the view's state when `done` is 0 and restores it once `done` reaches `total`.
 */
#include "engine/Progress.h"

#include <memory>

namespace qlk::engine {
namespace {

class SilentProgress final : public ProgressView {
public:
    void setMessage(const QString& text) override { message_ = text; }
    QString message() const override { return message_; }
    void setBarPosition(int position) override { position_ = position; }
    int barPosition() const override { return position_; }
    void setBarStyle(BarStyle style) override { style_ = style; }
    BarStyle barStyle() const override { return style_; }
    void repaint() override {}
    void setSymbolVisible(Symbol, bool) override {}
    void show() override { visible_ = true; }
    void close() override { visible_ = false; }
    bool isVisible() const override { return visible_; }

private:
    QString message_;
    int position_ = 0;
    BarStyle style_ = BarStyle::Normal;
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
    // The maker runs at most once per installation: its view stays installed, so later calls reuse
    // it.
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

std::function<void(int done, int total)> progressoDaPreparacao() {
    struct SavedView {
        QString message;
        int position = 0;
        ProgressView::BarStyle style = ProgressView::BarStyle::Normal;
        bool visible = false;
    };
    // Shared, so every copy of the returned callback restores the same saved state.
    auto antes = std::make_shared<SavedView>();
    return [antes](int done, int total) {
        ProgressView& view = progress();
        // If a preparation does not start at 0, the saved state keeps its defaults, and the end
        // then clears the message and closes the view.
        if (done == 0) {
            *antes = {view.message(), view.barPosition(), view.barStyle(), view.isVisible()};
            view.setBarStyle(ProgressView::BarStyle::Normal);
            view.setBarPosition(0);
            view.setMessage(QStringLiteral("Preparando Impressão ..."));
            if (!antes->visible) {
                view.show();
            }
        }
        if (done < total) {
            // The product is taken in 64 bits so large counts do not overflow. For example, 3 of 8
            // records gives 300 / 8 = 37.
            view.setBarPosition(total > 0 ? int(qint64(done) * 100 / total) : 0);
            view.repaint();
            return;
        }
        view.setMessage(antes->message);
        view.setBarStyle(antes->style);
        view.setBarPosition(antes->position);
        // Closed only if the preparation was the one that showed it.
        if (!antes->visible) {
            view.close();
        }
    };
}

}  // namespace qlk::engine
