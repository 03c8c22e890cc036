/*
 * Builds the search-and-print page. A record read into txtRegistro is checked with the remote
 * system, and only if accepted is it queued in fila_; the queue is then fetched as one job file,
 * which the imprimir service prints. Every control change is written to settings section
 * ImpressaoAR at once, and carregaConfiguracao reads the values back. All handlers run through
 * comErroPadrao, so a thrown error is reported and the page goes on. lblInfo is the status line;
 * mostra feeds it and keeps its text and colour in info_ and corInfo_.
 */
#include "shell/SearchPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/Errors.h"
#include "engine/Numbers.h"
#include "engine/Settings.h"
#include "engine/TextHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/ControlHints.h"
#include "shell/DefaultErrorBox.h"
#include "shell/FormBody.h"

namespace qlk::shell {
namespace {

const QString kSecao = QStringLiteral("ImpressaoAR");

void grava(const char* chave, const QString& valor) {
    engine::GravaIni(kSecao, QLatin1String(chave), valor);
}

QString umOuZero(bool ligado) {
    return ligado ? QStringLiteral("1") : QStringLiteral("0");
}

QString leChave(const char* chave, const char* padrao) {
    return engine::LeIni(kSecao, QLatin1String(chave), QLatin1String(padrao));
}

// Throws EngineError when lerInteiro gives nothing for the stored text; carregaConfiguracao does
// not catch it, so it reaches that method's caller.
int leNumero(const char* chave, const char* padrao) {
    const QString texto = leChave(chave, padrao);
    const std::optional<int> numero = engine::lerInteiro(texto);
    if (!numero) {
        throw engine::EngineError(engine::mensagemInteiroInvalido(texto));
    }
    return *numero;
}

// A stored index outside the list leaves it without a selection.
void selecionaSemAviso(QComboBox& lista, int indice) {
    // Without the blocker, currentIndexChanged would run the page's handler, clearing the queue
    // and rewriting the setting being read; the blocker lifts when it goes out of scope.
    const QSignalBlocker quieto(&lista);
    // With five items, a stored 7 (or a negative value) gives -1.
    lista.setCurrentIndex(indice >= 0 && indice < lista.count() ? indice : -1);
}

QLabel* rotulo(const QString& texto, QWidget* parceiro, QWidget* pai) {
    auto* label = new QLabel(texto, pai);
    // The buddy lets the label's "&" mnemonic move focus to its control.
    label->setBuddy(parceiro);
    return label;
}

QPushButton* botao(const char* nome, const QString& legenda, const QString& dica, QWidget* pai) {
    auto* button = new QPushButton(legenda, pai);
    button->setObjectName(QString::fromLatin1(nome));
    defineDica(button, dica);
    return button;
}

}  // namespace

SearchPage::SearchPage(SearchPageServices servicos, QWidget* parent)
    : QWidget(parent), servicos_(std::move(servicos)) {
    setObjectName(QStringLiteral("TabBuscarImprimir"));
    // The controls must exist before liga connects them and before mostra writes to lblInfo.
    criaControles();
    liga();
    mostra(QStringLiteral("Aguardando Leitura"), kVerde);
}

void SearchPage::criaControles() {
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setAutoFillBackground(true);
    lblInfo->setMinimumHeight(72);
    lblInfo->setFrameShape(QFrame::Panel);
    QFont negrito = lblInfo->font();
    negrito.setBold(true);
    // The status line is bold and four points larger than the label's default font.
    negrito.setPointSize(negrito.pointSize() + 4);
    lblInfo->setFont(negrito);

    cmbCampoBusca = new QComboBox(this);
    cmbCampoBusca->setObjectName(QStringLiteral("cmbCampoBusca"));
    // The item index, not its text, is what is stored as CampoBusca and sent as the search field,
    // so the order of kCamposBusca matters.
    for (const char* campo : kCamposBusca) {
        cmbCampoBusca->addItem(QString::fromUtf8(campo));
    }
    defineDica(cmbCampoBusca, QStringLiteral("Escolher O Campo à Ser buscado no sistema remoto"));

    txtRegistro = new QLineEdit(this);
    txtRegistro->setObjectName(QStringLiteral("txtRegistro"));
    defineDica(txtRegistro, QStringLiteral("O Que Buscar"));

    chkProcurarMarketplace =
        new QCheckBox(QStringLiteral("Procurar Na Integração de MarketPlaces"), this);
    chkProcurarMarketplace->setObjectName(QStringLiteral("chkProcurarMarketplace"));
    defineDica(chkProcurarMarketplace,
               QStringLiteral("Procurar na integração de marketplaces (poderá criar ou não "
                              "postagens de acordo com a configuração)"));
    // Hidden, but its state is still stored, read back and used by mudaBusca's marketplace check.
    chkProcurarMarketplace->setVisible(false);

    Lista = new QListWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    defineDica(Lista, QStringLiteral("Fila De Objetos Para Impressão"));

    CmdImprimirFila = botao("CmdImprimirFila", QStringLiteral("Imprimir Fila"),
                            QStringLiteral("Imprime Todos Os Itens Da Fila"), this);
    cmdRemoverDaFila = botao("cmdRemoverDaFila", QStringLiteral("Remover"),
                             QStringLiteral("Remove O Ítem Selecionado Da Fila"), this);
    cmdLimparFila = botao("cmdLimparFila", QStringLiteral("Limpar Fila"),
                          QStringLiteral("Remove Todos Os Itens Da fila"), this);

    cmbAR = new QComboBox(this);
    cmbAR->setObjectName(QStringLiteral("cmbAR"));
    // The index of this list is what tipoDaFila and quantidadeDaFila are given.
    for (const QueueKind& tipo : kTiposFila) {
        cmbAR->addItem(QString::fromUtf8(tipo.item));
    }
    defineDica(cmbAR, QStringLiteral("Modelo da impressão (atenção!)"));

    chkImp = new QCheckBox(QStringLiteral("Imprimir a cada"), this);
    chkImp->setObjectName(QStringLiteral("chkImp"));
    defineDica(chkImp, QStringLiteral("Quantidade De Registros Para Impressão Automática - "
                                      "Habilita/Desabilita"));

    SpinQtd = new QSpinBox(this);
    SpinQtd->setObjectName(QStringLiteral("SpinQtd"));
    // A stored QtdImpressao outside 1 to 9999 is clamped by QSpinBox when it is set.
    SpinQtd->setRange(1, 9999);
    // Set before liga connects the signals, so this default writes nothing to the settings.
    SpinQtd->setValue(3);
    defineDica(SpinQtd, QStringLiteral("Quantidade de Registros"));

    auto* campos = new QGridLayout;
    campos->addWidget(rotulo(QStringLiteral("Campo Onde &Procurar/Buscar:"), cmbCampoBusca, this),
                      0, 0);
    campos->addWidget(cmbCampoBusca, 0, 1);
    campos->addWidget(rotulo(QStringLiteral("O Quê &Buscar:"), txtRegistro, this), 1, 0);
    campos->addWidget(txtRegistro, 1, 1, 1, 2);
    campos->addWidget(chkProcurarMarketplace, 2, 1);
    campos->setColumnStretch(2, 1);

    auto* botoes = new QVBoxLayout;
    botoes->addWidget(CmdImprimirFila);
    botoes->addWidget(cmdRemoverDaFila);
    botoes->addWidget(cmdLimparFila);
    botoes->addStretch();

    auto* fila = new QHBoxLayout;
    fila->addWidget(Lista, 1);
    fila->addLayout(botoes);

    auto* impressao = new QHBoxLayout;
    impressao->addWidget(rotulo(QStringLiteral("Tipo de Impressão"), cmbAR, this));
    impressao->addWidget(cmbAR, 1);
    impressao->addSpacing(24);
    impressao->addWidget(chkImp);
    impressao->addWidget(SpinQtd);
    impressao->addWidget(new QLabel(QStringLiteral("Registros"), this));

    auto* pagina = new QVBoxLayout(this);
    pagina->addWidget(lblInfo);
    pagina->addLayout(campos);
    pagina->addWidget(rotulo(QStringLiteral("&Fila De Impressão:"), Lista, this));
    pagina->addLayout(fila, 1);
    pagina->addLayout(impressao);
}

void SearchPage::liga() {
    // A change handler that cannot write the settings file reports it like
    // any failure nobody handles, and the page goes on.
    const auto protegido = [this](void (SearchPage::*handler)()) {
        // Turns a member handler into a slot that calls it inside comErroPadrao.
        return [this, handler] { comErroPadrao([this, handler] { (this->*handler)(); }); };
    };
    connect(txtRegistro, &QLineEdit::returnPressed, this, protegido(&SearchPage::IncluirRegistro));
    connect(cmbCampoBusca, &QComboBox::currentIndexChanged, this,
            protegido(&SearchPage::cmbCampoBuscaChange));
    connect(chkProcurarMarketplace, &QCheckBox::toggled, this,
            protegido(&SearchPage::chkProcurarMarketplaceChange));
    connect(cmbAR, &QComboBox::currentIndexChanged, this, protegido(&SearchPage::cmbARChange));
    connect(chkImp, &QCheckBox::toggled, this, protegido(&SearchPage::chkImpChange));
    // valueChanged also fires when the value is set in code (cmbARChange, carregaConfiguracao),
    // but only when it actually changes.
    connect(SpinQtd, &QSpinBox::valueChanged, this, protegido(&SearchPage::SpinQtdChange));
    connect(CmdImprimirFila, &QPushButton::clicked, this, protegido(&SearchPage::ImprimeFila));
    connect(cmdRemoverDaFila, &QPushButton::clicked, this,
            protegido(&SearchPage::cmdRemoverDaFilaClick));
    connect(cmdLimparFila, &QPushButton::clicked, this, protegido(&SearchPage::cmdLimparFilaClick));
}

void SearchPage::mostra(const QString& texto, const QColor& cor) {
    info_ = texto;
    corInfo_ = cor;
    QString linhas = texto;
    // Texts use CR to separate lines (mostraResposta joins with it); QLabel breaks lines only at
    // LF.
    linhas.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lblInfo->setText(linhas);
    QPalette cores = lblInfo->palette();
    cores.setColor(QPalette::Window, cor);
    // The text stays black whatever the background colour.
    cores.setColor(QPalette::WindowText, Qt::black);
    lblInfo->setPalette(cores);
}

void SearchPage::mostraResposta(const QString& motivo, const QColor& cor) {
    // Reads txtRegistro before IncluirRegistro clears it, so the line names the record just read.
    mostra(QStringLiteral("Registro: ") + engine::trimControls(txtRegistro->text()) +
               QLatin1Char('\r') + motivo,
           cor);
}

void SearchPage::mostraFila() {
    Lista->clear();
    // The list is rebuilt in full from fila_, so a row index equals a queue position, which
    // cmdRemoverDaFilaClick relies on.
    Lista->addItems(fila_.registros());
}

void SearchPage::esvazia() {
    fila_.limpa();
    mostraFila();
}

RemoteSearch SearchPage::busca() const {
    // Without a credenciais service the request goes out with empty user and password and both
    // release options off.
    RemoteSearch pedido = servicos_.credenciais ? servicos_.credenciais() : RemoteSearch{};
    pedido.searchField = cmbCampoBusca->currentIndex();
    pedido.searchFieldText = cmbCampoBusca->currentText();
    return pedido;
}

void SearchPage::IncluirRegistro() {
    const QString registro = engine::trimControls(txtRegistro->text());
    // A duplicate is refused before any request and its text is cleared.
    if (fila_.contem(registro)) {
        mostra(QStringLiteral("Registro ") + registro + QStringLiteral(" Já inserido nessa lista"),
               kVermelho);
        txtRegistro->clear();
        return;
    }
    // A record that is refused or gets no answer is not queued; the field is cleared either way.
    if (!VerificaExistencia(registro)) {
        txtRegistro->clear();
        return;
    }
    fila_.inclui(registro);
    mostraFila();
    txtRegistro->clear();
    // With a quantity of 3, the third accepted record prints the whole queue at once.
    if (chkImp->isChecked() && fila_.tamanho() >= SpinQtd->value()) {
        ImprimeFila();
    }
}

bool SearchPage::aceito(const RemoteAnswer& resposta) {
    // A refusal shows the server's reason in red; without an answer the status
    // line keeps what it showed.
    if (resposta.outcome == Outcome::OtherStatus) {
        mostraResposta(resposta.reason, kVermelho);
    }
    return resposta.succeeded();
}

bool SearchPage::VerificaExistencia(const QString& Registro) {
    const RemoteAnswer resposta = checkExistence(busca(), Registro);
    // Success shows the server's reason in green here; aceito then shows OtherStatus in red and
    // leaves the status line unchanged when there was no answer.
    if (resposta.succeeded()) {
        mostraResposta(resposta.reason, kVerde);
    }
    return aceito(resposta);
}

bool SearchPage::SalvaArquivo() {
    // With an empty queue no request is sent.
    if (fila_.vazia()) {
        platform::showError(QStringLiteral("Nenhum Registro Na Fila De Impressão (Fila Vazia)"));
        return false;
    }
    // Written through a temporary file beside it: a cut answer or a full disk
    // never leaves half a job for the print engine.
    const RemoteAnswer resposta =
        fetchQueue(busca(), fila_.registros(), platform::currentDirectory() + kArquivoFila);
    // On a refusal or no answer the queue is kept, so it can be sent again; only success empties
    // it.
    if (!aceito(resposta)) {
        return false;
    }
    esvazia();
    return true;
}

void SearchPage::ImprimeFila() {
    if (!SalvaArquivo()) {
        return;
    }
    // With no selection (-1), or an index tipoDaFila gives nothing for, the file is saved and the
    // queue emptied, but nothing is printed.
    const std::optional<int> tipo = tipoDaFila(cmbAR->currentIndex());
    if (tipo && servicos_.imprimir) {
        servicos_.imprimir(platform::currentDirectory() + kArquivoFila, *tipo, false);
    }
}

void SearchPage::mudaBusca(const char* chave, const QString& valor, const QString& recusaAntes,
                           const QString& recusaDepois) {
    // Any change of the search field or of the marketplace option empties the queue. The setting
    // is written only after that, so a failed write still leaves the queue empty.
    txtRegistro->setEnabled(true);
    mostra(QStringLiteral("Aguardando Leitura..."), kVerde);
    esvazia();
    grava(chave, valor);
    // A field the marketplace search refuses disables txtRegistro until another field or option is
    // chosen.
    if (chkProcurarMarketplace->isChecked() &&
        campoRecusadoNoMarketplace(cmbCampoBusca->currentIndex())) {
        mostra(recusaAntes + cmbCampoBusca->currentText() + recusaDepois, kVermelho);
        txtRegistro->setEnabled(false);
    }
}

void SearchPage::cmbCampoBuscaChange() {
    mudaBusca("CampoBusca", QString::number(cmbCampoBusca->currentIndex()),
              QStringLiteral("Você Não Pode Procurar No Campo "),
              QStringLiteral(" Na Integração MarketPlace"));
}

void SearchPage::chkProcurarMarketplaceChange() {
    mudaBusca("chkProcurarMarketplace", umOuZero(chkProcurarMarketplace->isChecked()),
              QStringLiteral("Você Não Pode Procurar Pelo Campo "),
              QStringLiteral(" Em MarketPlace"));
}

void SearchPage::cmbARChange() {
    grava("TipoAR", QString::number(cmbAR->currentIndex()));
    // Choosing a print type resets the quantity to that type's own, and through valueChanged also
    // rewrites QtdImpressao.
    SpinQtd->setValue(quantidadeDaFila(cmbAR->currentIndex()));
}

void SearchPage::chkImpChange() {
    grava("ImprimeTres", umOuZero(chkImp->isChecked()));
}

void SearchPage::SpinQtdChange() {
    grava("QtdImpressao", QString::number(SpinQtd->value()));
}

void SearchPage::cmdRemoverDaFilaClick() {
    const int selecionado = Lista->currentRow();
    // A current row alone is not enough; its item must also be selected for anything to be
    // removed.
    if (selecionado >= 0 && Lista->currentItem() != nullptr && Lista->currentItem()->isSelected()) {
        fila_.remove(selecionado);
        mostraFila();
    }
}

void SearchPage::cmdLimparFilaClick() {
    esvazia();
}

void SearchPage::carregaConfiguracao() {
    selecionaSemAviso(*cmbCampoBusca, leNumero("CampoBusca", "0"));
    // Set silently, so cmbARChange does not run; the stored QtdImpressao set below is kept rather
    // than the type's quantity.
    selecionaSemAviso(*cmbAR, leNumero("TipoAR", "0"));
    // Called by hand because the signal was blocked. It empties the queue, writes CampoBusca back
    // (-1 when the stored index was out of range) and applies the marketplace check using the
    // checkbox's state at this point.
    cmbCampoBuscaChange();
    chkImp->setChecked(leChave("ImprimeTres", "0") == QLatin1String("1"));
    SpinQtd->setValue(leNumero("QtdImpressao", "3"));
    // Set last; its toggled signal is not blocked, so a changed state runs
    // chkProcurarMarketplaceChange and applies the check again.
    chkProcurarMarketplace->setChecked(leChave("chkProcurarMarketplace", "0") ==
                                       QLatin1String("1"));
}

}  // namespace qlk::shell
