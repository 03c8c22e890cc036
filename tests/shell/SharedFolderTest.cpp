// Several programs on one program folder, as they run every day: each job
// handed to the program starts a program of its own (the automatic run hands
// over two, a clerk opens several), and two windows may poll one folder.
// They share the folder's one label data set; every label of every job must
// come out all the same. The real program, started together many times.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/JobReader.h"
#include "engine/TestJobs.h"
#include "platform/Paths.h"
#include "tests/shell/RealProgram.h"
#include "tests/support/render/RenderSupport.h"

namespace qlk::test {
namespace {

constexpr int kEtiquetasPorTrabalho = 5;

// A label as a person checks it: the addressee's name holds its mark, and the
// label's Data Matrix carries its own tracking code.
struct Etiqueta {
    QString marca;
    QByteArray rastreio;
};

// A job of the built-in test job's first labels of kind `tipo`, valid today,
// its labels marked `marca` followed by "E" and the label's number, each with
// a tracking code of its own made of the mark's digits. Its labels go to
// `etiquetas`.
QByteArray trabalhoMarcado(const char* tipo, const QString& marca,
                           std::vector<Etiqueta>* etiquetas) {
    const QString xml = QString::fromLatin1(engine::montaXmlTeste(QLatin1String(tipo), 0));
    QString trabalho = xml.left(xml.indexOf(QLatin1String("<RECORD>")));
    QRegularExpressionMatchIterator registros =
        QRegularExpression(QStringLiteral("<RECORD>.*?</RECORD>")).globalMatch(xml);
    for (int n = 1; n <= kEtiquetasPorTrabalho && registros.hasNext(); ++n) {
        const QString propria = marca + QStringLiteral("E%1").arg(n);
        QString digitos = propria;
        digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        const QString rastreio = QStringLiteral("SQ") +
                                 digitos.rightJustified(9, QLatin1Char('0')) + QStringLiteral("BR");
        etiquetas->push_back({propria, rastreio.toLatin1()});
        const auto troca = [](QString registro, const char* campo, const QString& valor) {
            const QString nome = QLatin1String(campo);
            return registro.replace(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(nome)),
                                    QStringLiteral("<%1>%2</%1>").arg(nome, valor));
        };
        QString registro = registros.next().captured();
        registro = troca(registro, "des_nom", QStringLiteral("Cliente ") + propria);
        registro = troca(registro, "ect_reg", rastreio);
        registro = troca(registro, "aut_key",
                         engine::chaveAutenticacao(QDate::currentDate(), rastreio,
                                                   QStringLiteral("QLKTESTE1234")));
        trabalho += registro;
    }
    return (trabalho + QStringLiteral("</RECORDS>")).toLatin1();
}

QString executa(const QString& programa, const QStringList& argumentos) {
    QProcess processo;
    processo.start(programa, argumentos);
    processo.waitForFinished(60000);
    return QString::fromUtf8(processo.readAllStandardOutput());
}

// The marks of the labels that no page of the installation's PDFs shows
// whole: its mark in the page's text and its tracking code in the page's
// Data Matrix.
QStringList ausentes(const InstalacaoReal& instalacao, const std::vector<Etiqueta>& etiquetas) {
    std::vector<Etiqueta> vistas;
    for (const QByteArray& nome : instalacao.pdfs()) {
        const QString pdf = platform::textFromLocalBytes(instalacao.pdf + '/' + nome);
        const QTemporaryDir paginas;
        executa(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdf,
                 paginas.filePath(QStringLiteral("p"))});
        const QStringList imagens = QDir(paginas.path()).entryList({"p-*.png"}, QDir::Files);
        // Pages end with a form feed.
        const QStringList textos = executa(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                                       .split(QLatin1Char('\f'));
        for (qsizetype i = 0; i < imagens.size() && i < textos.size(); ++i) {
            const QString& texto = textos[i];
            // The label's Data Matrix lies in the top quarter of the page,
            // where no bar code is beside it.
            const QImage imagem(paginas.filePath(imagens[i]));
            const std::string simbolo =
                decodeDataMatrix(imagem.copy(0, 0, imagem.width(), imagem.height() / 4));
            for (const Etiqueta& etiqueta : etiquetas) {
                if (texto.contains(etiqueta.marca, Qt::CaseInsensitive) &&
                    simbolo.find(etiqueta.rastreio.toStdString()) != std::string::npos) {
                    vistas.push_back(etiqueta);
                }
            }
        }
    }
    QStringList faltam;
    for (const Etiqueta& etiqueta : etiquetas) {
        if (std::none_of(vistas.begin(), vistas.end(),
                         [&](const Etiqueta& vista) { return vista.marca == etiqueta.marca; })) {
            faltam.append(etiqueta.marca);
        }
    }
    return faltam;
}

// The two programs of a round print one kind each, so that each PDF has a
// name of its own (the kind's prefix and the second); a round starts in a
// second after the last one's prints.
const char* const kTiposDaRodada[] = {"1", "18"};

void esperaOProximoSegundo() {
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == agora) {
        QThread::msleep(20);
    }
}

// Two programs started on one folder, up to 0.15 s apart, each with its own
// job on its command line: both end with status 0 and no box, both jobs are
// read and gone, and every label of both is in the PDFs with its own Data
// Matrix. A few rounds of jobs of several labels are enough: without the
// data set's lock most rounds lost a job, or a program waited in a box.
TEST(SharedFolderTest, TwoProgramsStartedTogetherPrintBothJobsWhole) {
    constexpr int kRodadas = 4;
    InstalacaoReal instalacao;
    instalacao.prepara("pdf");
    std::vector<Etiqueta> etiquetas;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        SCOPED_TRACE(rodada);
        std::vector<QByteArray> caminhos;
        for (int p = 0; p < 2; ++p) {
            const QString marca =
                QStringLiteral("Q%1%2").arg(rodada, 2, 10, QLatin1Char('0')).arg(p);
            caminhos.push_back(instalacao.trabalho(
                marca.toLatin1() + ".qlk", trabalhoMarcado(kTiposDaRodada[p], marca, &etiquetas)));
        }
        const pid_t primeiro = instalacao.inicia({caminhos[0], "OFFLINE"});
        QThread::msleep(static_cast<unsigned long>(rodada * 50 % 200));
        const pid_t segundo = instalacao.inicia({caminhos[1], "OFFLINE"});
        // A box would keep a program waiting for a click.
        EXPECT_EQ(InstalacaoReal::espera(primeiro, 30000), 0);
        EXPECT_EQ(InstalacaoReal::espera(segundo, 30000), 0);
        for (const QByteArray& caminho : caminhos) {
            EXPECT_NE(::access(caminho.constData(), F_OK), 0) << caminho.constData();
        }
        esperaOProximoSegundo();
    }
    EXPECT_EQ(ausentes(instalacao, etiquetas), QStringList());
    EXPECT_FALSE(instalacao.install.exists("ImpQlk.csv"));
}

// Two windows poll one folder: each takes its own files, and every label of
// every file dropped there comes out.
TEST(SharedFolderTest, TwoWindowsPollingOneFolderPrintEveryJob) {
    constexpr int kTrabalhos = 4;
    InstalacaoReal instalacao;
    instalacao.prepara("pdf", "chkImpDirPer=1\ntxtImpDirPer=" +
                                  instalacao.install.path("trabalhos").toUtf8() + "\n");
    // The files a tick takes, in name order, two at a time: one of each kind.
    std::vector<Etiqueta> etiquetas;
    std::vector<QByteArray> caminhos;
    for (int t = 0; t < kTrabalhos; ++t) {
        const QString marca = QStringLiteral("P%1").arg(t, 2, 10, QLatin1Char('0'));
        caminhos.push_back(instalacao.trabalho(
            marca.toLatin1() + ".qlk", trabalhoMarcado(kTiposDaRodada[t % 2], marca, &etiquetas)));
    }
    const pid_t janelas[] = {instalacao.inicia({"", "OFFLINE"}),
                             instalacao.inicia({"", "OFFLINE"})};
    // The first ticks come 5 s after the start, then every 5 s; each job
    // read makes one PDF.
    const auto restam = [&caminhos] {
        return std::count_if(caminhos.begin(), caminhos.end(), [](const QByteArray& caminho) {
            return ::access(caminho.constData(), F_OK) == 0;
        });
    };
    QDeadlineTimer prazo(40000);
    while ((restam() > 0 || instalacao.pdfs().size() < size_t(kTrabalhos)) && !prazo.hasExpired()) {
        QThread::msleep(200);
    }
    for (const pid_t janela : janelas) {
        ::kill(janela, SIGKILL);
        ::waitpid(janela, nullptr, 0);
    }
    EXPECT_EQ(restam(), 0);
    EXPECT_EQ(ausentes(instalacao, etiquetas), QStringList());
}

}  // namespace
}  // namespace qlk::test
