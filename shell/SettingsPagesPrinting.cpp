/*
 * Builds the printing settings page: printer lists, orientation, direct-print options, label
 * options, paging and the polled folder, plus a holder for a test-print group added later by
 * colocaTestes. load reads the store into the controls and into the shared ProgramSettings. save
 * checks the PDF path and the folders before writing anything, then writes both. opcoes hands the
 * current, possibly unsaved, values to printing. Several handlers update ProgramSettings at once,
 * and a 5-second timer, started by load or save only with an existing polled folder, drives
 * pollTick, which the folder poller can stop and resume.
 */
#include "shell/SettingsPagesPrinting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/Settings.h"
#include "engine/TextHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/ControlHints.h"
#include "shell/FolderPoll.h"
#include "shell/SettingsPagesStore.h"

namespace qlk::shell {
namespace {

// Common maker for the page's check boxes; an empty hint, as passed for chkPaginar, leaves the box
// without one.
QCheckBox* caixa(QWidget* pai, const char* nome, const QString& legenda, const QString& dica) {
    auto* box = new QCheckBox(legenda, pai);
    box->setObjectName(QString::fromLatin1(nome));
    if (!dica.isEmpty()) {
        defineDica(box, dica);
    }
    return box;
}

// The list is not editable, so its current text is one of the names given to preencheImpressoras,
// or empty when nothing is selected.
QComboBox* listaImpressoras(QWidget* pai, const char* nome, const QString& dica) {
    auto* lista = new QComboBox(pai);
    lista->setObjectName(QString::fromLatin1(nome));
    lista->setEditable(false);
    defineDica(lista, dica);
    return lista;
}

// Shared by both direct-print boxes.
const QString kDicaDireta =
    QStringLiteral("Marque Para Imprimir Diretamente Ao Clicar Em LInks QLK");
// The left column's width: the printers, the test prints and the batches.
constexpr int kLarguraEsquerda = 330;

const QString kDicaCancelar = QStringLiteral("Cancelar (Recarregar Dados Gravados Anteriormente)");

using store::flag;
using store::grava;
using store::inteiro;
using store::kImpressao;
using store::kImpressora;
using store::kUltimoArquivo;
using store::le;

// Selects `nome` in a printer list; a name that is no installed printer
// leaves the list without a selection, so its text is empty.
// A stored name that is no installed printer leaves the list without a
// selection; the list still shows that name, greyed, so that the user and
// the print's messages can tell which printer the settings want.
void selecionaImpressora(QComboBox& lista, const QString& nome) {
    // Blocked so the programmatic selection emits no change signals from the list while the load
    // runs.
    const QSignalBlocker quieto(&lista);
    const int posicao = lista.findText(nome, Qt::MatchExactly);
    lista.setCurrentIndex(posicao);
    // Example: stored "Old" with installed "A" and "B": findText gives -1, the list has no
    // selection and shows "Old" as placeholder; an empty stored name sets no placeholder.
    if (posicao < 0 && !nome.isEmpty()) {
        lista.setPlaceholderText(nome);
    }
}

// An empty path is refused before the file system is asked.
bool pastaExiste(const QString& pasta) {
    return !pasta.isEmpty() && platform::isFolder(pasta);
}

}  // namespace

SettingsPagesPrinting::SettingsPagesPrinting(ProgramSettings& configuracao, QWidget* parent)
    : QWidget(parent), configuracao_(configuracao) {
    setObjectName(QStringLiteral("TabconfiguracoesImpressao"));
    // The timer belongs to this page, and its 5000 ms interval sets how often pollTick fires while
    // polling.
    ImpPerDir = new QTimer(this);
    ImpPerDir->setObjectName(QStringLiteral("ImpPerDir"));
    ImpPerDir->setInterval(5000);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(criaImpressoras());
    // Stays empty until colocaTestes puts the test-print group here; the fixed width keeps it
    // aligned with the printer and paging groups.
    lugarTestes_ = new QWidget(this);
    lugarTestes_->setFixedWidth(kLarguraEsquerda);
    auto* lugar = new QVBoxLayout(lugarTestes_);
    // Zero margins let the inserted group line up with the groups above and below it.
    lugar->setContentsMargins(0, 0, 0, 0);
    esquerda->addWidget(lugarTestes_);
    esquerda->addWidget(criaPaginar());
    esquerda->addStretch();

    auto* direita = new QVBoxLayout;
    direita->addWidget(criaOpcoes());
    auto* atualizacao = new QHBoxLayout;
    atualizacao->addWidget(new QLabel(QStringLiteral("Última Atualização:"), this));
    txtDtaUltAtu = new QLabel(this);
    txtDtaUltAtu->setObjectName(QStringLiteral("txtDtaUltAtu"));
    atualizacao->addWidget(txtDtaUltAtu, 1);
    direita->addLayout(atualizacao);
    direita->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    cmdSalvarImpressao = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSalvarImpressao->setObjectName(QStringLiteral("cmdSalvarImpressao"));
    defineDica(cmdSalvarImpressao, QStringLiteral("Salvar Estes Dados Para Uso"));
    cmdCancelarImpressao = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelarImpressao->setObjectName(QStringLiteral("cmdCancelarImpressao"));
    defineDica(cmdCancelarImpressao, kDicaCancelar);
    botoes->addWidget(cmdSalvarImpressao);
    botoes->addWidget(cmdCancelarImpressao);
    direita->addLayout(botoes);

    // The options carry the longest captions: they get the wider column.
    auto* colunas = new QHBoxLayout(this);
    colunas->setContentsMargins(4, 4, 4, 4);
    colunas->addLayout(esquerda, 0);
    colunas->addLayout(direita, 1);

    // Picking a printer acts at once; a programmatic selection (the settings
    // load) does not, as the load runs the handler itself where it must.
    connect(lst_impzebra, &QComboBox::activated, this, &SettingsPagesPrinting::lst_impzebraChange);
    connect(lst_implazer, &QComboBox::activated, this, &SettingsPagesPrinting::lst_implazerChange);
    // Ticking one new model, by hand or by the settings load, clears the other.
    connect(chkNovosModelos1, &QCheckBox::toggled, this,
            &SettingsPagesPrinting::chkNovosModelosClick);
    connect(chkNovosModelos2, &QCheckBox::toggled, this,
            &SettingsPagesPrinting::chkNovosModelos2Click);

    connect(cmdSalvarImpressao, &QPushButton::clicked, this, &SettingsPagesPrinting::saveRequested);
    connect(cmdCancelarImpressao, &QPushButton::clicked, this,
            &SettingsPagesPrinting::cancelRequested);
    // Each timer tick is re-emitted as pollTick, which connectFolderPoll wires to the poller.
    connect(ImpPerDir, &QTimer::timeout, this, &SettingsPagesPrinting::pollTick);
    // clicked fires only on user action, so the load's setChecked on this box does not run
    // chkImpDirPerClick; carregaPastaMonitorada sets the dependent controls itself.
    connect(chkImpDirPer, &QCheckBox::clicked, this, &SettingsPagesPrinting::chkImpDirPerClick);
    connect(cmdImpDirPer, &QPushButton::clicked, this, &SettingsPagesPrinting::cmdImpDirPerClick);
    // Lets a left click on the folder label open the chooser; see eventFilter.
    txtImpDirPer->installEventFilter(this);
}

QWidget* SettingsPagesPrinting::criaImpressoras() {
    auto* grupo = new QGroupBox(QStringLiteral("Impressoras:"), this);
    grupo->setFixedWidth(kLarguraEsquerda);
    auto* grade = new QGridLayout(grupo);
    lst_impzebra = listaImpressoras(
        grupo, "lst_impzebra",
        QStringLiteral("Escolha Na Lista, A Impressora De Etiquetas (ZEBRA/Olivetti)"));
    chk_viszebra = caixa(grupo, "chk_viszebra",
                         QStringLiteral("Imprimir diretamente sem Visualizar"), kDicaDireta);
    cmbOrientacaoZebra = new QComboBox(grupo);
    cmbOrientacaoZebra->setObjectName(QStringLiteral("cmbOrientacaoZebra"));
    // The index is what save stores and load reads back: 0 is Retrato, 1 is Paisagem.
    cmbOrientacaoZebra->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    defineDica(cmbOrientacaoZebra,
               QStringLiteral("Retrato Ou Paisagem (Posição da folha de impressão)"));
    lst_implazer =
        listaImpressoras(grupo, "lst_implazer",
                         QStringLiteral("Escolha Na Lista  A Impressora Para Impressão a Laser"));
    chk_vislazer = caixa(grupo, "chk_vislazer",
                         QStringLiteral("Imprimir diretamente sem Visualizar"), kDicaDireta);

    grade->setVerticalSpacing(3);
    grade->addWidget(new QLabel(QStringLiteral("Impressora Zebra"), grupo), 0, 0);
    grade->addWidget(cmbOrientacaoZebra, 0, 1);
    // The printer lists and their boxes span both grid columns, and column 0 takes the spare
    // width.
    grade->addWidget(lst_impzebra, 1, 0, 1, 2);
    grade->addWidget(chk_viszebra, 2, 0, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Impressora Laser"), grupo), 3, 0, 1, 2);
    grade->addWidget(lst_implazer, 4, 0, 1, 2);
    grade->addWidget(chk_vislazer, 5, 0, 1, 2);
    grade->setColumnStretch(0, 1);

    // The PDF folder and its open option come from the settings file and go
    // back to it unchanged; the page never shows them.
    auto* rotuloPdf = new QLabel(QStringLiteral("Salvar Impressões PDF em:"), grupo);
    // opcoes and save still read these hidden controls, and save refuses a PDF printer choice
    // while txtCaminhoPDF is empty.
    rotuloPdf->setVisible(false);
    txtCaminhoPDF = new QLabel(grupo);
    txtCaminhoPDF->setObjectName(QStringLiteral("txtCaminhoPDF"));
    defineDica(txtCaminhoPDF,
               QStringLiteral("Caminho Onde Serão Gerados Os PDFs Automáticamaente"));
    txtCaminhoPDF->setVisible(false);
    chkOpenPDF = caixa(grupo, "chkOpenPDF", QStringLiteral("Abrir arquivo após criado"),
                       QStringLiteral("Abrir Ou Não Os Arquivos Após Gerados"));
    chkOpenPDF->setVisible(false);
    return grupo;
}

QWidget* SettingsPagesPrinting::criaOpcoes() {
    auto* grupo = new QGroupBox(QStringLiteral("Opções:"), this);
    // Kept so colocaTestes can collect its check boxes for the tab order.
    grupoOpcoes_ = grupo;
    auto* linhas = new QVBoxLayout(grupo);
    linhas->setSpacing(1);
    const QString dicaModelos =
        QStringLiteral("Usar Os Novos Modelos Correios (Ocupa Mais Memória)");
    const QString podeAbrir =
        QStringLiteral("Não Imprimir A Mensagem \"Pode Ser Aberto Pelos Correios\"");
    const QString codigoBarras =
        QStringLiteral("Imprimir Código De barras (Nota Fiscal) Na Declaração de Conteúdo");
    chkNaoVerificarAtualizacoes =
        caixa(grupo, "chkNaoVerificarAtualizacoes", QStringLiteral("Não Atualizar Automaticamente"),
              QStringLiteral("Não Verifica Nem Atualiza O QLK Automáticamente,  Mesmo Que Hja "
                             "Versão Mais Nova Disponvível."));
    chkData = caixa(grupo, "chkData", QStringLiteral("Imprimir Data (Etiqueta e AR)"),
                    QStringLiteral("Imprimir Ou não a data Nas Etiquetas e/ou ARs"));
    chkPeso = caixa(grupo, "chkPeso", QStringLiteral("Imprimir Peso"),
                    QStringLiteral("Imprimir O peso ou não nas etiquetas"));
    chkNovosModelos1 = caixa(
        grupo, "chkNovosModelos1",
        QStringLiteral("Novo modelo de Etiqueta Correio (Recebedor+Entrega Vizinho)"), dicaModelos);
    chkNovosModelos2 =
        caixa(grupo, "chkNovosModelos2",
              QStringLiteral("Novo modelo de Etiqueta Correio (Recebedor Ou Entrega Vizinho)"),
              dicaModelos);
    chkChancela = caixa(grupo, "chkChancela", QStringLiteral("Correspondência com Chancela"),
                        QStringLiteral("Chancela de cartas"));
    chkDecContInt4Folha =
        caixa(grupo, "chkDecContInt4Folha",
              QStringLiteral("Declaração de Conteúdo Integrada A4 Ao Lado Da Etiqueta"),
              QStringLiteral("Colocar a Declaração de conteúdo ao lado da etiqueta"));
    chkNaoItensDanfe =
        caixa(grupo, "chkNaoItensDanfe", QStringLiteral("Não Imprimir Itens No Brontel"),
              QStringLiteral("Ao Imprimir os Brontel ignorar os itens (Conteúdo)"));
    chkImprimirPostadora = caixa(
        grupo, "chkImprimirPostadora", QStringLiteral("Imprimir Postadora"),
        QStringLiteral("Ao Imprimir Etiquetas Dos Correios, Imprimir O Nome Da Postadora No Lugar "
                       "Da Observação 03 - Apenas nas Etiquetas 10x15 e 4xFolha"));
    chkNaoImprimirPodeAbrir = caixa(grupo, "chkNaoImprimirPodeAbrir", podeAbrir, podeAbrir);
    chkImpressoAntes = caixa(
        grupo, "chkImpressoAntes",
        QStringLiteral("Verificar Se Arquivo Igual Ao Último Arquivo Impresso"),
        QStringLiteral("Verifica se arquivo à ser impresso É Igual Ao Último Arquivo Impresso - "
                       "Para Evitar Duplicidade De Impressões Concorrentes."));
    chkNumerarImpressao =
        caixa(grupo, "chkNumerarImpressao", QStringLiteral("Numerar Impressão (Apenas Zebra)"),
              QStringLiteral("Numera a Impressão, Ajuda Em Grandes Quantidades De Impressões, "
                             "Disponivel Apenas Para Impressões Zebra"));
    chkCodBarDecCont = caixa(grupo, "chkCodBarDecCont", codigoBarras, codigoBarras);
    chkImpDirPer =
        caixa(grupo, "chkImpDirPer", QStringLiteral("Imprimir Periodicamente Tudo Do Diretório:"),
              QStringLiteral("Imprime todos os arquivos .qlk de um determinado diretório"));
    // The boxes are created and added in this order, which is their order top to bottom in the
    // column.
    for (QCheckBox* box : {chkNaoVerificarAtualizacoes, chkData, chkPeso, chkNovosModelos1,
                           chkNovosModelos2, chkChancela, chkDecContInt4Folha, chkNaoItensDanfe,
                           chkImprimirPostadora, chkNaoImprimirPodeAbrir, chkImpressoAntes,
                           chkNumerarImpressao, chkCodBarDecCont, chkImpDirPer}) {
        linhas->addWidget(box);
    }

    auto* pasta = new QHBoxLayout;
    txtImpDirPer = new QLabel(grupo);
    txtImpDirPer->setObjectName(QStringLiteral("txtImpDirPer"));
    txtImpDirPer->setFrameShape(QFrame::StyledPanel);
    txtImpDirPer->setFrameShadow(QFrame::Sunken);
    defineDica(txtImpDirPer, QStringLiteral("Diretório De Onde Imprimir Os Arquivos"));
    cmdImpDirPer = new QPushButton(QStringLiteral("..."), grupo);
    cmdImpDirPer->setObjectName(QStringLiteral("cmdImpDirPer"));
    cmdImpDirPer->setFixedWidth(32);
    defineDica(cmdImpDirPer, QStringLiteral("Escolher Diretório De Onde Imprimir"));
    // Both stay disabled until the option is on, as set by carregaPastaMonitorada,
    // gravaPastaMonitorada or a click on the option.
    txtImpDirPer->setEnabled(false);
    cmdImpDirPer->setEnabled(false);
    pasta->addSpacing(20);
    pasta->addWidget(txtImpDirPer, 1);
    pasta->addWidget(cmdImpDirPer);
    linhas->addLayout(pasta);
    return grupo;
}

QWidget* SettingsPagesPrinting::criaPaginar() {
    auto* grupo = new QGroupBox(QStringLiteral("Paginar Impressões:"), this);
    grupo->setFixedWidth(kLarguraEsquerda);
    auto* linhas = new QVBoxLayout(grupo);
    auto* explicacao = new QLabel(
        QStringLiteral("Dependendo da quantidade de registros/páginas na impressão, pode acontecer "
                       "da fila de impressão do Sistema Operacional Ficar sem memória, Podendo "
                       "causar impressões incompletas entre outros problemas. O QLK Não tem "
                       "controle sobre isso, pois depende da máquina/memória/versão do Sistema "
                       "Operacional.\nO QLK Pode Paginar impressões muito grandes em impressões "
                       "menores. Deseja Ativar essa função?"),
        grupo);
    explicacao->setWordWrap(true);
    QFont menor = explicacao->font();
    // The long explanation is shown at 85% of the normal point size.
    menor.setPointSizeF(menor.pointSizeF() * 0.85);
    explicacao->setFont(menor);
    linhas->addWidget(explicacao);
    auto* linha = new QHBoxLayout;
    chkPaginar = caixa(grupo, "chkPaginar", QStringLiteral("Paginar Impressões em "), QString());
    spnQtde = new QSpinBox(grupo);
    spnQtde->setObjectName(QStringLiteral("spnQtde"));
    // Allows 0 to 4000 records in steps of 100; 200 is the value load and save use when paging is
    // off.
    spnQtde->setRange(0, 4000);
    spnQtde->setSingleStep(100);
    spnQtde->setValue(200);
    linha->addWidget(chkPaginar);
    linha->addWidget(spnQtde);
    linha->addWidget(new QLabel(QStringLiteral("Registros"), grupo));
    linha->addStretch();
    linhas->addLayout(linha);
    return grupo;
}

void SettingsPagesPrinting::preencheImpressoras(const QStringList& impressoras) {
    // Both lists get the same names, so load's fallback to the label list's first item is also a
    // valid laser printer; signals stay blocked and nothing is selected until load chooses.
    for (QComboBox* lista : {lst_impzebra, lst_implazer}) {
        const QSignalBlocker quieto(lista);
        lista->clear();
        lista->addItems(impressoras);
        lista->setCurrentIndex(-1);
    }
}

void SettingsPagesPrinting::colocaTestes(QWidget* grupo) {
    grupo->setParent(lugarTestes_);
    // The group moves into the holder's layout and is owned by the holder from here on.
    lugarTestes_->layout()->addWidget(grupo);
    // Tab follows the screen: the left column top to bottom (the group came
    // last, so Tab would reach its buttons only after Cancel), then the
    // right one; the orientation stands above the label printer.
    QList<QWidget*> ordem{cmbOrientacaoZebra, lst_impzebra, chk_viszebra, lst_implazer,
                          chk_vislazer};
    // The group's buttons follow the laser printer's box in the chain, matching their place in the
    // left column.
    for (QPushButton* botao : grupo->findChildren<QPushButton*>()) {
        ordem.append(botao);
    }
    ordem.append({chkPaginar, spnQtde});
    for (QCheckBox* box : grupoOpcoes_->findChildren<QCheckBox*>()) {
        ordem.append(box);
    }
    ordem.append({cmdImpDirPer, cmdSalvarImpressao, cmdCancelarImpressao});
    // Each neighbouring pair is linked, so n widgets take n-1 calls, starting from the orientation
    // list.
    for (qsizetype i = 1; i < ordem.size(); ++i) {
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    }
}

// Reads the controls as they are now, saved or not.
engine::PrintOptions SettingsPagesPrinting::opcoes() const {
    engine::PrintOptions atuais;
    atuais.impressoraZebra = lst_impzebra->currentText();
    atuais.impressoraLaser = lst_implazer->currentText();
    const auto guardada = [](const QComboBox* lista) {
        // With no selection, the placeholder holds the stored name that matched no installed
        // printer; with a selection the result is empty. Example: a stored, uninstalled "Old"
        // gives impressoraZebra "" and impressoraZebraGuardada "Old".
        return lista->currentIndex() < 0 ? lista->placeholderText() : QString();
    };
    atuais.impressoraZebraGuardada = guardada(lst_impzebra);
    atuais.impressoraLaserGuardada = guardada(lst_implazer);
    atuais.orientacaoZebra = cmbOrientacaoZebra->currentIndex();
    atuais.caminhoPdf = txtCaminhoPDF->text();
    atuais.abrirPdf = chkOpenPDF->isChecked();
    atuais.impressoAntes = chkImpressoAntes->isChecked();
    atuais.naoItensDanfe = chkNaoItensDanfe->isChecked();
    atuais.numerarImpressao = chkNumerarImpressao->isChecked();
    atuais.codBarDecCont = chkCodBarDecCont->isChecked();
    atuais.imprimirPostadora = chkImprimirPostadora->isChecked();
    atuais.naoImprimirPodeAbrir = chkNaoImprimirPodeAbrir->isChecked();
    atuais.paginar = chkPaginar->isChecked();
    atuais.quantidade = spnQtde->value();
    return atuais;
}

bool SettingsPagesPrinting::printDate() const {
    // The date box as shown, saved or not; entradaAutomatica reads it for the automatic run.
    return chkData->isChecked();
}

void SettingsPagesPrinting::loadLastUpdateDay() {
    // The stored day is only displayed here; save never writes it back.
    txtDtaUltAtu->setText(le(QStringLiteral("Atualizacoes"), "DtaUltAtu"));
}

QString SettingsPagesPrinting::lastUpdateDay() const {
    // The day as displayed by the last loadLastUpdateDay.
    return txtDtaUltAtu->text();
}

void SettingsPagesPrinting::load() {
    // With no stored name, both lists fall back to the label list's first printer; an empty list
    // gives an empty name and no selection.
    const QString primeira = lst_impzebra->count() > 0 ? lst_impzebra->itemText(0) : QString();
    selecionaImpressora(*lst_impzebra, le(kImpressora, "PrtZebra", primeira));
    selecionaImpressora(*lst_implazer, le(kImpressora, "PrtLaser", primeira));
    // Read as a number with default 0 (Retrato).
    cmbOrientacaoZebra->setCurrentIndex(inteiro(kImpressora, "OrientacaoZebra", "0"));
    // activated does not fire for the programmatic selection above, so the laser PDF rule is
    // applied here by hand.
    lst_implazerChange();

    // In this branch the label box is locked when the PDF entry is selected, and directLabel
    // follows the stored flag in both branches.
    if (flag(kImpressora, "ImpZebra", "0")) {
        chk_viszebra->setChecked(true);
        if (lst_impzebra->currentText() == engine::kSalvarEmPdf) {
            chk_viszebra->setEnabled(false);
        }
        configuracao_.print.directLabel = true;
    } else {
        chk_viszebra->setChecked(false);
        configuracao_.print.directLabel = false;
    }
    // The laser flag goes straight into ProgramSettings and is then mirrored in the box.
    configuracao_.print.directSheet = flag(kImpressora, "ImpLaser", "0");
    chk_vislazer->setChecked(configuracao_.print.directSheet);

    // Paging defaults to on; with paging off any stored quantity is ignored and the box shows 200.
    if (flag(kImpressora, "chkPaginar", "1")) {
        chkPaginar->setChecked(true);
        spnQtde->setValue(inteiro(kImpressora, "spnQtde", "200"));
    } else {
        chkPaginar->setChecked(false);
        spnQtde->setValue(200);
    }

    configuracao_.print.printDate = flag(kImpressao, "ImprimeData", "0");
    chkData->setChecked(configuracao_.print.printDate);
    configuracao_.print.declaration4PerSheet = flag(kImpressao, "chkDecContInt4Folha", "0");
    chkDecContInt4Folha->setChecked(configuracao_.print.declaration4PerSheet);
    configuracao_.noUpdateCheck = flag(kImpressao, "chkNaoVerificarAtualizacoes", "0");
    chkNaoVerificarAtualizacoes->setChecked(configuracao_.noUpdateCheck);

    const bool monitora = flag(kImpressao, "chkImpDirPer", "0");
    // The folder is read only when the option is stored on; otherwise the empty path makes
    // carregaPastaMonitorada switch the option off.
    carregaPastaMonitorada(monitora, monitora ? le(kImpressao, "txtImpDirPer") : QString());

    configuracao_.print.printWeight = flag(kImpressao, "ImprimePeso", "0");
    chkPeso->setChecked(configuracao_.print.printWeight);

    // Setting a box runs its handler, which keeps the two models exclusive:
    // with both stored on, the second one wins.
    chkNovosModelos1->setChecked(flag(kImpressao, "NovosModelos", "1"));
    configuracao_.print.newModels = chkNovosModelos1->isChecked();
    chkNovosModelos2->setChecked(flag(kImpressao, "NovosModelos2", "0"));
    configuracao_.print.newModels2 = chkNovosModelos2->isChecked();
    // Taken again from the box after the second box's handler may have unticked it; for example,
    // both stored as 1 ends with newModels false and newModels2 true.
    configuracao_.print.newModels = chkNovosModelos1->isChecked();

    // Chancela and OpenPDF default to on, and the boxes below default to off.
    chkChancela->setChecked(flag(kImpressao, "Chancela", "1"));
    chkOpenPDF->setChecked(flag(kImpressao, "OpenPDF", "1"));
    chkNaoItensDanfe->setChecked(flag(kImpressao, "chkNaoItensDanfe", "0"));
    chkCodBarDecCont->setChecked(flag(kImpressao, "chkCodBarDecCont", "0"));
    chkNaoImprimirPodeAbrir->setChecked(flag(kImpressao, "chkNaoImprimirPodeAbrir", "0"));
    // This one setting lives in the kUltimoArquivo section, not kImpressao.
    chkImpressoAntes->setChecked(flag(kUltimoArquivo, "chkImpressoAntes", "0"));
    chkNumerarImpressao->setChecked(flag(kImpressao, "chkNumerarImpressao", "0"));
    chkImprimirPostadora->setChecked(flag(kImpressao, "chkImprimirPostadora", "0"));
    // Control characters are trimmed from the stored PDF path before it is shown.
    txtCaminhoPDF->setText(engine::trimControls(le(kImpressao, "CaminhoPDF")));
}

// Example: the option is stored on but the folder no longer exists, so liga is false. The box is
// unticked, the label emptied, both controls disabled and the timer stopped, and the load's
// closing Save then writes the option off.
void SettingsPagesPrinting::carregaPastaMonitorada(bool ativa, const QString& pasta) {
    const bool liga = ativa && pastaExiste(pasta);
    chkImpDirPer->setChecked(liga);
    txtImpDirPer->setText(liga ? pasta : QString());
    txtImpDirPer->setEnabled(liga);
    cmdImpDirPer->setEnabled(liga);
    if (liga) {
        ImpPerDir->start();
    } else {
        ImpPerDir->stop();
    }
}

bool SettingsPagesPrinting::save() {
    // Both sides export into the PDF folder, so either side's PDF choice needs one.
    const bool pdf = lst_implazer->currentText() == engine::kSalvarEmPdf ||
                     lst_impzebra->currentText() == engine::kSalvarEmPdf;
    // A path that is empty after trimming control characters counts as missing, and nothing is
    // written.
    if (pdf && engine::trimControls(txtCaminhoPDF->text()).isEmpty()) {
        platform::showError(
            QStringLiteral("Para Salvar As Impressões Em PDF, É Necessário "
                           "Informar O Local Onde Os Arquivos Serão Salvos"));
        return false;
    }
    // The folders are checked before anything is written: a Save that stops
    // at one of them leaves the whole file as it was.
    for (const auto& [chave, valor] :
         {std::pair{"txtImpDirPer", chkImpDirPer->isChecked() ? txtImpDirPer->text() : QString()},
          std::pair{"CaminhoPDF", engine::trimControls(txtCaminhoPDF->text())}}) {
        const platform::Result<> aceito = engine::recusaDeValor(QLatin1String(chave), valor);
        if (!aceito) {
            platform::showError(aceito.error());
            return false;
        }
    }
    grava(kImpressora, "PrtZebra", lst_impzebra->currentText());
    grava(kImpressora, "PrtLaser", lst_implazer->currentText());
    grava(kImpressora, "OrientacaoZebra", QString::number(cmbOrientacaoZebra->currentIndex()));
    // The direct flags are copied from the boxes into ProgramSettings before they are written.
    configuracao_.print.directLabel = chk_viszebra->isChecked();
    configuracao_.print.directSheet = chk_vislazer->isChecked();
    grava(kImpressora, "ImpZebra", configuracao_.print.directLabel);
    grava(kImpressora, "ImpLaser", configuracao_.print.directSheet);
    // With paging off the quantity written is 200, whatever the spin box shows, matching what load
    // shows in that case.
    if (chkPaginar->isChecked()) {
        grava(kImpressora, "chkPaginar", true);
        grava(kImpressora, "spnQtde", QString::number(spnQtde->value()));
    } else {
        grava(kImpressora, "chkPaginar", false);
        grava(kImpressora, "spnQtde", QStringLiteral("200"));
    }

    configuracao_.print.printDate = chkData->isChecked();
    configuracao_.print.declaration4PerSheet = chkDecContInt4Folha->isChecked();
    configuracao_.noUpdateCheck = chkNaoVerificarAtualizacoes->isChecked();
    grava(kImpressao, "ImprimeData", configuracao_.print.printDate);
    grava(kImpressao, "chkDecContInt4Folha", configuracao_.print.declaration4PerSheet);
    grava(kImpressao, "chkNaoVerificarAtualizacoes", configuracao_.noUpdateCheck);

    // An invalid folder here shows its own error and writes the option off, but the Save goes on
    // and still returns true.
    gravaPastaMonitorada();

    configuracao_.print.printWeight = chkPeso->isChecked();
    // The model flags come from the boxes, which their toggled handlers keep exclusive.
    configuracao_.print.newModels = chkNovosModelos1->isChecked();
    configuracao_.print.newModels2 = chkNovosModelos2->isChecked();
    grava(kImpressao, "ImprimePeso", configuracao_.print.printWeight);
    grava(kImpressao, "NovosModelos", configuracao_.print.newModels);
    grava(kImpressao, "NovosModelos2", configuracao_.print.newModels2);
    grava(kImpressao, "Chancela", chkChancela->isChecked());
    grava(kImpressao, "chkNaoItensDanfe", chkNaoItensDanfe->isChecked());
    grava(kImpressao, "chkCodBarDecCont", chkCodBarDecCont->isChecked());
    grava(kImpressao, "chkNaoImprimirPodeAbrir", chkNaoImprimirPodeAbrir->isChecked());
    grava(kUltimoArquivo, "chkImpressoAntes", chkImpressoAntes->isChecked());
    grava(kImpressao, "chkNumerarImpressao", chkNumerarImpressao->isChecked());
    grava(kImpressao, "chkImprimirPostadora", chkImprimirPostadora->isChecked());
    grava(kImpressao, "OpenPDF", chkOpenPDF->isChecked());
    grava(kImpressao, "CaminhoPDF", engine::trimControls(txtCaminhoPDF->text()));
    return true;
}

void SettingsPagesPrinting::gravaPastaMonitorada() {
    // Both controls are disabled first and enabled again only on the existing-folder path.
    txtImpDirPer->setEnabled(false);
    cmdImpDirPer->setEnabled(false);
    // With the option off, the label is cleared, both keys are written off and empty, and polling
    // stops.
    if (!chkImpDirPer->isChecked()) {
        txtImpDirPer->clear();
        grava(kImpressao, "chkImpDirPer", false);
        grava(kImpressao, "txtImpDirPer", QString());
        ImpPerDir->stop();
        return;
    }
    const QString pasta = txtImpDirPer->text();
    // An existing folder is written, polling starts again, and its controls are enabled.
    if (pastaExiste(pasta)) {
        grava(kImpressao, "chkImpDirPer", true);
        grava(kImpressao, "txtImpDirPer", pasta);
        ImpPerDir->start();
        txtImpDirPer->setEnabled(true);
        cmdImpDirPer->setEnabled(true);
        return;
    }
    // A ticked option whose folder is empty or missing is reported, then switched off both in the
    // file and on the page.
    platform::showError(
        QStringLiteral("O Diretório ") + pasta +
        QStringLiteral(" Não é válido. Opção de Impressão Periódica Desabilitada."));
    grava(kImpressao, "chkImpDirPer", false);
    grava(kImpressao, "txtImpDirPer", QString());
    chkImpDirPer->setChecked(false);
    ImpPerDir->stop();
}

void SettingsPagesPrinting::lst_impzebraChange() {
    // Runs only when the user picks an entry. The PDF entry ticks and locks the direct box and
    // sets directLabel; any other entry unlocks the box but keeps its tick.
    if (lst_impzebra->currentText() == engine::kSalvarEmPdf) {
        // A PDF file has no preview to look at first.
        chk_viszebra->setChecked(true);
        chk_viszebra->setEnabled(false);
        configuracao_.print.directLabel = true;
    } else {
        chk_viszebra->setEnabled(true);
    }
}

void SettingsPagesPrinting::lst_implazerChange() {
    // The laser counterpart of lst_impzebraChange, which load also calls to apply the PDF rule to
    // the stored selection.
    if (lst_implazer->currentText() == engine::kSalvarEmPdf) {
        chk_vislazer->setChecked(true);
        chk_vislazer->setEnabled(false);
        configuracao_.print.directSheet = true;
    } else {
        chk_vislazer->setEnabled(true);
    }
}

void SettingsPagesPrinting::chkNovosModelosClick() {
    // Connected to toggled, so it also runs on the load's setChecked. Ticking box 1 unticks box 2,
    // whose handler then sees it unchecked and does nothing more, so the two handlers do not loop.
    engine::PrintSettings& impressao = configuracao_.print;
    impressao.newModels = chkNovosModelos1->isChecked();
    if (impressao.newModels) {
        chkNovosModelos2->setChecked(false);
        impressao.newModels2 = false;
    }
}

void SettingsPagesPrinting::chkNovosModelos2Click() {
    // Mirror of chkNovosModelosClick for the second model.
    engine::PrintSettings& impressao = configuracao_.print;
    impressao.newModels2 = chkNovosModelos2->isChecked();
    if (impressao.newModels2) {
        chkNovosModelos1->setChecked(false);
        impressao.newModels = false;
    }
}

QString SettingsPagesPrinting::polledFolder() const {
    // Empty when the option is off, so the poller gets no folder; otherwise the label's text is
    // used, saved or not.
    return chkImpDirPer->isChecked() ? txtImpDirPer->text() : QString();
}

void SettingsPagesPrinting::stopPolling() {
    // Called by the folder poller through FolderPollSource to hold the ticks while it prints.
    ImpPerDir->stop();
}

void SettingsPagesPrinting::resumePolling() {
    // Restarts the 5-second interval from now.
    ImpPerDir->start();
}

bool SettingsPagesPrinting::eventFilter(QObject* objeto, QEvent* evento) {
    // A left click on the enabled folder label acts like the "..." button, and the event is
    // consumed.
    if (objeto == txtImpDirPer && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton &&
        txtImpDirPer->isEnabled()) {
        cmdImpDirPerClick();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void SettingsPagesPrinting::chkImpDirPerClick() {
    const bool ligado = chkImpDirPer->isChecked();
    // Unticking clears the folder and stops polling at once. Ticking only enables the folder
    // controls; polling starts at the next Save that finds an existing folder.
    if (!ligado) {
        txtImpDirPer->clear();
        ImpPerDir->stop();
    }
    cmdImpDirPer->setEnabled(ligado);
    txtImpDirPer->setEnabled(ligado);
}

void SettingsPagesPrinting::cmdImpDirPerClick() {
    cmdImpDirPer->setEnabled(true);
    // When set, folderChooser_ replaces the system folder dialog; either one starts from the
    // current folder text.
    const auto escolha = folderChooser_ ? folderChooser_ : escolhePastaDoSistema;
    const QString pasta = escolha(cmdImpDirPer->window(), txtImpDirPer->text());
    // A cancelled choice (empty) or a path that is no folder leaves the current folder as it was,
    // with no message.
    if (pasta.isEmpty() || !platform::isFolder(pasta)) {
        return;
    }
    // The folder goes to the settings file at the next Save, as one line.
    const platform::Result<> aceito = engine::recusaDeValor(QStringLiteral("txtImpDirPer"), pasta);
    if (!aceito) {
        platform::showError(aceito.error());
        return;
    }
    // Only the label changes here; polling does not restart before the Save.
    txtImpDirPer->setText(pasta);
}
}  // namespace qlk::shell
