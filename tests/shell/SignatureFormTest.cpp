// The signature-image form: install, show and delete the signature picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <unistd.h>

#include "engine/Errors.h"
#include "shell/FrmEnviarImagemAssinatura.h"
#include "tests/shell/AppFixture.h"

namespace qlk::test {
namespace {

// Each test gets a fresh form and a temporary folder for the pictures a user would choose, kept
// apart from the fixture's install folder so the installed copy can be compared with its source.
class SignatureFormTest : public AppTest {
protected:
    // Writes a solid 250x40 picture in colour `cor` as JPEG into the source folder and returns its
    // path; a failed save fails the test, but the path is still returned.
    QString jpeg(const QString& nome, QColor cor) {
        QImage imagem(250, 40, QImage::Format_RGB32);
        imagem.fill(cor);
        const QString caminho = origem.filePath(nome);
        EXPECT_TRUE(imagem.save(caminho, "JPG"));
        return caminho;
    }
    QTemporaryDir origem;
    shell::FrmEnviarImagemAssinatura form;
};

// FormShow alone creates img/assinaturas and sets CaminhoAssinatura; with no file there yet, the
// label holds no pixmap.
TEST_F(SignatureFormTest, FirstShowMakesTheFoldersAndShowsNoPicture) {
    form.FormShow();
    EXPECT_TRUE(install.exists("img/assinaturas"));
    EXPECT_EQ(form.CaminhoAssinatura, install.path("img/assinaturas/assinatura.jpg"));
    EXPECT_TRUE(control<QLabel>(form, "ImagemAssinatura")->pixmap().isNull());
    EXPECT_EQ(form.windowTitle(), "Enviar Imagem Da Assinatura");
}

TEST_F(SignatureFormTest, AChosenJpegIsShownAndInstalled) {
    form.FormShow();
    const QString escolhido = jpeg("minha.jpg", Qt::darkBlue);
    // setEscolhaImagem stands in for the file dialog, so BitBtn1Click takes this path without any
    // user input.
    form.setEscolhaImagem([&] { return escolhido; });
    form.BitBtn1Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Arquivo Enviado E Impressão Ativada Com Sucesso!"});
    EXPECT_EQ(dialogs.shown()[0].caption, "Informação:");
    QFile original(escolhido);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The installed file is a byte-for-byte copy of the chosen one, not a re-encoded image.
    EXPECT_EQ(install.readFile("img/assinaturas/assinatura.jpg"), original.readAll());
    EXPECT_FALSE(control<QLabel>(form, "ImagemAssinatura")->pixmap().isNull());

    // A second form, shown fresh, finds the picture on disk rather than in the first form's state.
    shell::FrmEnviarImagemAssinatura outro;  // the next show finds it
    outro.FormShow();
    EXPECT_FALSE(control<QLabel>(outro, "ImagemAssinatura")->pixmap().isNull());
}

TEST_F(SignatureFormTest, CancellingTheChoiceChangesNothing) {
    form.FormShow();
    // An empty path stands for a cancelled choice: no message is shown and nothing is written.
    form.setEscolhaImagem([] { return QString(); });
    form.BitBtn1Click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_FALSE(install.exists("img/assinaturas/assinatura.jpg"));
}

TEST_F(SignatureFormTest, AFileThatIsNoPictureIsRefusedAndTheSignatureStays) {
    form.FormShow();
    install.writeFile("img/assinaturas/assinatura.jpg", "assinatura antiga");
    QFile falso(origem.filePath("falso.jpg"));
    ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
    falso.write("isto nao e jpeg");
    falso.close();
    form.setEscolhaImagem([&] { return falso.fileName(); });
    // The bad file raises EngineError before anything is written, so the old signature keeps its
    // bytes.
    EXPECT_THROW(form.BitBtn1Click(), engine::EngineError);
    EXPECT_EQ(install.readFile("img/assinaturas/assinatura.jpg"), "assinatura antiga");
}

TEST_F(SignatureFormTest, AFolderThatCannotBeWrittenNamesTheFullPath) {
    // The superuser ignores the read-only mode set below, so the copy would succeed and no message
    // would appear.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the superuser";
    }
    form.FormShow();
    QFile::setPermissions(install.path("img/assinaturas"), QFile::ReadOwner | QFile::ExeOwner);
    const QString escolhido = jpeg("minha.jpg", Qt::red);
    form.setEscolhaImagem([&] { return escolhido; });
    form.BitBtn1Click();
    // Write permission comes back before any assertion can end the test, so the temporary install
    // can still be removed.
    QFile::setPermissions(install.path("img/assinaturas"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text,
              "Problema ao copiar o arquivo para " +
                  install.path("img/assinaturas/assinatura.jpg") +
                  " e ativar a impressão da assinatura, verifique permissões de usuário.");
}

TEST_F(SignatureFormTest, ClearingAsksFirstAndNoKeepsTheFile) {
    form.FormShow();
    install.writeFile("img/assinaturas/assinatura.jpg", "assinatura");
    // No answer is queued, so the dialog takes its default button, index 1 ("Não"), and the file
    // stays.
    form.BitBtn2Click();  // the default answer is No
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Confirme:");
    EXPECT_EQ(dialogs.shown()[0].buttons, (QStringList{"Sim", "Não"}));
    EXPECT_EQ(dialogs.shown()[0].defaultButton, 1);
    EXPECT_TRUE(install.exists("img/assinaturas/assinatura.jpg"));

    // With "Sim" queued, the next confirmation accepts: the file is deleted and the label is
    // cleared.
    dialogs.answer("Sim");
    form.BitBtn2Click();
    EXPECT_FALSE(install.exists("img/assinaturas/assinatura.jpg"));
    EXPECT_TRUE(control<QLabel>(form, "ImagemAssinatura")->pixmap().isNull());
}

}  // namespace
}  // namespace qlk::test
