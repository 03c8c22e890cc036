#include "shell/FrmPrincipal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/FillHandlers.h"
#include "engine/LabelDataSet.h"
#include "engine/PrintPipeline.h"
#include "engine/ProgramEnd.h"
#include "engine/ProgramState.h"
#include "engine/Settings.h"
#include "engine/Urls.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ShellOpen.h"
#include "shell/AboutBox.h"
#include "shell/ControlHints.h"
#include "shell/DefaultErrorBox.h"
#include "shell/FileChooserColumns.h"
#include "shell/FrmEnviarImagemAssinatura.h"
#include "shell/ProgramVersion.h"
#include "shell/SearchPageWindow.h"
#include "shell/SettingsPagesCredentials.h"
#include "shell/SettingsPagesLoad.h"
#include "shell/SettingsPagesPrinting.h"
#include "shell/SettingsPagesTravik.h"
#include "shell/TestPrintGroup.h"
#include "shell/UpdateCheck.h"
#include "shell/WindowMinimise.h"

namespace qlk::shell {
namespace {

// A function key acts whatever modifier keys are held; the menu shows the
// bare key, the first of the list.
QList<QKeySequence> teclaComQualquerModificador(Qt::Key tecla) {
    const Qt::KeyboardModifier modificadores[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                                  Qt::AltModifier, Qt::MetaModifier};
    QList<QKeySequence> sequencias;
    for (int combinacao = 0; combinacao < 16; ++combinacao) {
        Qt::KeyboardModifiers mods;
        for (int bit = 0; bit < 4; ++bit) {
            if ((combinacao & (1 << bit)) != 0) {
                mods |= modificadores[bit];
            }
        }
        sequencias.append(QKeySequence(QKeyCombination(mods, tecla)));
    }
    return sequencias;
}

QAction* item(QMenu* menu, const char* nome, const QString& legenda, const QString& dica = {}) {
    QAction* acao = menu->addAction(legenda);
    acao->setObjectName(QString::fromLatin1(nome));
    if (!dica.isEmpty()) {
        defineDica(acao, dica);
    }
    return acao;
}

QLabel* painel(QWidget* pai, const char* nome, int largura, Qt::Alignment alinhamento) {
    auto* rotulo = new QLabel(pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setFrameShape(QFrame::Panel);
    rotulo->setFrameShadow(QFrame::Sunken);
    rotulo->setMinimumWidth(largura);
    rotulo->setAlignment(alinhamento | Qt::AlignVCenter);
    return rotulo;
}

// The hint panel's lines, and the smallest font a long hint takes to fit
// them (points).
constexpr int kLinhasDica = 2;
constexpr int kMenorFonteDica = 7;

QFont fonteDica(QFont fonte, int pontos) {
    fonte.setPointSize(pontos);
    return fonte;
}

QIcon iconePrograma() {
    return QIcon(QStringLiteral(":/qlk.svg"));
}

std::function<bool()>& bandejaDisponivel() {
    static std::function<bool()> disponivel;
    return disponivel;
}

bool haBandeja() {
    const std::function<bool()>& disponivel = bandejaDisponivel();
    return disponivel ? disponivel() : QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace

void FrmPrincipal::setBandejaDisponivel(std::function<bool()> disponivel) {
    bandejaDisponivel() = std::move(disponivel);
}

FrmPrincipal::FrmPrincipal(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      pipeline_(std::make_unique<engine::PrintPipeline>([this] { return contextoDaImpressao(); })) {
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowTitle(QStringLiteral("QLK - Quelkor - Morvane Informática"));
    setFixedSize(846, 630);
    // The program's own icon in the title bar and the task bar, also for its
    // other windows (previews, boxes).
    QApplication::setWindowIcon(iconePrograma());
    setWindowIcon(iconePrograma());
    // The pages hold many controls in a fixed frame: a compact font keeps
    // every caption whole.
    QFont fonte = font();
    fonte.setPointSize(9);
    setFont(fonte);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    TabBuscarImprimir = criaPaginaBusca(*this, Tabs);
    TabconfiguracoesImpressao = new SettingsPagesPrinting(configuracao_, Tabs);
    TabCredenciais = new SettingsPagesCredentials(Tabs);
    TabTravik = new SettingsPagesTravik(Tabs);
    Tabs->addTab(TabBuscarImprimir, QStringLiteral("Buscar/Imprimir"));
    Tabs->addTab(TabconfiguracoesImpressao, QStringLiteral("Configurações/Impressão"));
    Tabs->addTab(TabCredenciais, QStringLiteral("Configurações - Buscar (Credenciais)"));
    Tabs->addTab(TabTravik, QStringLiteral("Configurações Travik"));
    Tabs->setTabVisible(3, false);
    Tabs->setCurrentIndex(0);

    testes = new TestPrintGroup(acoesDeTeste(), TabconfiguracoesImpressao);
    TabconfiguracoesImpressao->colocaTestes(testes);
    settingsPagesLoad_ =
        new SettingsPagesLoad(*TabconfiguracoesImpressao, *TabCredenciais, *TabTravik, this);
    folderPoll_ = ligaBuscaEPasta(*this);

    auto* centro = new QWidget(this);
    auto* coluna = new QVBoxLayout(centro);
    coluna->setContentsMargins(2, 2, 2, 2);
    coluna->addWidget(Tabs, 1);
    coluna->addWidget(criaBarraInferior());
    setCentralWidget(centro);
    criaMenus();
    criaBandeja();

    Relogio = new QTimer(this);
    Relogio->setObjectName(QStringLiteral("Relogio"));
    Relogio->setInterval(1000);
    connect(Relogio, &QTimer::timeout, this, &FrmPrincipal::RelogioTimer);
    connect(Relogio, &QTimer::timeout, this, &FrmPrincipal::voltaSeABandejaSumiu);
    Relogio->start();
    RelogioTimer();

    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        move(tela->availableGeometry().center() - rect().center());
    }
}

FrmPrincipal::~FrmPrincipal() = default;

engine::PrintContext FrmPrincipal::contextoDaImpressao() const {
    return engine::printContextNow(configuracao_.print, TabconfiguracoesImpressao->opcoes());
}

void FrmPrincipal::criaMenus() {
    QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    MnuArquivoAbrir = item(arquivo, "MnuArquivoAbrir", QStringLiteral("&Abrir Arquivo .qlk"),
                           QStringLiteral("Abrir Um Arquivo .qlk para impressão"));
    MnuArquivoAbrir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MnuArquivoBusca = item(arquivo, "MnuArquivoBusca", QStringLiteral("Busca/Impressão"),
                           QStringLiteral("Buscar Um Objeto Para Impressão"));
    MnuArquivoBusca->setShortcuts(teclaComQualquerModificador(Qt::Key_F2));
    mnuTestarImpressao = arquivo->addMenu(QStringLiteral("Testar Impressão"));
    mnuTestarImpressao->setObjectName(QStringLiteral("mnuTestarImpressao"));
    defineDica(mnuTestarImpressao->menuAction(), QStringLiteral("Testar impressões"));
    preencheMenuTestes(*mnuTestarImpressao, acoesDeTeste());
    arquivo->addSeparator();
    MnuArquivoSair =
        item(arquivo, "MnuArquivoSair", QStringLiteral("Sair"), QStringLiteral("Sair Do sistema"));
    MnuArquivoSair->setShortcuts(teclaComQualquerModificador(Qt::Key_F4));

    QMenu* settingsPagesLoad = menuBar()->addMenu(QStringLiteral("Configurações"));
    defineDica(settingsPagesLoad->menuAction(), QStringLiteral("Configurações Gerais"));
    MnuConfiguracoesImpressao =
        item(settingsPagesLoad, "MnuConfiguracoesImpressao", QStringLiteral("&Impressão"),
             QStringLiteral("Configurar impressoras e impressões"));
    MnuconfiguracoesBusca =
        item(settingsPagesLoad, "MnuconfiguracoesBusca", QStringLiteral("&Busca (Credenciais)"),
             QStringLiteral("Configurar Dados Para Busca"));
    mnuConfiguracoesTravik =
        item(settingsPagesLoad, "mnuConfiguracoesTravik", QStringLiteral("Travik"),
             QStringLiteral("Configurar Dados Para Travik"));
    mnuConfiguracoesTravik->setVisible(false);
    mnuAssDecCont = item(settingsPagesLoad, "mnuAssDecCont",
                         QStringLiteral("Assinatura (Declaração Conteúdo)"));

    QMenu* ajuda = menuBar()->addMenu(QStringLiteral("A&juda"));
    defineDica(ajuda->menuAction(), QStringLiteral("Central de Ajuda"));
    mnuAjudaAjuda = item(ajuda, "mnuAjudaAjuda", QStringLiteral("&Ajuda"),
                         QStringLiteral("Ajuda Do sistema QLK (web)"));
    mnuAjudaAjuda->setShortcuts(teclaComQualquerModificador(Qt::Key_F1));
    mnuAjudaVerificarAtualizacoes =
        item(ajuda, "mnuAjudaVerificarAtualizacoes", QStringLiteral("&Verificar Atualizações"),
             QStringLiteral("Verificar Se Existem Atualizações (WEB)"));
    mnuForcarAtualizacao =
        item(ajuda, "mnuForcarAtualizacao", QStringLiteral("&Forçar Atualização"));
    ajuda->addSeparator();
    MenuItem13 = item(ajuda, "MenuItem13", QStringLiteral("Chat On Line"));
    ajuda->addSeparator();
    mnuAjudaSobre = item(ajuda, "mnuAjudaSobre", QStringLiteral("&Sobre"),
                         QStringLiteral("Dados do aplicativo local"));
    mnuAjudaSobre->setShortcuts(teclaComQualquerModificador(Qt::Key_F11));

    const std::pair<QAction*, void (FrmPrincipal::*)()> comandos[] = {
        {MnuArquivoAbrir, &FrmPrincipal::MnuArquivoAbrirClick},
        {MnuArquivoBusca, &FrmPrincipal::MnuArquivoBuscaClick},
        {MnuArquivoSair, &FrmPrincipal::MnuArquivoSairClick},
        {MnuConfiguracoesImpressao, &FrmPrincipal::MnuConfiguracoesImpressaoClick},
        {MnuconfiguracoesBusca, &FrmPrincipal::MnuconfiguracoesBuscaClick},
        {mnuConfiguracoesTravik, &FrmPrincipal::mnuConfiguracoesTravikClick},
        {mnuAssDecCont, &FrmPrincipal::mnuAssDecContClick},
        {mnuAjudaAjuda, &FrmPrincipal::mnuAjudaAjudaClick},
        {mnuAjudaVerificarAtualizacoes, &FrmPrincipal::mnuAjudaVerificarAtualizacoesClick},
        {mnuForcarAtualizacao, &FrmPrincipal::mnuForcarAtualizacaoClick},
        {MenuItem13, &FrmPrincipal::MenuItem13Click},
        {mnuAjudaSobre, &FrmPrincipal::mnuAjudaSobreClick},
    };
    for (const auto& [acao, metodo] : comandos) {
        const auto comando = metodo;  // a lambda captures variables, not bindings
        // The keys live on the window's menu items, so one press runs one command.
        acao->setShortcutContext(Qt::WindowShortcut);
        connect(acao, &QAction::triggered, this, [this, comando = comando] {
            comErroPadrao([this, comando] { (this->*comando)(); });
        });
    }
}

QWidget* FrmPrincipal::criaBarraInferior() {
    auto* barra = new QWidget(this);
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* pnMm = new QWidget(barra);
    pnMm->setObjectName(QStringLiteral("pnMm"));
    auto* paineis = new QHBoxLayout(pnMm);
    paineis->setContentsMargins(0, 0, 0, 0);
    paineis->setSpacing(2);
    // The hint panel takes the room the other panels leave, and wraps: the
    // longest hints need more than one line (see mostraDica).
    pnHint = painel(pnMm, "pnHint", 290, Qt::AlignLeft);
    pnHint->setWordWrap(true);
    pnHint->setIndent(3);
    pnRelogio = painel(pnMm, "pnRelogio", 150, Qt::AlignHCenter);
    // The version panel grows with its text: the system text is wider than
    // the panel's 110 pixels.
    pnVersao = painel(pnMm, "pnVersao", 110, Qt::AlignHCenter);
    paineis->addWidget(pnHint, 1);
    paineis->addWidget(pnRelogio);
    paineis->addWidget(pnVersao);
    linha->addWidget(pnMm, 1);

    cmdMinimizar = new QPushButton(QStringLiteral("&Minimizar"), barra);
    cmdMinimizar->setObjectName(QStringLiteral("cmdMinimizar"));
    defineDica(cmdMinimizar,
               QStringLiteral("Minimizar A Janela (Aplicação Ficará Oculta No Tray)"));
    cmdSair = new QPushButton(QStringLiteral("&Sair (F4)"), barra);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    defineDica(cmdSair, QStringLiteral("Sair Do Sistema"));
    linha->addWidget(cmdMinimizar);
    linha->addWidget(cmdSair);
    // A fixed height, so that the pages do not move as the hints change.
    const QString linhas = QStringList(kLinhasDica, QStringLiteral("x")).join(QLatin1Char('\n'));
    const int alturaLinhas = QFontMetrics(fonteDica(font(), kMenorFonteDica))
                                 .boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, linhas)
                                 .height();
    pnHint->setFixedHeight(
        std::max(cmdSair->sizeHint().height(), alturaLinhas + 2 * pnHint->frameWidth()));
    connect(cmdMinimizar, &QPushButton::clicked, this, &FrmPrincipal::cmdSair1Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmPrincipal::cmdSairClick);
    return barra;
}

void FrmPrincipal::criaBandeja() {
    mnuTray = new QMenu(this);
    mnuTray->setObjectName(QStringLiteral("mnuTray"));
    mnuTray->addSeparator();
    QAction* voltar = item(mnuTray, "mnuConfigurar", QStringLiteral("&Voltar Ao Normal"));
    QAction* fechar = item(mnuTray, "mnuFechar", QStringLiteral("Fechar"));
    connect(voltar, &QAction::triggered, this, &FrmPrincipal::mnuConfigurarClick);
    connect(fechar, &QAction::triggered, this, &FrmPrincipal::cmdSairClick);

    Minimizador = new QSystemTrayIcon(this);
    Minimizador->setObjectName(QStringLiteral("Minimizador"));
    Minimizador->setToolTip(QStringLiteral("QLK - Quelkor"));
    Minimizador->setIcon(iconePrograma());
    Minimizador->setContextMenu(mnuTray);
}

void FrmPrincipal::MostraAba(int Indice) {
    for (int pagina = 0; pagina < Tabs->count(); ++pagina) {
        Tabs->setTabVisible(pagina, pagina == Indice);
    }
    Tabs->setCurrentIndex(Indice);
}

void FrmPrincipal::MostraHint() {
    mostraDicas_ = true;
}

void FrmPrincipal::imprimir(const QString& arquivo, int tipo, bool encerrar) {
    pipeline_->imprimir(arquivo, tipo, encerrar);
}

void FrmPrincipal::showTravikMenu() {
    mnuConfiguracoesTravik->setVisible(true);
}

void FrmPrincipal::LerConfig() {
    settingsPagesLoad_->LerConfig();
}

void FrmPrincipal::MnuArquivoAbrirClick() {
    QString escolhido;
    if (escolhaArquivo_) {
        escolhido = escolhaArquivo_();
    } else {
        QFileDialog dlgAbrir(this, QStringLiteral("Abrir arquivo QLK"));
        dlgAbrir.setObjectName(QStringLiteral("dlgAbrir"));
        dlgAbrir.setNameFilter(QStringLiteral("Arquivso QLK (*.qlk)"));
        dlgAbrir.setDefaultSuffix(QStringLiteral("qlk"));
        dlgAbrir.setFileMode(QFileDialog::ExistingFile);
        dlgAbrir.selectFile(QStringLiteral("*.qlk"));
        escolhido = chosenPath(dlgAbrir);
    }
    if (!escolhido.isEmpty()) {
        imprimir(escolhido, 0, false);
    }
}

void FrmPrincipal::mnuAssDecContClick() {
    if (formAssinatura_ == nullptr) {
        formAssinatura_ = new FrmEnviarImagemAssinatura(this);
    }
    formAssinatura_->exec();
}

void FrmPrincipal::mnuAjudaAjudaClick() {
    platform::openUrl(QUrl(engine::UrlSite() + QStringLiteral("/ajuda/qlkpdf/ManualQLK.pdf")));
}

QString FrmPrincipal::enderecoChat() {
    QString servidor = engine::UrlChat();
    while (servidor.endsWith(QLatin1Char('/'))) {
        servidor.chop(1);
    }
    const QString script = engine::LeIni(QStringLiteral("URLs"), QStringLiteral("ScriptChat"),
                                         QStringLiteral("suporte"));
    const QByteArray auxiliares = QByteArrayLiteral("nome=&email=&NomeAgencia=").toBase64();
    return servidor + QLatin1Char('/') + script +
           QStringLiteral("/Chat/abreChat.html?SCRIPT_ID=Mg==&Reload=true&dadosAuxiliares=[") +
           QString::fromLatin1(auxiliares) + QLatin1Char(']');
}

void FrmPrincipal::MenuItem13Click() {
    platform::openUrl(QUrl(enderecoChat(), QUrl::TolerantMode));
}

void FrmPrincipal::mnuAjudaVerificarAtualizacoesClick() {
    verificarAtualizacoesPeloMenu();
}

void FrmPrincipal::mnuForcarAtualizacaoClick() {
    forcarAtualizacaoPeloMenu();
}

void FrmPrincipal::mnuAjudaSobreClick() {
    mostraSobre();
}

// The about box and the daily check on close hand over to their own parts of
// the program (About, UpdateCheck) here.

// The test prints of the printing page's buttons and of the file menu print
// through this window, on the printer the page shows now.
TestPrintActions FrmPrincipal::acoesDeTeste() {
    return {[this](const QString& arquivo, int tipo, bool encerrar) {
                imprimir(arquivo, tipo, encerrar);
            },
            [this] { return TabconfiguracoesImpressao->opcoes().impressoraZebra; }};
}

void FrmPrincipal::mostraSobre() {
    shell::mostraSobre(this);
}

void FrmPrincipal::verificacaoDiariaAoFechar() {
    aoFecharJanelaPrincipal(TabconfiguracoesImpressao->lastUpdateDay(),
                            configuracao_.noUpdateCheck);
}

void FrmPrincipal::cmdSair1Click() {
    // Minimised, the window goes behind the tray icon; without a
    // notification area the window manager keeps it minimised in the task
    // bar, where the user finds it again.
    if (haBandeja()) {
        escondeNaBandeja();
    } else {
        showMinimized();
    }
}

void FrmPrincipal::escondeNaBandeja() {
    // Hidden first: a window the window manager has iconified is withdrawn
    // by its unmapping, while a return to the normal state of a mapped
    // window would show it again.
    hide();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    Minimizador->show();
}

void FrmPrincipal::mnuConfigurarClick() {
    show();
    Minimizador->hide();
}

void FrmPrincipal::voltaSeABandejaSumiu() {
    // Hidden behind the tray icon, the window has no way back once the
    // notification area goes (a panel restarted without one): no icon to
    // click, no task-bar entry, and a new start of the program opens a
    // second window beside it. So it comes back as "&Voltar Ao Normal"
    // brings it. Asked only while hidden there, once a second.
    if (Minimizador->isVisible() && isHidden() && !haBandeja()) {
        mnuConfigurarClick();
    }
}

void FrmPrincipal::RelogioTimer() {
    pnRelogio->setText(platform::now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

void FrmPrincipal::mostraDica(const QString& dica) {
    // The whole hint, never a cut one: a long hint takes a smaller font
    // until its lines fit the panel.
    const QRect area = pnHint->contentsRect().adjusted(pnHint->indent(), 0, 0, 0);
    QFont fonte = font();
    for (int pontos = font().pointSize(); pontos >= kMenorFonteDica; --pontos) {
        fonte = fonteDica(font(), pontos);
        const QRect ocupa =
            QFontMetrics(fonte).boundingRect(area, Qt::TextWordWrap | pnHint->alignment(), dica);
        if (ocupa.height() <= area.height() && ocupa.width() <= area.width()) {
            break;
        }
    }
    pnHint->setFont(fonte);
    pnHint->setText(dica);
}

bool FrmPrincipal::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        if (mostraDicas_) {
            mostraDica(static_cast<QStatusTipEvent*>(event)->tip());
        }
        return true;
    }
    return QMainWindow::event(event);
}

void FrmPrincipal::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && haBandeja()) {
        // Minimised is never a lasting state: the window hides behind the
        // tray icon. Queued, because whoever minimised it may still make it
        // visible once the state has changed (showMinimized() does).
        QMetaObject::invokeMethod(this, &FrmPrincipal::escondeNaBandeja, Qt::QueuedConnection);
    }
}

void FrmPrincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Before the window is mapped, so the window manager reads it at once.
    permiteMinimizar(*this);
    pnVersao->setText(QStringLiteral("Versão: ") + VersaoSistema());
}

void FrmPrincipal::closeEvent(QCloseEvent* event) {
    comErroPadrao([] { engine::removeDataSetUnlessHeld(); });
    comErroPadrao([this] { verificacaoDiariaAoFechar(); });
    Minimizador->hide();
    event->accept();
    // Closing the main window ends the program, also when it was hidden
    // behind the tray icon (the tray's "Fechar"), which is no closing of the
    // last visible window.
    engine::requestProgramEnd();
}

}  // namespace qlk::shell
