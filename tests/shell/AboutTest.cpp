/*
 * Drives the About box over the update-check fixture. It checks the box's texts and size, that the
 * description fits its label, that the build month follows the locale, which pages the contact and
 * help labels open, and what the update label says for a current program, a newer archive or a
 * failed check. It also checks that Escape and the close button hide the box, and that mostraSobre
 * reuses one modal box. SetUp makes an empty program file whose modification time gives the build
 * month, stores the site URL, records desktop opens instead of performing them, and sets
 * Portuguese (Brazil) as the default locale. TearDown restores both the hook and the locale.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "engine/Settings.h"
#include "platform/ShellOpen.h"
#include "shell/AboutBox.h"
#include "shell/ProgramVersion.h"
#include "tests/shell/UpdateTestSupport.h"

namespace qlk::shell {
namespace {

// A press and release at (2, 2), sent straight to the widget, run its click handling without a
// real pointer.
void click(QWidget* widget) {
    const QPointF inside(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, inside, widget->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, widget->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

class AboutTest : public test::UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        ASSERT_TRUE(programDir_.isValid());
        programFile = programDir_.filePath("QLK");
        QFile file(programFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The box's description shows the month of this modification time.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 3, 14), QTime(23, 50)),
                                     QFileDevice::FileModificationTime));
        engine::GravaIni("URLs", "UrlSite", "http://www.morvane.test:8080");
        // Returning true reports the open as done, so each URL is only recorded.
        platform::setShellOpenHook([this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
        // The default locale is process-wide, so it is saved here and put back in TearDown for
        // later tests.
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override {
        QLocale::setDefault(previousLocale_);
        platform::setShellOpenHook({});
        UpdateFixture::TearDown();
    }

    template <typename W>
    static W* child(const AboutBox& box, const char* name) {
        // Looks a child widget up by object name; a missing one fails the check under that name.
        W* found = box.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString programFile;
    QStringList opened;

private:
    QTemporaryDir programDir_;
    QLocale previousLocale_;
};

TEST_F(AboutTest, TextsOfTheBox) {
    const AboutBox box(nullptr, programFile);
    EXPECT_EQ(box.windowTitle(), "Sobre o QLK:");
    EXPECT_EQ(box.size(), QSize(493, 264));
    EXPECT_EQ(child<QLabel>(box, "Label3")->text(), "Controle de Impressão Morvane:");
    EXPECT_TRUE(child<QLabel>(box, "Label3")->font().bold());
    const QLabel* label1 = child<QLabel>(box, "Label1");
    EXPECT_EQ(label1->text(),
              "Foi desenvolvido para que se tenha o\n"
              "controle total sobre as impressões especiais de\n"
              "etiquetas e formulários picotados.\n" +
                  kNomeEmpresa +
                  "\n"
                  "março De 2020\n"
                  "\n"
                  "Telefone: " +
                  kTelefoneEmpresa + " - Clique Para Mais Formas de Contato");
    EXPECT_EQ(label1->toolTip(), "Clique Para Mais Telefones De Contato Com A Morvane");
    EXPECT_EQ(child<QLabel>(box, "Label2")->text(), "Ajuda");
    EXPECT_TRUE(child<QLabel>(box, "Label2")->font().underline());
    EXPECT_EQ(child<QLabel>(box, "lblVerificarAtualizacao")->text(), "Atualizar Versão");
    EXPECT_EQ(child<QLabel>(box, "lblVersaoSistema")->text(), "Versão " + VersaoSistema());
    EXPECT_EQ(child<QPushButton>(box, "BitBtn1")->text(), "&Fechar");
}

// The description shows whole: no line runs past the label or below it.
TEST_F(AboutTest, TheDescriptionFitsItsLabel) {
    AboutBox box(nullptr, programFile);
    box.show();
    const QLabel* label1 = child<QLabel>(box, "Label1");
    const QRect area = label1->contentsRect();
    // A 1000-high measuring rectangle lets the text take all the height it needs with the label's
    // own alignment and wrapping. The result must then fit the contents rectangle.
    const QRect needed = label1->fontMetrics().boundingRect(
        QRect(0, 0, area.width(), 1000),
        int(label1->alignment()) | (label1->wordWrap() ? int(Qt::TextWordWrap) : 0),
        label1->text());
    EXPECT_LE(needed.width(), area.width());
    EXPECT_LE(needed.height(), area.height());
    EXPECT_TRUE(box.rect().contains(label1->geometry()));
}

TEST_F(AboutTest, BuildMonthFollowsTheLocale) {
    // The month name comes from the locale passed in, English here, while the joining word stays
    // as written.
    EXPECT_TRUE(textoDescricaoSobre(QDate(2021, 12, 1), QLocale(QLocale::English))
                    .contains("\nDecember De 2021\n"));
    // Without a locale argument the default locale applies, which SetUp sets to Portuguese
    // (Brazil).
    EXPECT_TRUE(textoDescricaoSobre(QDate(2020, 3, 14)).contains("\nmarço De 2020\n"));
}

TEST_F(AboutTest, LinksOpenTheContactAndHelpPages) {
    AboutBox box(nullptr, programFile);
    box.show();
    click(child<QLabel>(box, "Label1"));
    click(child<QLabel>(box, "Label2"));
    // The contact page is fixed, while the help page is the UrlSite stored in SetUp plus a path.
    // Neither click shows a message box.
    EXPECT_EQ(opened, QStringList({"https://www.morvane.test/#contact",
                                   "http://www.morvane.test:8080/ajuda/qlk"}));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(AboutTest, UpdateLinkSaysWhenTheProgramIsCurrent) {
    // The archive number in the listing decides: with this one the box reports the program as
    // current, and with 2659 in the next test it offers an update.
    updates.setList64({200, "A|" + updates.base().toStdString() + "/v|qlk64_2658.zip"});
    AboutBox box(nullptr, programFile);
    box.show();
    click(child<QLabel>(box, "lblVerificarAtualizacao"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "A Versão Do Seu Sistema Já Está Atualizada");
    EXPECT_EQ(boxes.shown()[0].caption, "Informação:");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MessageBox::Icon::Information);
}

TEST_F(AboutTest, UpdateLinkWithANewerArchiveAndNoStaysOpen) {
    placeUpdater();
    updates.setList64({200, "A|" + updates.base().toStdString() + "/v|qlk64_2659.zip"});
    // The scripted "Não" declines the offer, so the box stays open and no updater is launched.
    boxes.answer("Não");
    AboutBox box(nullptr, programFile);
    box.show();
    click(child<QLabel>(box, "lblVerificarAtualizacao"));
    EXPECT_EQ(boxes.texts(),
              QStringList{"Existe uma nova versão deste Executável.\r\rDeseja Atualizar Agora?"});
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(launches.empty());
}

TEST_F(AboutTest, UpdateLinkAfterAFailedCheckClaimsNothing) {
    // An updater URL that nothing answers on makes the check fail, and only the download error is
    // shown.
    engine::GravaIni("URLs", "UrlAtualizador", "http://127.0.0.1:1");
    AboutBox box(nullptr, programFile);
    box.show();
    click(child<QLabel>(box, "lblVerificarAtualizacao"));
    EXPECT_EQ(boxes.texts(), QStringList{"Erro ao baixar atualização: Aparentemente Sem Internet"});
}

TEST_F(AboutTest, EscapeAndFecharCloseTheBox) {
    AboutBox box(nullptr, programFile);
    box.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &escape);
    EXPECT_FALSE(box.isVisible());

    box.show();
    child<QLabel>(box, "lblVerificarAtualizacao")->hide();
    box.hide();
    // The update link is shown again on every showing, even after it was hidden.
    box.show();  // the update link is offered at every showing
    EXPECT_TRUE(child<QLabel>(box, "lblVerificarAtualizacao")->isVisible());
    child<QPushButton>(box, "BitBtn1")->click();
    EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutTest, TheWindowsBoxIsMadeOnceAndShownModally) {
    QWidget window;
    QList<AboutBox*> shown;
    const auto closeWhenShown = [&shown] {
        // A zero-delay timer runs inside the modal loop that mostraSobre starts and closes the box
        // so the call can return. It must be queued before each call because each single shot
        // fires once.
        QTimer::singleShot(0, [&shown] {
            auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown.append(box);
            box->reject();
        });
    };
    closeWhenShown();
    mostraSobre(&window);
    closeWhenShown();
    mostraSobre(&window);
    ASSERT_EQ(shown.size(), 2);
    // The same pointer both times shows the box is built once and kept, parented to the given
    // window.
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[0]->parent(), &window);
}

}  // namespace
}  // namespace qlk::shell
