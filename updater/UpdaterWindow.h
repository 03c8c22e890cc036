#pragma once

#include <QWidget>

#include <memory>

#include "updater/Options.h"
#include "updater/Update.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qlk::updater {

// The updater's small window. Showing it starts the timer; the timer starts
// the work once, a second later, on the GUI thread.
class UpdaterWindow final : public QWidget, private StepView {
    Q_OBJECT
public:
    UpdaterWindow(Options options, Environment environment, QWidget* parent = nullptr);

    const Options& options() const { return options_; }

    QProgressBar* progressBar() const { return progressBar1_; }
    QLabel* statusLabel() const { return label1_; }
    QLabel* detailsLabel() const { return label2_; }
    QPushButton* cancelButton() const { return button1_; }
    QTimer* timer() const { return timer1_; }

public Q_SLOTS:
    // The whole work; runs once.
    void work();

Q_SIGNALS:
    // The program should end (after the work with --finaliza=1, or "Cancelar").
    void endRequested();
    // The work is over; `error` is empty on success.
    void finished(const QString& error);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showStep(int position, const QString& status) override;

    Options options_;
    Environment environment_;
    QProgressBar* progressBar1_;
    QLabel* label1_;
    QLabel* label2_;
    QPushButton* button1_;
    QTimer* timer1_;
    bool started_ = false;
};

// Program start: reads the options from the arguments (without the program's
// name). Without an address or a folder it shows the "Parâmetros Incorretos"
// box and gives no window.
std::unique_ptr<UpdaterWindow> createUpdater(const QStringList& arguments,
                                             const Environment& environment = {});

}  // namespace qlk::updater
