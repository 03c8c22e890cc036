#include "report/PreviewDialog.h"

#include "platform/Dialogs.h"
#include "report/PageRenderer.h"
#include "report/Report.h"
#include "report/ReportError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace qlk::report {
namespace {
constexpr double kScreenDpi = 96.0;
}

PreviewDialog::PreviewDialog(Report& report, QWidget* parent) : QDialog(parent), report_(report) {
    setWindowTitle(report.title().isEmpty() ? QStringLiteral("Visualização") : report.title());
    setModal(true);
    resize(800, 900);

    auto* bar = new QHBoxLayout;
    const auto button = [&](const QString& text, const QString& name, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("Ampliar"), QStringLiteral("zoomIn"), [this] { zoomIn(); });
    button(QStringLiteral("Reduzir"), QStringLiteral("zoomOut"), [this] { zoomOut(); });
    button(QStringLiteral("<"), QStringLiteral("previousPage"), [this] { showPage(page_ - 1); });
    pageLabel_ = new QLabel(this);
    bar->addWidget(pageLabel_);
    button(QStringLiteral(">"), QStringLiteral("nextPage"), [this] { showPage(page_ + 1); });
    findText_ = new QLineEdit(this);
    findText_->setObjectName(QStringLiteral("findText"));
    bar->addWidget(findText_);
    button(QStringLiteral("Localizar"), QStringLiteral("find"),
           [this] { findNext(findText_->text()); });
    connect(findText_, &QLineEdit::returnPressed, this, [this] { findNext(findText_->text()); });
    button(QStringLiteral("Imprimir"), QStringLiteral("print"), [this] { printReport(); });
    button(QStringLiteral("Fechar"), QStringLiteral("close"), [this] { accept(); });
    bar->addStretch();

    pageView_ = new QLabel;
    pageView_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(pageView_);
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    refresh();
}

int PreviewDialog::pageCount() const {
    return report_.prepared().pageCount();
}

void PreviewDialog::showPage(int page) {
    page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    refresh();
}

void PreviewDialog::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 8.0);
    refresh();
}

bool PreviewDialog::findNext(const QString& needle) {
    const PreparedReport& pages = report_.prepared();
    if (needle.isEmpty() || pages.pageCount() == 0)
        return false;
    int found = pages.findText(needle, page_ + 1);
    if (found < 0)
        found = pages.findText(needle, 0);
    if (found < 0)
        return false;
    showPage(found);
    return true;
}

void PreviewDialog::printReport() {
    try {
        if (report_.rebuildable())
            report_.prepare();
        report_.print();
    } catch (const ReportError& e) {
        platform::showError(e.message());
    }
    showPage(page_);
}

void PreviewDialog::refresh() {
    const PreparedReport& pages = report_.prepared();
    const int count = pages.pageCount();
    pageLabel_->setText(QStringLiteral("%1 / %2").arg(count == 0 ? 0 : page_ + 1).arg(count));
    pageView_->setPixmap(
        QPixmap::fromImage(PageRenderer::renderImage(pages, page_, kScreenDpi * zoom_)));
}

void PreviewDialogWindow::exec(Report& report) {
    PreviewDialog dialog(report);
    dialog.exec();
}

}  // namespace qlk::report
