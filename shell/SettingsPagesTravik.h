#pragma once

#include <QWidget>

#include "shell/AutomaticRun.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qlk::shell {

// The Travik page: the login, interval, print type and order of the
// scheduled fetch-and-print, and its activation.
class SettingsPagesTravik final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPagesTravik(QWidget* parent = nullptr);

    // The activation needs a user and a password: ticking it without them
    // says so and clears it again.
    void optConfirmarAtivacaoChange();

    // The page's part of the settings load (section ImpressaoAutomatica); the
    // activation's change handling runs. Throws engine::EngineError at a
    // stored number that is no number; the keys after it are not applied.
    void load();
    // Stores the page, with its password sealed, once the remote system
    // accepts the login, and installs or removes the scheduled task; a
    // refused login is shown and nothing is written (false).
    bool save();

    // The scheduled run's login, order, print type and confirmation as the
    // page shows them now, saved or not; the request's date and model flags
    // are the printing settings'.
    AutomaticRunInput automaticRunInput() const;

Q_SIGNALS:
    // The Save and Cancel buttons.
    void saveRequested();
    void cancelRequested();

private:
    QLineEdit* txtUsrAuto = nullptr;
    QLineEdit* txtPwdAuto = nullptr;
    QSpinBox* txtMinutos = nullptr;
    QComboBox* cmbTipoImpressaoAutomatica = nullptr;
    QComboBox* cmbOrdemImpressaoAutomatica = nullptr;
    QCheckBox* optConfirmarAntesDeImprimir = nullptr;
    QCheckBox* optConfirmarAtivacao = nullptr;
    QLabel* lblconfirmacao = nullptr;
    QPushButton* cmdSalvarTravik = nullptr;
    QPushButton* cmdCancelarTravik = nullptr;
};

// The item texts of the scheduled print types (the index is the fetch's
// output type) and of the sort orders (the index is the order sent).
const QStringList& tiposImpressaoAutomatica();
const QStringList& ordensImpressaoAutomatica();

}  // namespace qlk::shell
