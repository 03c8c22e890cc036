#pragma once

#include <QWidget>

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
