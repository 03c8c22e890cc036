#include "shell/SettingsPagesPrinting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/MainWindowHints.h"

namespace qlk::shell {
namespace {

QCheckBox* caixa(QWidget* pai, const char* nome, const QString& legenda, const QString& dica) {
    auto* box = new QCheckBox(legenda, pai);
    box->setObjectName(QString::fromLatin1(nome));
    if (!dica.isEmpty()) {
        defineDica(box, dica);
    }
    return box;
}

QComboBox* listaImpressoras(QWidget* pai, const char* nome, const QString& dica) {
    auto* lista = new QComboBox(pai);
    lista->setObjectName(QString::fromLatin1(nome));
    lista->setEditable(false);
    defineDica(lista, dica);
    return lista;
}

const QString kDicaDireta =
    QStringLiteral("Marque Para Imprimir Diretamente Ao Clicar Em LInks QLK");
// The left column's width: the printers, the test prints and the batches.
constexpr int kLarguraEsquerda = 330;

const QString kDicaCancelar = QStringLiteral("Cancelar (Recarregar Dados Gravados Anteriormente)");

}  // namespace

SettingsPagesPrinting::SettingsPagesPrinting(ProgramSettings& configuracao, QWidget* parent)
    : QWidget(parent), configuracao_(configuracao) {
    setObjectName(QStringLiteral("TabconfiguracoesImpressao"));
    ImpPerDir = new QTimer(this);
    ImpPerDir->setObjectName(QStringLiteral("ImpPerDir"));
    ImpPerDir->setInterval(5000);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(criaImpressoras());
    lugarTestes_ = new QWidget(this);
    lugarTestes_->setFixedWidth(kLarguraEsquerda);
    auto* lugar = new QVBoxLayout(lugarTestes_);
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
    grade->addWidget(lst_impzebra, 1, 0, 1, 2);
    grade->addWidget(chk_viszebra, 2, 0, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Impressora Laser"), grupo), 3, 0, 1, 2);
    grade->addWidget(lst_implazer, 4, 0, 1, 2);
    grade->addWidget(chk_vislazer, 5, 0, 1, 2);
    grade->setColumnStretch(0, 1);

    // The PDF folder and its open option come from the settings file and go
    // back to it unchanged; the page never shows them.
    auto* rotuloPdf = new QLabel(QStringLiteral("Salvar Impressões PDF em:"), grupo);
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
    menor.setPointSizeF(menor.pointSizeF() * 0.85);
    explicacao->setFont(menor);
    linhas->addWidget(explicacao);
    auto* linha = new QHBoxLayout;
    chkPaginar = caixa(grupo, "chkPaginar", QStringLiteral("Paginar Impressões em "), QString());
    spnQtde = new QSpinBox(grupo);
    spnQtde->setObjectName(QStringLiteral("spnQtde"));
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
    for (QComboBox* lista : {lst_impzebra, lst_implazer}) {
        const QSignalBlocker quieto(lista);
        lista->clear();
        lista->addItems(impressoras);
        lista->setCurrentIndex(-1);
    }
}

void SettingsPagesPrinting::colocaTestes(QWidget* grupo) {
    grupo->setParent(lugarTestes_);
    lugarTestes_->layout()->addWidget(grupo);
    // Tab follows the screen: the left column top to bottom (the group came
    // last, so Tab would reach its buttons only after Cancel), then the
    // right one; the orientation stands above the label printer.
    QList<QWidget*> ordem{cmbOrientacaoZebra, lst_impzebra, chk_viszebra, lst_implazer,
                          chk_vislazer};
    for (QPushButton* botao : grupo->findChildren<QPushButton*>()) {
        ordem.append(botao);
    }
    ordem.append({chkPaginar, spnQtde});
    for (QCheckBox* box : grupoOpcoes_->findChildren<QCheckBox*>()) {
        ordem.append(box);
    }
    ordem.append({cmdImpDirPer, cmdSalvarImpressao, cmdCancelarImpressao});
    for (qsizetype i = 1; i < ordem.size(); ++i) {
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    }
}

engine::PrintOptions SettingsPagesPrinting::opcoes() const {
    engine::PrintOptions atuais;
    atuais.impressoraZebra = lst_impzebra->currentText();
    atuais.impressoraLaser = lst_implazer->currentText();
    const auto guardada = [](const QComboBox* lista) {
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

void SettingsPagesPrinting::lst_impzebraChange() {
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
    if (lst_implazer->currentText() == engine::kSalvarEmPdf) {
        chk_vislazer->setChecked(true);
        chk_vislazer->setEnabled(false);
        configuracao_.print.directSheet = true;
    } else {
        chk_vislazer->setEnabled(true);
    }
}

void SettingsPagesPrinting::chkNovosModelosClick() {
    engine::PrintSettings& impressao = configuracao_.print;
    impressao.newModels = chkNovosModelos1->isChecked();
    if (impressao.newModels) {
        chkNovosModelos2->setChecked(false);
        impressao.newModels2 = false;
    }
}

void SettingsPagesPrinting::chkNovosModelos2Click() {
    engine::PrintSettings& impressao = configuracao_.print;
    impressao.newModels2 = chkNovosModelos2->isChecked();
    if (impressao.newModels2) {
        chkNovosModelos1->setChecked(false);
        impressao.newModels = false;
    }
}

}  // namespace qlk::shell
