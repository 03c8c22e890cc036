/*
 * Builds the updater's fixed-size dialog and runs the update from it. Showing the window starts a
 * one-second timer, and its timeout calls work(), which stops the timer and runs runUpdate on the
 * GUI thread with this window as the step view. showStep moves the progress bar and pumps events,
 * so the window repaints and a click on "Cancelar" can emit endRequested while the update is still
 * running. finished carries the result, and endRequested follows it only with the finaliza option.
 * createUpdater gives no window when the options are incomplete.
 */
#include "updater/UpdaterWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/Dialogs.h"

namespace qlk::updater {

UpdaterWindow::UpdaterWindow(Options options, Environment environment, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      options_(std::move(options)),
      environment_(std::move(environment)),
      progressBar1_(new QProgressBar(this)),
      label1_(new QLabel(QStringLiteral("Status:"), this)),
      label2_(new QLabel(QStringLiteral("Detalhes ..."), this)),
      button1_(new QPushButton(QStringLiteral("Cancelar"), this)),
      timer1_(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Atualizador"));
    setFixedSize(320, 113);

    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setGeometry(8, 8, 304, 20);
    // The range 0 to 3 matches the positions runUpdate passes to showStep: 1 for the download, 2
    // for unpacking and 3 when done.
    progressBar1_->setRange(0, 3);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(8, 34, 304, 18);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(8, 54, 304, 18);
    button1_->setObjectName(QStringLiteral("Button1"));
    button1_->setGeometry(232, 80, 80, 25);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);

    // The button only emits endRequested; whatever is connected to that signal decides what ending
    // means.
    connect(button1_, &QPushButton::clicked, this, &UpdaterWindow::endRequested);
    connect(timer1_, &QTimer::timeout, this, &UpdaterWindow::work);
}

void UpdaterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer1_->start();
}

void UpdaterWindow::showStep(int position, const QString& status) {
    progressBar1_->setValue(position);
    label1_->setText(status);
    // Lets the window repaint and a click on "Cancelar" be taken; the end it
    // asks for comes once the work is over.
    QCoreApplication::processEvents();
}

void UpdaterWindow::work() {
    timer1_->stop();
    if (started_) {
        return;  // the work runs once per start, never again
    }
    // This is set before runUpdate, because showStep's processEvents can deliver another timeout,
    // and that nested call must return at once.
    started_ = true;
    progressBar1_->setRange(0, 3);
    progressBar1_->setValue(0);

    const platform::Result<> updated = runUpdate(options_, environment_, *this);
    if (!updated) {
        const QString text = QStringLiteral("Erro: ") + updated.error();
        label2_->setText(text);
        platform::showError(text);
    }
    Q_EMIT finished(updated.error());
    // This comes after finished, so listeners get the result before the request to end.
    if (options_.finaliza) {
        Q_EMIT endRequested();
    }
}

std::unique_ptr<UpdaterWindow> createUpdater(const QStringList& arguments,
                                             const Environment& environment) {
    const Options options = readOptions(arguments);
    if (!options.complete()) {
        platform::showOk(
            QStringLiteral("Atenção:"),
            QStringLiteral("Parâmetros Incorretos. O Sistema Precisa Ser Chamado Corretamente."),
            platform::MessageBox::Icon::Error);
        return nullptr;
    }
    return std::make_unique<UpdaterWindow>(options, environment);
}

}  // namespace qlk::updater
