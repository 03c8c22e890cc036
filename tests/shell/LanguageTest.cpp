// Brazilian Portuguese whatever the session's locale: the about box's month,
// and Qt's own dialogs (buttons, the file chooser's columns, dates and kinds).
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/time.h>

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include <map>
#include <string>
#include <utility>

#include "shell/AboutBox.h"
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

// The chooser probe's lines for `pasta`, started with a home of its own
// (Qt keeps the chooser's last layout there) and the session's variables.
QStringList runChooserProbe(const QString& pasta, const QString& casa, const QStringList& sessao) {
    QProcess sonda;
    sonda.setEnvironment(QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                     QStringLiteral("TZ=UTC"), "HOME=" + casa,
                                     "XDG_RUNTIME_DIR=" + casa} +
                         sessao);
    sonda.start(QStringLiteral(QLK_CHOOSER_PROBE), {pasta});
    EXPECT_TRUE(sonda.waitForFinished(60000));
    EXPECT_EQ(sonda.exitCode(), 0) << sonda.readAllStandardError().toStdString();
    return QString::fromUtf8(sonda.readAllStandardOutput()).split('\n');
}

// The chooser of the real start, under the session locales of a service or a
// bare terminal: what its list shows for a folder and for a file of a known
// date, and what the programs QLK starts still get from the session.
TEST(LanguageChooserTest, UnderTheCLocaleTheChooserShowsBrazilianDatesAndKinds) {
    const locale_t brasil = ::newlocale(LC_TIME_MASK, "pt_BR.UTF-8", nullptr);
    if (brasil == locale_t(0)) {
        GTEST_SKIP() << "the system has no pt_BR.UTF-8 locale";
    }
    ::freelocale(brasil);
    QTemporaryDir casa;
    QTemporaryDir pasta;
    ASSERT_TRUE(casa.isValid() && pasta.isValid());
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("recebidos")));
    const QString arquivo = pasta.filePath(QStringLiteral("etiquetas.txt"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const timeval quando[2] = {{1797431400, 0}, {1797431400, 0}};  // 16/12/2026 14:30 UTC
    ASSERT_EQ(::utimes(QFile::encodeName(arquivo).constData(), quando), 0);

    struct Caso {
        const char* descricao;
        QStringList sessao;
        const char* lcAll;
    };
    const Caso casos[] = {
        {"LANG=C", {QStringLiteral("LANG=C")}, "(unset)"},
        {"LC_ALL=C over a UTF-8 LANG",
         {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_ALL=C")},
         "C"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        const QStringList linhas = runChooserProbe(pasta.path(), casa.path(), caso.sessao);
        const QString mostrado = linhas.join('\n');
        EXPECT_TRUE(linhas.filter(QStringLiteral("etiquetas.txt|"))
                        .value(0)
                        .endsWith(QStringLiteral("|16/12/2026 14:30")))
            << mostrado.toStdString();
        EXPECT_TRUE(linhas.filter(QStringLiteral("recebidos|Pasta|")).size() == 1)
            << mostrado.toStdString();
        // The programs QLK starts see the session as it was; numbers are
        // read as before.
        EXPECT_TRUE(linhas.contains(QStringLiteral("LC_ALL=") + caso.lcAll));
        EXPECT_TRUE(linhas.contains(QStringLiteral("LC_TIME=(unset)")));
        EXPECT_TRUE(linhas.contains(QStringLiteral("LC_MESSAGES=(unset)")));
        EXPECT_TRUE(linhas.contains(QStringLiteral("LANGUAGE=(unset)")));
        EXPECT_TRUE(linhas.contains(QStringLiteral("LC_NUMERIC=(unset)")));
        EXPECT_TRUE(linhas.contains(QStringLiteral("decimal=.")));
        // The system's messages stay readable under the session's locale.
        EXPECT_TRUE(linhas.contains(QStringLiteral("ENOENT=No such file or directory")))
            << mostrado.toStdString();
    }
}

// The chooser's list, in Brazilian Portuguese, shows its size, kind and date
// columns whole ("Data de modificação", "16/12/2026 09:44", never "Data de
// modificaç" and "16/12/... 09:44"), at its first size and widened, and the
// room gained by widening goes to the names.
TEST(LanguageChooserTest, TheChoosersColumnsShowTheirTextsWhole) {
    QTemporaryDir casa;
    QTemporaryDir pasta;
    ASSERT_TRUE(casa.isValid() && pasta.isValid());
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("recebidos")));
    {
        QFile f(pasta.filePath(QStringLiteral("etiquetas_20261216_094412.qlk")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QStringList linhas =
        runChooserProbe(pasta.path(), casa.path(), {QStringLiteral("LANG=C")});
    const QString mostrado = linhas.join('\n');
    // "column|<size>|<title>|<width>|<width needed>"
    std::map<QString, std::map<QString, std::pair<int, int>>> colunas;
    for (const QString& linha : linhas.filter(QRegularExpression(QStringLiteral("^column\\|")))) {
        const QStringList campos = linha.split('|');
        ASSERT_EQ(campos.size(), 5) << linha.toStdString();
        colunas[campos[1]][campos[2]] = {campos[3].toInt(), campos[4].toInt()};
    }
    ASSERT_EQ(colunas.size(), 2U) << mostrado.toStdString();
    for (const char* titulo : {"Tamanho", "Tipo", "Data de modificação"}) {
        for (const char* tamanho : {"first", "widened"}) {
            SCOPED_TRACE(std::string(titulo) + " " + tamanho);
            ASSERT_EQ(colunas[tamanho].count(QString::fromUtf8(titulo)), 1U)
                << mostrado.toStdString();
            const auto [largura, precisa] = colunas[tamanho][QString::fromUtf8(titulo)];
            EXPECT_GE(largura, precisa) << mostrado.toStdString();
        }
    }
    EXPECT_GT(colunas["widened"]["Nome"].first, colunas["first"]["Nome"].first)
        << mostrado.toStdString();
}

}  // namespace
}  // namespace qlk::shell
