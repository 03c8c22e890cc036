/*
 * Builds the about dialog: a drawn badge, a bold title, a clickable description that opens the
 * contact page, links to the online help and the update check, the version and a close button, all
 * on one grid in a fixed-size window. The month and year in the description come from the program
 * file's last modification. ClickableLabel turns a left-button release into a call of its stored
 * function. mostraSobre reuses a box that is already a direct child of the window, and showEvent
 * centres it on its screen each time it is shown.
 */
#include "shell/AboutBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <exception>
#include <functional>

#include "engine/Urls.h"
#include "platform/Dialogs.h"
#include "platform/ShellOpen.h"
#include "shell/ProgramVersion.h"
#include "shell/UpdateCheck.h"

namespace qlk::shell {
namespace {

// A label that acts on a click of the left button, like a link.
class ClickableLabel final : public QLabel {
public:
    // The callback is moved in and called on each qualifying click; the lambdas given below
    // capture either nothing or the dialog that owns the label.
    ClickableLabel(const QString& texto, std::function<void()> aoClicar, QWidget* parent)
        : QLabel(texto, parent), aoClicar_(std::move(aoClicar)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release counts only inside the label, so pressing and then dragging off before letting
        // go cancels the click, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            aoClicar_();
        }
        // The base handler runs after the callback on every release, so QLabel's own release
        // handling is kept.
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> aoClicar_;
};

void sublinha(QLabel* rotulo) {
    QFont fonte = rotulo->font();
    fonte.setUnderline(true);
    rotulo->setFont(fonte);
}

// Drawn at 80 by 80, the size the image label is fixed to, so its scaled contents are not resized.
QPixmap imagemSobre() {
    QPixmap imagem(80, 80);
    imagem.fill(QColor(0x1f, 0x4e, 0x8c));
    QPainter pintor(&imagem);
    pintor.setPen(Qt::white);
    QFont fonte = pintor.font();
    fonte.setBold(true);
    fonte.setPixelSize(26);
    pintor.setFont(fonte);
    pintor.drawText(imagem.rect(), Qt::AlignCenter, QStringLiteral("QLK"));
    return imagem;
}

}  // namespace

// Seven lines joined by newlines; the empty string between the date and the telephone gives a
// blank line. The month name comes from `locale` in long form, so the same build reads differently
// under another language.
QString textoDescricaoSobre(const QDate& compilacao, const QLocale& locale) {
    const QStringList linhas{
        QStringLiteral("Foi desenvolvido para que se tenha o"),
        QStringLiteral("controle total sobre as impressões especiais de"),
        QStringLiteral("etiquetas e formulários picotados."),
        kNomeEmpresa,
        locale.monthName(compilacao.month(), QLocale::LongFormat) + QStringLiteral(" De ") +
            QString::number(compilacao.year()),
        QString(),
        QStringLiteral("Telefone: ") + kTelefoneEmpresa +
            QStringLiteral(" - Clique Para Mais Formas de Contato"),
    };
    return linhas.join(QLatin1Char('\n'));
}

// Only the host is taken from the setting; any path, port or query it holds is dropped before the
// fixed fragment is added.
QString enderecoContato() {
    // The site's own host over https, whatever scheme the setting names.
    return QStringLiteral("https://") + QUrl(engine::UrlSite()).host() +
           QStringLiteral("/#contact");
}

// Unlike enderecoContato, the setting's whole text, scheme and path included, is kept and the help
// path is appended to it.
QString enderecoAjudaSobre() {
    return engine::UrlSite() + QStringLiteral("/ajuda/qlk");
}

AboutBox::AboutBox(QWidget* parent, const QString& arquivoPrograma) : QDialog(parent) {
    setObjectName(QStringLiteral("frmsobre"));
    setWindowTitle(QStringLiteral("Sobre o QLK:"));
    // Single border, only the system menu: no resizing, no minimise or
    // maximise box, no help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // With a fixed size the layout cannot grow the window, so the fixed label sizes below must fit
    // inside it.
    setFixedSize(493, 264);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setFixedSize(80, 80);
    image1->setScaledContents(true);
    image1->setPixmap(imagemSobre());

    auto* label3 = new QLabel(QStringLiteral("Controle de Impressão Morvane:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    QFont negrito = label3->font();
    negrito.setBold(true);
    label3->setFont(negrito);

    // A program file that cannot be found gives an invalid QDateTime here, and so an invalid date
    // for the description.
    const QDate compilacao = QFileInfo(arquivoPrograma).lastModified().date();
    // The address is rebuilt from the setting at every click, not fixed when the box is made.
    auto* label1 = new ClickableLabel(
        textoDescricaoSobre(compilacao), [] { platform::openUrl(QUrl(enderecoContato())); }, this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFixedSize(360, 134);
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The telephone line is wider than the label in most fonts: it wraps
    // rather than losing its end.
    label1->setWordWrap(true);
    label1->setToolTip(QStringLiteral("Clique Para Mais Telefones De Contato Com A Morvane"));

    auto* label2 = new ClickableLabel(
        QStringLiteral("Ajuda"), [] { platform::openUrl(QUrl(enderecoAjudaSobre())); }, this);
    label2->setObjectName(QStringLiteral("Label2"));
    sublinha(label2);

    // Captures this; the label is a child of the dialog and is destroyed with it.
    lblVerificarAtualizacao_ = new ClickableLabel(
        QStringLiteral("Atualizar Versão"), [this] { verificarAtualizacao(); }, this);
    lblVerificarAtualizacao_->setObjectName(QStringLiteral("lblVerificarAtualizacao"));
    sublinha(lblVerificarAtualizacao_);

    auto* lblVersaoSistema = new QLabel(QStringLiteral("Versão ") + VersaoSistema(), this);
    lblVersaoSistema->setObjectName(QStringLiteral("lblVersaoSistema"));
    lblVersaoSistema->setFixedSize(369, 41);
    lblVersaoSistema->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* bitBtn1 = new QPushButton(QStringLiteral("&Fechar"), this);
    bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Without auto-default the button does not become the dialog's default button when it takes
    // focus.
    bitBtn1->setAutoDefault(false);
    // Esc rejects a QDialog, which closes it just as this button does.
    connect(bitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    // Column 0 holds the image across rows 0 to 2, and columns 1 and 2 hold the title, description
    // and links. Row 3 puts the version under columns 0 and 1 and the close button at the right of
    // column 2.
    auto* grade = new QGridLayout(this);
    grade->addWidget(image1, 0, 0, 3, 1, Qt::AlignTop);
    grade->addWidget(label3, 0, 1);
    grade->addWidget(label1, 1, 1, 1, 2);
    auto* links = new QHBoxLayout;
    links->addWidget(label2);
    links->addSpacing(24);
    links->addWidget(lblVerificarAtualizacao_);
    links->addStretch();
    grade->addLayout(links, 2, 1, 1, 2);
    grade->addWidget(lblVersaoSistema, 3, 0, 1, 2);
    grade->addWidget(bitBtn1, 3, 2, Qt::AlignRight | Qt::AlignVCenter);
}

void AboutBox::showEvent(QShowEvent* event) {
    // Made visible at each showing, since mostraSobre shows the same box again.
    lblVerificarAtualizacao_->setVisible(true);
    QDialog::showEvent(event);
    // Centred on the screen, not on the main window.
    if (const QScreen* tela = screen()) {
        // Moving by the difference of the two centres puts the dialog's centre on the centre of
        // the screen's available area; this runs after the base showEvent.
        move(tela->availableGeometry().center() - rect().center());
    }
}

// Only the no-new-version outcome gets a message from here. An exception derived from
// std::exception becomes an error box with its text, and the dialog stays open.
void AboutBox::verificarAtualizacao() {
    try {
        if (VerificaAtualizacao() == CheckOutcome::NoNewVersion) {
            platform::showInformation(QStringLiteral("A Versão Do Seu Sistema Já Está Atualizada"));
        }
    } catch (const std::exception& e) {
        platform::showError(QStringLiteral("Erro Ao Verificar Atualização: ") +
                            QString::fromUtf8(e.what()));
    }
}

void mostraSobre(QWidget* janela) {
    // Only direct children are searched: the first box made stays a child of the window and is
    // found and shown again at each later use.
    auto* box = janela->findChild<AboutBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (box == nullptr) {
        box = new AboutBox(janela);
    }
    // exec blocks until the box closes; the box is not deleted afterwards.
    box->exec();
}

}  // namespace qlk::shell
