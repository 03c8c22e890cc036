#pragma once

#include <QWidget>

#include "shell/RemoteRequests.h"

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

    // The settings load runs the page's two parts apart, in the file's order:
    // the login (section ImpressaoAR) comes before the Travik page, the two
    // options after a print (section ImpressaoAutomatica) after it.
    void loadLogin();
    void loadAfterPrintOptions();
    // Stores the login, trimmed, with its password sealed, and the two
    // options, once the remote system accepts the login; a refused login is
    // shown and nothing is written (false).
    bool save();

    // The login and the two options as the page shows them now, saved or not;
    // the search field is the search page's own.
    RemoteSearch remoteLogin() const;

Q_SIGNALS:
    // The Save and Cancel buttons.
    void saveRequested();
    void cancelRequested();

private:
    QLineEdit* txtUsr = nullptr;
    QLineEdit* txtPwd = nullptr;
    QCheckBox* optLiberarAposImpressao = nullptr;
    QCheckBox* chkCriarPostagemAposImpressao = nullptr;
    QPushButton* cmdSalvarBusca = nullptr;
    QPushButton* cmdCancelarBusca = nullptr;
};

}  // namespace qlk::shell
