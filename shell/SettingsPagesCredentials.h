#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qlk::shell {

// The credentials page: the remote-system login the search page uses and the
// two things the remote system is asked to do after a print.
class SettingsPagesCredentials final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPagesCredentials(QWidget* parent = nullptr);

    QLineEdit* txtUsr = nullptr;
    QLineEdit* txtPwd = nullptr;
    QCheckBox* optLiberarAposImpressao = nullptr;
    QCheckBox* chkCriarPostagemAposImpressao = nullptr;
    QPushButton* cmdSalvarBusca = nullptr;
    QPushButton* cmdCancelarBusca = nullptr;
};

}  // namespace qlk::shell
