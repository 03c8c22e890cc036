#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

#include "shell/PrintQueue.h"
#include "shell/RemoteRequests.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace qlk::shell {

// What the search page needs from the rest of the window.
struct SearchPageServices {
    // The credentials page as it is now (user, password, the two options
    // after a print); the page fills in the search field itself.
    std::function<RemoteSearch()> credenciais;
    PrintJobFile imprimir;
};

// The page "Buscar/Imprimir": records are typed or scanned, checked one by
// one against the remote system, collected in the print queue, and the queue
// is fetched as one job file and printed with the chosen print type.
// Everything runs on the GUI thread; the requests block it until they end.
class SearchPage final : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kVerde{0, 255, 0};
    static inline const QColor kVermelho{255, 0, 0};
    // The fetched queue, in the current directory (not the program folder).
    static inline const QString kArquivoFila = QStringLiteral("TempImp.qlk");

    explicit SearchPage(SearchPageServices servicos, QWidget* parent = nullptr);

    // The routines of the page.
    void IncluirRegistro();
    bool VerificaExistencia(const QString& Registro);
    bool SalvaArquivo();
    void ImprimeFila();

    // Change handlers; each stores its setting at once and lets a settings
    // file that cannot be written reach the caller.
    void cmbCampoBuscaChange();
    void chkProcurarMarketplaceChange();
    void cmbARChange();
    void chkImpChange();
    void SpinQtdChange();

    void cmdRemoverDaFilaClick();
    void cmdLimparFilaClick();

    // The settings load's part of this page (section ImpressaoAR): the two
    // lists take their items without their own change handling, the search
    // field's change runs, then the check box, the quantity and the
    // marketplace option take their values, each through its change handling
    // when the value differs. Throws engine::EngineError at a stored number
    // that is no number; the keys after it are not applied.
    void carregaConfiguracao();

    const PrintQueue& fila() const { return fila_; }
    // The status line as the system words it (lines broken by "\r") and its colour.
    const QString& info() const { return info_; }
    QColor corInfo() const { return corInfo_; }

private:
    void criaControles();
    void liga();
    void mostra(const QString& texto, const QColor& cor);
    // "Registro: " + the record field's text + "\r" + the server's message.
    void mostraResposta(const QString& motivo, const QColor& cor);
    // Whether the remote system answered 200; a refusal is shown.
    bool aceito(const RemoteAnswer& resposta);
    void mostraFila();
    void esvazia();
    // The common steps of a change of the search field or of the marketplace option.
    void mudaBusca(const char* chave, const QString& valor, const QString& recusaAntes,
                   const QString& recusaDepois);
    RemoteSearch busca() const;

    QLabel* lblInfo = nullptr;
    QComboBox* cmbCampoBusca = nullptr;
    QLineEdit* txtRegistro = nullptr;
    QCheckBox* chkProcurarMarketplace = nullptr;  // never shown; set from the settings only
    QListWidget* Lista = nullptr;
    QPushButton* CmdImprimirFila = nullptr;
    QPushButton* cmdRemoverDaFila = nullptr;
    QPushButton* cmdLimparFila = nullptr;
    QComboBox* cmbAR = nullptr;
    QCheckBox* chkImp = nullptr;
    QSpinBox* SpinQtd = nullptr;

    SearchPageServices servicos_;
    PrintQueue fila_;
    QString info_;
    QColor corInfo_;
};

}  // namespace qlk::shell
