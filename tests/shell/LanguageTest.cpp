// Brazilian Portuguese whatever the session's locale: the about box's month,
// and Qt's own dialogs (buttons, the file chooser's columns).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include "shell/About.h"
#include "shell/Language.h"

namespace qlk::shell {
namespace {

class LanguageTest : public ::testing::Test {
protected:
    // A session under the C locale, as a service or a bare terminal has.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override {
        for (QTranslator* traducao : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(traducao);
            delete traducao;
        }
        QLocale::setDefault(antes_);
    }

private:
    const QLocale antes_;
};

TEST_F(LanguageTest, UnderTheCLocaleMonthsAndQtsDialogsArePortuguese) {
    ASSERT_TRUE(textoDescricaoSobre(QDate(2026, 12, 1)).contains("\nDecember De 2026\n"));
    usaPortuguesDoBrasil(*qApp);
    EXPECT_TRUE(textoDescricaoSobre(QDate(2026, 12, 1)).contains("\ndezembro De 2026\n"))
        << textoDescricaoSobre(QDate(2026, 12, 1)).toStdString();

    QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text(), "Cancelar");

    // The file chooser's column titles.
    QFileSystemModel modelo;
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(modelo.headerData(3, Qt::Horizontal).toString(),
              QString::fromUtf8("Data de modificação"));
}

}  // namespace
}  // namespace qlk::shell
