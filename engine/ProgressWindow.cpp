#include "engine/ProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

namespace qlk::engine {
namespace {

constexpr int kClientWidth = 305;
constexpr int kClientHeight = 208;
// How long showing the window waits for the desktop to map it.
constexpr int kExposeWaitMs = 2000;

ProgressWindow*& instance() {
    static ProgressWindow* window = nullptr;
    return window;
}

// Runs while the application object is being destroyed, before the widgets'
// world goes away.
void destroyProgressWindow() {
    if (instance() == nullptr)
        return;
    setProgressView(nullptr);
    delete instance();
    instance() = nullptr;
}

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    // A title but no close, minimise or maximise buttons; above every window.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmFuncoes"));
    setWindowTitle(QStringLiteral("Aguarde..."));
    setFixedSize(kClientWidth, kClientHeight);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, kClientWidth, kClientHeight);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    mensagem_ = new QLabel(QStringLiteral("Aguarde..."), panel);
    mensagem_->setObjectName(QStringLiteral("mensagem"));
    // Beside the QR display and above the Data Matrix display: room for
    // three lines of the longest text, whatever font stands in for Arial.
    mensagem_->setGeometry(8, 6, 212, 76);
    mensagem_->setAlignment(Qt::AlignCenter);
    mensagem_->setWordWrap(true);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(19);
    mensagem_->setFont(font);

    codQr_ = new QLabel(panel);
    codQr_->setObjectName(QStringLiteral("CodQR"));
    codQr_->setGeometry(kClientWidth - 8 - 71, 8, 71, 71);
    codQr_->setAlignment(Qt::AlignCenter);

    codBarMatrix_ = new QLabel(panel);
    codBarMatrix_->setObjectName(QStringLiteral("CodBarMatrix"));
    codBarMatrix_->setGeometry((kClientWidth - 86) / 2, 84, 86, 86);
    codBarMatrix_->setAlignment(Qt::AlignCenter);

    barra_ = new QProgressBar(panel);
    barra_->setObjectName(QStringLiteral("barra"));
    barra_->setGeometry((kClientWidth - 256) / 2, kClientHeight - 8 - 20, 256, 20);
    barra_->setRange(0, 100);
    barra_->setValue(0);
    barra_->setTextVisible(false);
}

void ProgressWindow::setMessage(const QString& text) {
    mensagem_->setText(text);
    // Each new text shows at once: the work around it handles no events.
    if (QWidget::isVisible()) {
        mensagem_->repaint();
    }
}

QString ProgressWindow::message() const {
    return mensagem_->text();
}

void ProgressWindow::setBarPosition(int position) {
    position_ = std::clamp(position, 0, 100);
    barra_->setValue(position_);
}

int ProgressWindow::barPosition() const {
    return position_;
}

void ProgressWindow::setBarStyle(BarStyle style) {
    style_ = style;
    // A bar without a range is Qt's running (marquee) bar; the position is
    // kept for when the normal style comes back.
    if (style == BarStyle::Running) {
        barra_->setRange(0, 0);
    } else {
        barra_->setRange(0, 100);
        barra_->setValue(position_);
    }
}

void ProgressWindow::repaint() {
    mensagem_->repaint();
    barra_->repaint();
}

QLabel* ProgressWindow::symbolLabel(Symbol symbol) const {
    return symbol == Symbol::DataMatrix ? codBarMatrix_ : codQr_;
}

void ProgressWindow::setSymbolVisible(Symbol symbol, bool visible) {
    symbolLabel(symbol)->setVisible(visible);
}

bool ProgressWindow::isSymbolVisible(Symbol symbol) const {
    return !symbolLabel(symbol)->isHidden();
}

void ProgressWindow::setSymbolImage(Symbol symbol, const QImage& image) {
    QLabel* label = symbolLabel(symbol);
    label->setPixmap(QPixmap::fromImage(
        image.scaled(label->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void ProgressWindow::show() {
    if (!QWidget::isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::show();
    raise();
    // The desktop maps a new window in its own time, and until it has, Qt
    // paints nothing; the work that follows handles no events, so the first
    // print would show an empty window to its end. Wait (briefly) until the
    // window can be painted, then paint it.
    const QDeadlineTimer prazo(kExposeWaitMs);
    while (!isExposed() && !prazo.hasExpired()) {
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QWidget::repaint();
}

bool ProgressWindow::isExposed() const {
    const QWindow* janela = windowHandle();
    return janela != nullptr && janela->isExposed();
}

void ProgressWindow::close() {
    closing_ = true;
    QWidget::close();
    closing_ = false;
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The user cannot close the window (title bar, Alt+F4); the program can,
    // and closing only hides it.
    if (!closing_) {
        event->ignore();
        return;
    }
    event->accept();
}

ProgressWindow& progressWindow() {
    if (instance() == nullptr) {
        instance() = new ProgressWindow;
        qAddPostRoutine(destroyProgressWindow);
    }
    return *instance();
}

void useProgressWindow() {
    setProgressViewMaker([]() -> ProgressView& { return progressWindow(); });
}

}  // namespace qlk::engine
