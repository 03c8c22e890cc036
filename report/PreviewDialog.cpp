#include "report/PreviewDialog.h"

#include "platform/Dialogs.h"
#include "report/PageRenderer.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/Units.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace qlk::report {
namespace {
constexpr double kScreenDpi = 96.0;
// Room around the page inside the scroll area, in pixels.
constexpr int kPageRoom = 16;
const QColor kFoundFrame(255, 120, 0);
const QColor kFoundFill(255, 220, 0, 90);
}  // namespace

PreviewDialog::PreviewDialog(Report& report, QWidget* parent) : QDialog(parent), report_(report) {
    setWindowTitle(report.title().isEmpty() ? QStringLiteral("Visualização") : report.title());
    setModal(true);
    // Tall enough for most of a sheet, within the screen the dialog opens on;
    // the first showing then fits the page's width (see showEvent).
    QSize size(800, 900);
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(QSize(room.width() * 9 / 10, room.height() * 9 / 10));
        resize(size);
        // With no window behind it (a print from the command line) Qt would
        // centre the dialog itself and leave no room for the window
        // manager's title bar: placed here by its frame's corner, the frame
        // starts within the screen and the rest of the room lies below it.
        if (parent == nullptr) {
            move(room.x() + (room.width() - size.width()) / 2,
                 room.y() + (room.height() - size.height()) / 4);
        }
    } else {
        resize(size);
    }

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
    findStatus_ = new QLabel(this);
    findStatus_->setObjectName(QStringLiteral("findStatus"));
    bar->addWidget(findStatus_);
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

double PreviewDialog::fitWidthZoom() const {
    const double pageWidth = report_.prepared().format.sizeMm().width() / 25.4 * kScreenDpi;
    // The vertical scroll bar takes its room once the page is taller than the view.
    const int room =
        scroll_->viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - kPageRoom;
    if (pageWidth <= 0 || room <= 0)
        return 1.0;
    return std::min(1.0, room / pageWidth);
}

void PreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!fitted_) {
        fitted_ = true;
        setZoom(fitWidthZoom());
    }
}

bool PreviewDialog::findNext(const QString& needle) {
    findStatus_->clear();
    if (!findText(needle)) {
        // The old mark would read as the answer: it goes, and the bar says so.
        const bool marked = found_.page >= 0;
        found_ = {};
        if (marked)
            refresh();
        if (!needle.isEmpty())
            findStatus_->setText(QStringLiteral("Texto Não Encontrado"));
        return false;
    }
    return true;
}

bool PreviewDialog::findText(const QString& needle) {
    const PreparedReport& pages = report_.prepared();
    const int count = pages.pageCount();
    if (needle.isEmpty() || count == 0)
        return false;
    // From the text after the last one found, or from the current page's top;
    // one full round at most, so that the only match is found again.
    const bool goOn = found_.page == page_;
    int first = goOn ? found_.item + 1 : 0;
    for (int step = 0; step <= count; ++step) {
        const int p = (page_ + step) % count;
        if (pages.findText(needle, p) != p) {
            first = 0;
            continue;
        }
        const PreparedPage page = pages.page(p);
        for (int i = first; i < static_cast<int>(page.items.size()); ++i) {
            const DrawItem& item = page.items[i];
            if (item.kind == ObjectKind::Text && item.text.contains(needle, Qt::CaseInsensitive)) {
                found_ = {p, i, item.rect};
                showPage(p);
                showFound();
                return true;
            }
        }
        first = 0;
    }
    return false;
}

void PreviewDialog::showFound() {
    const QRect rect = foundRect();
    if (rect.isEmpty())
        return;
    const double dpi = kScreenDpi * zoom_;
    const double perUnit = dpi / kUnitsPerInch;
    const QRect onPage = report_.prepared()
                             .format.placement(dpi)
                             .mapRect(QRectF(rect.x() * perUnit, rect.y() * perUnit,
                                             rect.width() * perUnit, rect.height() * perUnit))
                             .toAlignedRect();
    // The page is centred in the view when the view is the larger.
    const QSize view = pageView_->size();
    const QSize picture = pageView_->pixmap().size();
    const QPoint offset(std::max(0, (view.width() - picture.width()) / 2),
                        std::max(0, (view.height() - picture.height()) / 2));
    const QPoint centre = onPage.center() + offset;
    scroll_->ensureVisible(centre.x(), centre.y(), onPage.width() / 2 + 20,
                           onPage.height() / 2 + 20);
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
    const double dpi = kScreenDpi * zoom_;
    QImage image = PageRenderer::renderImage(pages, page_, dpi);
    const QRect found = foundRect();
    if (!found.isEmpty()) {
        // Marked where the page draws it, turned with the page when it is.
        QPainter painter(&image);
        painter.setTransform(pages.format.placement(dpi));
        const double perUnit = dpi / kUnitsPerInch;
        const QRectF box(found.x() * perUnit, found.y() * perUnit, found.width() * perUnit,
                         found.height() * perUnit);
        painter.fillRect(box, kFoundFill);
        painter.setPen(QPen(kFoundFrame, 2));
        painter.drawRect(box.adjusted(-1, -1, 1, 1));
    }
    pageView_->setPixmap(QPixmap::fromImage(image));
}

void PreviewDialogWindow::exec(Report& report) {
    PreviewDialog dialog(report);
    dialog.exec();
}

}  // namespace qlk::report
