/*
 * Shows the installed signature picture in a fixed-size dialog and lets the user replace it with a
 * chosen JPEG or delete it. Every showing runs FormShow, which makes the img and img/assinaturas
 * folders under the program folder, stores the signature path in CaminhoAssinatura and shows the
 * file when it exists. Sending first decodes the chosen file into the label, so a file that is no
 * picture throws before anything is copied, and only then writes it over the signature file.
 * Deleting asks for confirmation and removes the file; the show and button handlers run inside
 * comErroPadrao.
 */
#include "shell/FrmEnviarImagemAssinatura.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/Errors.h"
#include "platform/Dialogs.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"
#include "shell/ControlHints.h"
#include "shell/DefaultErrorBox.h"
#include "shell/FileChooserColumns.h"

namespace qlk::shell {
namespace {

// The label's fixed size, the same 250 x 40 pixels the memo asks for; every shown picture is
// scaled into it.
constexpr int kLarguraImagem = 250;
constexpr int kAlturaImagem = 40;

// Throws rather than returning false, so FormShow stops before it looks for a picture in a folder
// it could not make.
void criaPasta(const QString& pasta) {
    if (!platform::makeFolder(pasta)) {
        throw engine::EngineError(QStringLiteral("Não Foi Possível Criar A Pasta ") + pasta);
    }
}

// Replaces `destino` with a copy of `origem`, whole or not at all: a copy
// that fails half-way leaves the installed signature as it was.
bool copiaSobre(const QString& origem, const QString& destino) {
    // A source that cannot be opened gives false before anything is written; otherwise its whole
    // content goes to writeFileAtomically in one piece.
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) {
        return false;
    }
    return platform::writeFileAtomically(destino, entrada.readAll()).succeeded();
}

}  // namespace

// Joined without a separator, as FormShow's folders are, so programFolder's text is taken to end
// with one.
QString caminhoAssinatura() {
    return platform::programFolder() + QStringLiteral("img/assinaturas/assinatura.jpg");
}

FrmEnviarImagemAssinatura::FrmEnviarImagemAssinatura(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmEnviarImagemAssinatura"));
    setWindowTitle(QStringLiteral("Enviar Imagem Da Assinatura"));
    // 600 pixels is the memo's fixed 584 plus the 8-pixel margin on each side.
    setFixedSize(600, 400);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setFixedSize(584, 224);
    Memo1->setPlainText(QStringLiteral(
        "O Arquivo precisa ter as dimensões:\n"
        "250 pixels comprimento x 40 pixels altura\n"
        "\n"
        "Ser to tipo:\n"
        "JPG\n"
        "\n"
        "Ter a qualidade (definição):\n"
        "RGB 8bits. Definição maiores podem causar problemas na renderização/impressão da "
        "declaração de conteúdo.\n"
        "\n"
        "Outras dimensões/definições podem afetar a performance do sistema e/ou impressões "
        "distorcidas. Ao enviar o arquivo por esta tela, imediatamente as declarações de conteúdo "
        "serão impressas com esta imagem como assinatura."));

    GroupBox1 = new QGroupBox(QStringLiteral("Imagem Atual:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ImagemAssinatura = new QLabel(GroupBox1);
    ImagemAssinatura->setObjectName(QStringLiteral("ImagemAssinatura"));
    ImagemAssinatura->setFixedSize(kLarguraImagem, kAlturaImagem);
    ImagemAssinatura->setAlignment(Qt::AlignCenter);
    BitBtn1 = new QPushButton(QStringLiteral("&Enviar e Ativar"), GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Limpar e Desativar"), GroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* linhaImagem = new QHBoxLayout(GroupBox1);
    linhaImagem->addWidget(ImagemAssinatura);
    linhaImagem->addStretch();
    linhaImagem->addWidget(BitBtn1);
    linhaImagem->addWidget(BitBtn2);

    cmdSair = new QPushButton(QStringLiteral("&Sair"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    defineDica(cmdSair, QStringLiteral("Sair Do Sistema"));
    auto* linhaSair = new QHBoxLayout;
    linhaSair->addStretch();
    linhaSair->addWidget(cmdSair);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(8, 8, 8, 8);
    coluna->addWidget(Memo1);
    coluna->addWidget(GroupBox1);
    coluna->addStretch();
    coluna->addLayout(linhaSair);

    // Both image buttons run their work inside comErroPadrao, so the EngineError that FormShow and
    // BitBtn1Click may throw is thrown into it and not into Qt's signal delivery.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { comErroPadrao([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { comErroPadrao([this] { BitBtn2Click(); }); });
    connect(cmdSair, &QPushButton::clicked, this, &FrmEnviarImagemAssinatura::cmdSairClick);
}

// The base show runs first, then FormShow on every showing: the main window keeps one instance of
// this dialog, so the picture and CaminhoAssinatura are refreshed each time it opens.
void FrmEnviarImagemAssinatura::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    comErroPadrao([this] { FormShow(); });
}

void FrmEnviarImagemAssinatura::FormShow() {
    CaminhoAssinatura = caminhoAssinatura();
    criaPasta(platform::programFolder() + QStringLiteral("img"));
    criaPasta(platform::programFolder() + QStringLiteral("img/assinaturas"));
    // Cleared first, so a picture deleted since the last showing disappears; with no file the
    // label simply stays empty.
    ImagemAssinatura->clear();
    if (platform::pathExists(CaminhoAssinatura)) {
        mostraImagem(CaminhoAssinatura);
    }
}

void FrmEnviarImagemAssinatura::mostraImagem(const QString& arquivo) {
    // Opened by the name's bytes: the installed signature lives in the
    // program folder, whose name need not be UTF-8.
    QFile entrada;
    // The reader is built on the file either way but only reads when the open succeeded; the error
    // text then comes from the reader or from the failed open.
    const platform::Result<> aberta = platform::openRegularFile(entrada, arquivo);
    QImageReader leitor(&entrada);
    const QImage imagem = aberta ? leitor.read() : QImage();
    if (imagem.isNull()) {
        throw engine::EngineError(
            QStringLiteral("Imagem Inválida: ") + arquivo + QStringLiteral(" (") +
            (aberta ? leitor.errorString() : aberta.error()) + QStringLiteral(")"));
    }
    // Scaled keeping the aspect ratio: a 500 x 100 picture shows at 200 x 40, limited by the
    // height.
    ImagemAssinatura->setPixmap(QPixmap::fromImage(imagem).scaled(
        ImagemAssinatura->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString FrmEnviarImagemAssinatura::escolheImagem() {
    // A function set through setEscolhaImagem replaces the dialog entirely.
    if (escolhaImagem_) {
        return escolhaImagem_();
    }
    QFileDialog DialogoImagem(this);
    DialogoImagem.setObjectName(QStringLiteral("DialogoImagem"));
    DialogoImagem.setNameFilter(QStringLiteral("Arquivos jpg (*.jpg)"));
    DialogoImagem.setDefaultSuffix(QStringLiteral("jpg"));
    DialogoImagem.setFileMode(QFileDialog::ExistingFile);
    DialogoImagem.setViewMode(QFileDialog::Detail);
    // An empty result on cancel, which BitBtn1Click takes as nothing to do.
    return chosenPath(DialogoImagem);
}

void FrmEnviarImagemAssinatura::BitBtn1Click() {
    const QString escolhido = escolheImagem();
    if (escolhido.isEmpty()) {
        return;
    }
    // Cleared before the new picture is shown: when mostraImagem throws, the label stays empty and
    // no copy is made, so the installed file is unchanged.
    ImagemAssinatura->clear();
    mostraImagem(escolhido);
    // Empty when FormShow has not run, since this method is public, so the path is computed here
    // as well.
    if (CaminhoAssinatura.isEmpty()) {
        CaminhoAssinatura = caminhoAssinatura();
    }
    // The chosen file is copied from disk as it is, not re-encoded from the image just shown.
    if (copiaSobre(escolhido, CaminhoAssinatura)) {
        platform::showInformation(
            QStringLiteral("Arquivo Enviado E Impressão Ativada Com Sucesso!"));
    } else {
        platform::showError(QStringLiteral("Problema ao copiar o arquivo para ") +
                            CaminhoAssinatura +
                            QStringLiteral(" e ativar a impressão da assinatura, verifique "
                                           "permissões de usuário."));
    }
}

void FrmEnviarImagemAssinatura::BitBtn2Click() {
    // ask gives the index of the button pressed; anything but 0, the "Sim" button, returns and
    // leaves the file in place.
    const int resposta = platform::dialogs().ask(
        {QStringLiteral("Confirme:"),
         QStringLiteral("O Arquivo De Imagem Será Apagado E O QLK Irá Parar de Colocar Assinatura "
                        "Nas Declarações de Conteúdo. O Arquivo Não Poderá Ser Recuperado "
                        "Posteriormente"),
         platform::MessageBox::Icon::Question,
         {QStringLiteral("Sim"), QStringLiteral("Não")},
         1});
    if (resposta != 0) {
        return;
    }
    // Same fallback as in BitBtn1Click, for a call made before the form was shown.
    if (CaminhoAssinatura.isEmpty()) {
        CaminhoAssinatura = caminhoAssinatura();
    }
    // The file's presence alone turns the printed signature on, so removing it is what stops it.
    platform::removeFile(CaminhoAssinatura);
    ImagemAssinatura->clear();
}

}  // namespace qlk::shell
