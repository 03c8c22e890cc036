/*
 * Tests the search page: each typed record is checked with the remote system before it joins a
 * queue that treats entries differing only in ASCII case as one, and the queue is fetched as a job
 * file and handed to a recording printer. Other tests cover the search-field and marketplace rules
 * and the settings kept in the installation's ini file. The fixture points the ini at the local
 * scripted server, moves the working folder to a temporary one and builds the page with fixed
 * credentials and the recorder's print function. Every check and every fetch posts to the same
 * script, so the order of scripted replies must match the order of requests.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include "tests/shell/WidgetInput.h"

#include <string>

#include "engine/Errors.h"
#include "engine/Settings.h"
#include "shell/PrintQueue.h"
#include "shell/SearchPage.h"
#include "tests/shell/PrintRecorder.h"
#include "tests/shell/ScriptedRemoteServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

namespace qlk::shell {
namespace {

using Reply = test::ScriptedRemoteServer::Reply;

// Checks and fetches share this path and one reply list, used in request order: in {200,""}×3 then
// {200,kJob}, three checks take the empty replies and the fetch takes the job. The last reply
// repeats, so a single {200,""} answers every check.
const std::string kScript = "/tolm/remoto/ImpressaoRemota.php";

// A job file as the remote system sends it, zero byte and all: it must reach
// the disk unchanged.
const std::string kJob = std::string("<?xml version=\"1.0\"?><RECORDS><RECORD><ect_reg>JT1BR") +
                         '\0' + "</ect_reg></RECORD></RECORDS>";

// Item texts in row order, so the visible list can be compared with the queue's own records.
QStringList entradas(const QListWidget& lista) {
    QStringList all;
    for (int i = 0; i < lista.count(); ++i) {
        all.append(lista.item(i)->text());
    }
    return all;
}

// A missing or unreadable file reads as an empty array, so a content check fails instead of
// throwing.
QByteArray lido(const QString& caminho) {
    QFile file(caminho);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A search page of a temporary installation whose remote system is the local
// stand-in, run from a working folder that is not the program folder.
class SearchPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        apontaRemoto(remote.url("/tolm/remoto/"));
        anterior = QDir::currentPath();
        ASSERT_TRUE(trabalho.isValid());
        QDir::setCurrent(trabalho.path());
        pagina = std::make_unique<SearchPage>(SearchPageServices{[] {
                                                                     RemoteSearch s;
                                                                     // The spaces are trimmed before sending: the check
                                                                     // body carries "Usr=cliente".
                                                                     s.user = " cliente ";
                                                                     // The '@' is sent percent-encoded, as "Pwd=s3nh%40".
                                                                     s.password = "s3nh@";
                                                                     return s;
                                                                 },
                                                                 impressora.funcao()});
        em<QComboBox>("cmbCampoBusca")->setCurrentIndex(1);  // "Etiqueta ECT"
    }
    // Runs before the members are destroyed, so the temporary folder is no longer the current one
    // when it is removed.
    void TearDown() override { QDir::setCurrent(anterior); }

    // Tests call this again midway, with an address where nothing listens, so that later requests
    // get no answer.
    void apontaRemoto(const QString& base) {
        install.writeFile("ini/QLK.ini", "[URLs]\nUrlRemoto=" + base.toUtf8() + "\n");
    }
    // A key that is absent reads as "<ausente>" rather than as an empty string, so "not stored"
    // and "stored empty" can be told apart.
    QString ini(const char* chave) { return engine::LeIni("ImpressaoAR", chave, "<ausente>"); }
    // Types a record and presses Enter in the record field.
    void digita(const QString& registro) {
        em<QLineEdit>("txtRegistro")->setText(registro);
        test::teclaEm(em<QLineEdit>("txtRegistro"), Qt::Key_Return);
    }
    // The page writes the fetched job here, in the working folder.
    QString arquivoFila() const { return trabalho.path() + "/TempImp.qlk"; }
    // A control of the page, found by its object name as a user's tool finds it.
    template <class Controle>
    Controle* em(const char* nome) const {
        return test::control<Controle>(*pagina, nome);
    }

    // Members are destroyed in reverse order, so the page goes first, while the server and the
    // recorder it uses still exist.
    test::ScriptedRemoteServer remote;
    test::TempInstall install;
    test::ScriptedDialogs dialogs;
    test::PrintRecorder impressora;
    QTemporaryDir trabalho;
    QString anterior;
    std::unique_ptr<SearchPage> pagina;
};

// --- queue rules ---------------------------------------------------------------------

TEST(QueueRulesTest, EntriesDifferingOnlyInAsciiCaseAreTheSame) {
    struct Case {
        const char* a;
        const char* b;
        bool mesmo;
    };
    // Only ASCII letters fold: "ação"/"AÇÃO" differ because ç and ã are not ASCII, while
    // "ação"/"AçãO" match because only a and o change case. Nothing is trimmed here, so "1" and "1
    // " differ, and two empty strings are equal.
    const Case cases[] = {
        {"JT123BR", "jt123br", true}, {"JT123BR", "JT123BR", true}, {"JT123BR", "JT123B", false},
        {"ação", "AÇÃO", false},      {"ação", "AçãO", true},       {"", "", true},
        {"a b", "A B", true},         {"1", "1 ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mesmoRegistro(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.mesmo)
            << c.a << " / " << c.b;
    }
    // inclui reports false for a record already queued in another case; an empty record is
    // accepted like any other.
    PrintQueue fila;
    EXPECT_TRUE(fila.inclui("ab1"));
    EXPECT_FALSE(fila.inclui("AB1"));
    EXPECT_TRUE(fila.inclui(""));
    // Indices outside the queue, such as 7 and -1, leave it unchanged.
    fila.remove(7);
    fila.remove(-1);
    EXPECT_EQ(fila.registros(), QStringList({"ab1", ""}));
}

TEST(QueueRulesTest, PrintTypesGiveTheirKindAndQueueSize) {
    struct Case {
        int indice;
        std::optional<int> tipo;
        int quantidade;
    };
    // Each print-type index maps to a print kind and a queue size, e.g. index 8 gives kind 10 and
    // size 6. Indices outside the table (-1, 19) have no kind but still a size of 3.
    const Case cases[] = {
        {0, 1, 1},
        {1, 5, 3},
        {3, 3, 3},
        {4, 2, 3},
        {8, 10, 6},
        {11, 12, 6},
        {12, 18, 1},
        {13, 15, 2},
        {18, 40, 6},
        {-1, std::nullopt, 3},
        {19, std::nullopt, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tipoDaFila(c.indice), c.tipo) << c.indice;
        EXPECT_EQ(quantidadeDaFila(c.indice), c.quantidade) << c.indice;
    }
}

// --- adding records ------------------------------------------------------------------

TEST_F(SearchPageTest, AnAcceptedRecordIsQueuedTrimmedWithTheServersMessage) {
    // One reply, repeated for any further check; here there is only the check request.
    remote.script(kScript, {{200, ""}});
    // Tabs, spaces and the carriage return are trimmed, so "JT123BR" is both queued and sent.
    digita(" \tJT123BR \r");
    EXPECT_EQ(pagina->fila().registros(), QStringList({"JT123BR"}));
    EXPECT_EQ(entradas(*em<QListWidget>("Lista")), QStringList({"JT123BR"}));
    // info() keeps "\r" between the two lines while the label shows "\n"; the second line is the
    // server's reason for the status.
    EXPECT_EQ(pagina->info(), "Registro: JT123BR\rOK");
    EXPECT_EQ(em<QLabel>("lblInfo")->text(), "Registro: JT123BR\nOK");
    EXPECT_EQ(pagina->corInfo(), SearchPage::kVerde);
    EXPECT_EQ(em<QLabel>("lblInfo")->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(em<QLabel>("lblInfo")->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(em<QLineEdit>("txtRegistro")->text().isEmpty());
    ASSERT_EQ(remote.requests().size(), 1u);
    // A check carries VerificaExistencia=1 and the record alone in Lista.
    EXPECT_EQ(remote.bodies()[0],
              "Usr=cliente&Pwd=s3nh%40&VerificaExistencia=1&Ordem=1&Saida=0&NosDois=1&Filtro=1"
              "&Lista=JT123BR");
}

TEST_F(SearchPageTest, ARefusedRecordShowsTheRefusalInRed) {
    // A 404 reply shows its reason phrase "Not Found"; the record is not queued, but the field is
    // still cleared.
    remote.script(kScript, {{404, ""}});
    digita("JT9BR");
    EXPECT_TRUE(pagina->fila().vazia());
    EXPECT_EQ(pagina->info(), "Registro: JT9BR\rNot Found");
    EXPECT_EQ(pagina->corInfo(), SearchPage::kVermelho);
    EXPECT_TRUE(em<QLineEdit>("txtRegistro")->text().isEmpty());
}

// The first record gets an answer; then every later request goes where nothing listens.
TEST_F(SearchPageTest, WithoutAnAnswerTheStatusLineStaysAndNothingIsQueued) {
    remote.script(kScript, {{200, ""}});
    digita("JT1BR");
    apontaRemoto(test::enderecoSemServidor());
    digita("JT2BR");
    // With no answer at all, nothing is queued, the status line keeps the previous record's text
    // and the field is still cleared.
    EXPECT_EQ(pagina->fila().registros(), QStringList({"JT1BR"}));
    EXPECT_EQ(pagina->info(), "Registro: JT1BR\rOK");
    EXPECT_TRUE(em<QLineEdit>("txtRegistro")->text().isEmpty());
}

// "  JT1BR " trims to "JT1BR", which matches the queued "jt1br" ignoring case, so it is refused
// before any request: only the first check reaches the server.
TEST_F(SearchPageTest, ARecordTypedAgainInAnotherCaseIsRefusedWithoutARequest) {
    remote.script(kScript, {{200, ""}});
    digita("jt1br");
    digita("  JT1BR ");
    EXPECT_EQ(pagina->fila().registros(), QStringList({"jt1br"}));
    EXPECT_EQ(pagina->info(), QString::fromUtf8("Registro JT1BR Já inserido nessa lista"));
    EXPECT_EQ(pagina->corInfo(), SearchPage::kVermelho);
    EXPECT_TRUE(em<QLineEdit>("txtRegistro")->text().isEmpty());
    EXPECT_EQ(remote.requests().size(), 1u);
}

TEST_F(SearchPageTest, AnEmptyRecordIsCheckedAndTheServerDecides) {
    remote.script(kScript, {{200, ""}});
    // Blanks trim to an empty record, which is still sent and queued once the server answers 200.
    digita("   ");
    EXPECT_EQ(pagina->fila().registros(), QStringList({""}));
    ASSERT_EQ(remote.requests().size(), 1u);
    EXPECT_TRUE(remote.bodies()[0].ends_with("&Lista="));
}

// Tab and Space do not submit the field; only Return does, so the server sees no request.
TEST_F(SearchPageTest, OtherKeysDoNotAddTheRecord) {
    em<QLineEdit>("txtRegistro")->setText("JT1BR");
    test::teclaEm(em<QLineEdit>("txtRegistro"), Qt::Key_Tab);
    test::teclaEm(em<QLineEdit>("txtRegistro"), Qt::Key_Space);
    EXPECT_TRUE(remote.requests().empty());
}

// --- printing the queue ---------------------------------------------------------------

TEST_F(SearchPageTest, TheQueueReachingItsSizePrintsAtOnce) {
    // Three checks, then the fetch, which receives the job.
    remote.script(kScript, {{200, ""}, {200, ""}, {200, ""}, {200, kJob}});
    em<QComboBox>("cmbAR")->setCurrentIndex(1);  // "AR Comum": kind 5, 3 at a time
    // With this option the queue is printed as soon as it reaches the spin box's size.
    em<QCheckBox>("chkImp")->setChecked(true);
    ASSERT_EQ(em<QSpinBox>("SpinQtd")->value(), 3);
    digita("A1");
    digita("A2");
    EXPECT_TRUE(impressora.calls.empty());
    digita("A3");
    ASSERT_EQ(impressora.calls.size(), 1u);
    const auto& call = impressora.calls[0];
    EXPECT_EQ(call.arquivo, arquivoFila());
    EXPECT_EQ(call.tipo, 5);
    EXPECT_FALSE(call.encerrar);
    // The job reaches the printer byte for byte, including its zero byte.
    EXPECT_EQ(call.conteudo, QByteArray(kJob.data(), qsizetype(kJob.size())));
    EXPECT_TRUE(pagina->fila().vazia());
    EXPECT_EQ(em<QListWidget>("Lista")->count(), 0);
    ASSERT_EQ(remote.requests().size(), 4u);
    // The fetch drops VerificaExistencia, adds Impresso=1 and sends the queue comma-joined
    // ("A1,A2,A3" encoded as A1%2CA2%2CA3).
    EXPECT_EQ(remote.bodies()[3],
              "Usr=cliente&Pwd=s3nh%40&Ordem=1&Saida=0&Impresso=1&NosDois=1&Lista=A1%2CA2%2CA3"
              "&Filtro=1");
}

TEST_F(SearchPageTest, WithoutTheOptionTheQueueGrowsUntilPrinted) {
    // Four checks and one fetch; chkImp stays off, so a size of 1 never triggers a print and the
    // queue grows to 4.
    remote.script(kScript, {{200, ""}, {200, ""}, {200, ""}, {200, ""}, {200, kJob}});
    em<QComboBox>("cmbAR")->setCurrentIndex(8);  // "Etiqueta Correios 6xFolha"
    em<QSpinBox>("SpinQtd")->setValue(1);
    for (const char* registro : {"B1", "B2", "B3", "B4"}) {
        digita(registro);
    }
    EXPECT_EQ(pagina->fila().tamanho(), 4);
    EXPECT_TRUE(impressora.calls.empty());
    em<QPushButton>("CmdImprimirFila")->click();
    ASSERT_EQ(impressora.calls.size(), 1u);
    EXPECT_EQ(impressora.calls[0].tipo, 10);
    EXPECT_TRUE(pagina->fila().vazia());
}

// An empty queue shows an error dialog and sends no request.
TEST_F(SearchPageTest, AnEmptyQueueSaysSoAndSendsNothing) {
    em<QPushButton>("CmdImprimirFila")->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    const platform::MessageBox& box = dialogs.shown()[0];
    EXPECT_EQ(box.text, QString::fromUtf8("Nenhum Registro Na Fila De Impressão (Fila Vazia)"));
    EXPECT_EQ(box.caption, "Erro:");
    EXPECT_EQ(box.icon, platform::MessageBox::Icon::Error);
    EXPECT_TRUE(remote.requests().empty());
    EXPECT_TRUE(impressora.calls.empty());
}

TEST_F(SearchPageTest, AFetchRefusedLeavesTheQueueForAnotherTry) {
    // Two checks, a 500 on the first fetch, then the job for the second try.
    remote.script(kScript, {{200, ""}, {200, ""}, {500, ""}, {200, kJob}});
    digita("C1");
    digita("C2");
    em<QPushButton>("CmdImprimirFila")->click();
    EXPECT_EQ(pagina->fila().registros(), QStringList({"C1", "C2"}));
    // The failed fetch shows an empty record part and the reason "Internal Server Error"; no file
    // is written and the queue is kept whole.
    EXPECT_EQ(pagina->info(), "Registro: \rInternal Server Error");
    EXPECT_EQ(pagina->corInfo(), SearchPage::kVermelho);
    EXPECT_FALSE(QFile::exists(arquivoFila()));
    EXPECT_TRUE(impressora.calls.empty());

    em<QPushButton>("CmdImprimirFila")->click();
    EXPECT_EQ(impressora.calls.size(), 1u);
    EXPECT_TRUE(pagina->fila().vazia());
}

// An older job file is placed first, so the test can see that a fetch without an answer does not
// touch it.
TEST_F(SearchPageTest, AFetchWithoutAnswerKeepsQueueStatusAndOldFile) {
    remote.script(kScript, {{200, ""}});
    digita("D1");
    QFile antigo(arquivoFila());
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
    antigo.close();
    apontaRemoto(test::enderecoSemServidor());
    // Without an answer SalvaArquivo returns false, shows no dialog and leaves the queue and the
    // status line as they were.
    EXPECT_FALSE(pagina->SalvaArquivo());
    EXPECT_EQ(pagina->fila().registros(), QStringList({"D1"}));
    EXPECT_EQ(pagina->info(), "Registro: D1\rOK");
    EXPECT_EQ(lido(arquivoFila()), "antigo");
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SearchPageTest, WithoutAPrintTypeTheFetchedFileStaysUnprinted) {
    remote.script(kScript, {{200, ""}, {200, kJob}});
    digita("E1");
    // No print type is selected; the spin box keeps 3, the size given to indices outside the
    // table.
    em<QComboBox>("cmbAR")->setCurrentIndex(-1);
    EXPECT_EQ(em<QSpinBox>("SpinQtd")->value(), 3);
    pagina->ImprimeFila();
    EXPECT_TRUE(impressora.calls.empty());
    EXPECT_TRUE(pagina->fila().vazia());
    // The fetched job is still saved and the queue emptied, even though nothing is printed.
    EXPECT_EQ(lido(arquivoFila()), QByteArray(kJob.data(), qsizetype(kJob.size())));
}

// Only TempImp.qlk remains in the working folder, hidden files included, and nothing is written to
// the installation folder.
TEST_F(SearchPageTest, TheFetchIsWrittenInTheWorkingFolderNotTheProgramFolder) {
    remote.script(kScript, {{200, ""}, {200, kJob}});
    digita("F1");
    EXPECT_TRUE(pagina->SalvaArquivo());
    EXPECT_TRUE(QFile::exists(arquivoFila()));
    EXPECT_FALSE(install.exists("TempImp.qlk"));
    const QStringList restos = QDir(trabalho.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(restos, QStringList({"TempImp.qlk"})) << "no temporary file is left behind";
}

TEST_F(SearchPageTest, DanfeModeQueuesKeysAndSendsInvoiceNumbers) {
    remote.script(kScript, {{200, ""}, {200, ""}, {200, ""}, {200, kJob}});
    // Index 5 queues invoice keys; the checks carry Filtro=3.
    em<QComboBox>("cmbCampoBusca")->setCurrentIndex(5);
    const QString chave1 = "3524 0112 3456 7800 0190 5500 1000 0123 4510 0000 0019";
    const QString chave2 = "35240112345678000190550010000098761000000027";
    digita(chave1);
    digita(chave2);
    // Duplicates are judged on the key text, so the same key without spaces is a new entry.
    digita(QString(chave1).remove(' '));  // the same invoice, another key text: not a duplicate
    EXPECT_EQ(pagina->fila().registros(),
              QStringList({chave1, chave2, QString(chave1).remove(' ')}));
    em<QComboBox>("cmbAR")->setCurrentIndex(0);
    pagina->ImprimeFila();
    const auto bodies = remote.bodies();
    ASSERT_EQ(bodies.size(), 4u);
    // The number sent is the key's invoice-number digits with leading zeros dropped: in
    // 35240112345678000190550010000123451000000019, 000012345 becomes 12345, and the second key
    // gives 9876.
    EXPECT_TRUE(bodies[0].ends_with("&Filtro=3&Lista=12345")) << bodies[0];
    // The fetch lists all three entries, so invoice 12345 appears twice.
    EXPECT_TRUE(bodies[3].ends_with("&Lista=12345%2C9876%2C12345&Filtro=3")) << bodies[3];
}

// --- the search field, the marketplace option and the stored settings ------------

TEST_F(SearchPageTest, ChangingTheFieldEmptiesTheQueueAndStoresIt) {
    remote.script(kScript, {{200, ""}});
    digita("G1");
    // Changing the search field empties the queue and the list, resets the status to its green
    // waiting text and stores the new index as CampoBusca.
    em<QComboBox>("cmbCampoBusca")->setCurrentIndex(3);
    EXPECT_TRUE(pagina->fila().vazia());
    EXPECT_EQ(em<QListWidget>("Lista")->count(), 0);
    EXPECT_EQ(pagina->info(), "Aguardando Leitura...");
    EXPECT_EQ(pagina->corInfo(), SearchPage::kVerde);
    EXPECT_EQ(ini("CampoBusca"), "3");
}

TEST_F(SearchPageTest, MarketplaceRefusesTolmLabelsAndPlpNumbers) {
    struct Case {
        int campo;
        bool recusado;
    };
    // With the marketplace option on, only fields 2 and 4 are refused; the record field is
    // disabled and the message names the field from kCamposBusca.
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, false},
                          {4, true},  {5, false}, {6, false}};
    em<QCheckBox>("chkProcurarMarketplace")->setChecked(true);
    // Each change of the option is stored at once as "1" or "0".
    EXPECT_EQ(ini("chkProcurarMarketplace"), "1");
    for (const Case& c : cases) {
        em<QComboBox>("cmbCampoBusca")->setCurrentIndex(c.campo);
        const QString campo = QString::fromUtf8(kCamposBusca[size_t(c.campo)]);
        EXPECT_EQ(em<QLineEdit>("txtRegistro")->isEnabled(), !c.recusado) << c.campo;
        EXPECT_EQ(pagina->info(), c.recusado
                                      ? QString::fromUtf8("Você Não Pode Procurar No Campo ") +
                                            campo + " Na Integração MarketPlace"
                                      : QString("Aguardando Leitura..."))
            << c.campo;
        EXPECT_EQ(pagina->corInfo(), c.recusado ? SearchPage::kVermelho : SearchPage::kVerde);
    }

    // Turning the option on over a refused field words it differently.
    em<QCheckBox>("chkProcurarMarketplace")->setChecked(false);
    em<QComboBox>("cmbCampoBusca")->setCurrentIndex(4);
    EXPECT_TRUE(em<QLineEdit>("txtRegistro")->isEnabled());
    em<QCheckBox>("chkProcurarMarketplace")->setChecked(true);
    EXPECT_FALSE(em<QLineEdit>("txtRegistro")->isEnabled());
    EXPECT_EQ(pagina->info(),
              QString::fromUtf8("Você Não Pode Procurar Pelo Campo Número da PLP Em MarketPlace"));
    em<QCheckBox>("chkProcurarMarketplace")->setChecked(false);
    EXPECT_TRUE(em<QLineEdit>("txtRegistro")->isEnabled());
    EXPECT_EQ(ini("chkProcurarMarketplace"), "0");
}

// Choosing a print type stores its index and sets and stores the queue size from the table (index
// 8 gives 6); the checkbox is stored as ImprimeTres and a spin box change as QtdImpressao.
TEST_F(SearchPageTest, ChoosingAPrintTypeStoresItAndItsQueueSize) {
    em<QComboBox>("cmbAR")->setCurrentIndex(8);
    EXPECT_EQ(ini("TipoAR"), "8");
    EXPECT_EQ(em<QSpinBox>("SpinQtd")->value(), 6);
    EXPECT_EQ(ini("QtdImpressao"), "6");
    em<QCheckBox>("chkImp")->setChecked(true);
    EXPECT_EQ(ini("ImprimeTres"), "1");
    em<QCheckBox>("chkImp")->setChecked(false);
    EXPECT_EQ(ini("ImprimeTres"), "0");
    em<QSpinBox>("SpinQtd")->setValue(11);
    EXPECT_EQ(ini("QtdImpressao"), "11");
}

TEST_F(SearchPageTest, RemoveTakesOnlyTheSelectedEntryAndClearEmptiesAll) {
    remote.script(kScript, {{200, ""}});
    for (const char* registro : {"H1", "H2", "H3"}) {
        digita(registro);
    }
    em<QListWidget>("Lista")->clearSelection();
    // With no selected row, removal does nothing.
    em<QPushButton>("cmdRemoverDaFila")->click();
    EXPECT_EQ(pagina->fila().tamanho(), 3);
    // Row 1 is H2, the second entry.
    em<QListWidget>("Lista")->setCurrentRow(1);
    em<QPushButton>("cmdRemoverDaFila")->click();
    EXPECT_EQ(pagina->fila().registros(), QStringList({"H1", "H3"}));
    EXPECT_EQ(entradas(*em<QListWidget>("Lista")), QStringList({"H1", "H3"}));
    digita("H2");  // removed entries may be queued again
    EXPECT_EQ(pagina->fila().tamanho(), 3);
    // Clearing empties the queue and the list together.
    em<QPushButton>("cmdLimparFila")->click();
    EXPECT_TRUE(pagina->fila().vazia());
    EXPECT_EQ(em<QListWidget>("Lista")->count(), 0);
}

TEST_F(SearchPageTest, TheSettingsLoadSetsThePageAndEmptiesTheQueue) {
    remote.script(kScript, {{200, ""}});
    // A queued record, to show that loading the settings empties the queue.
    digita("I1");
    engine::GravaIni("ImpressaoAR", "CampoBusca", "4");
    engine::GravaIni("ImpressaoAR", "TipoAR", "10");
    engine::GravaIni("ImpressaoAR", "ImprimeTres", "1");
    engine::GravaIni("ImpressaoAR", "QtdImpressao", "2");
    engine::GravaIni("ImpressaoAR", "chkProcurarMarketplace", "1");
    pagina->carregaConfiguracao();
    EXPECT_EQ(em<QComboBox>("cmbCampoBusca")->currentIndex(), 4);
    EXPECT_EQ(em<QComboBox>("cmbAR")->currentIndex(), 10);
    // The print type is taken without its change handling: the stored size stays.
    EXPECT_EQ(em<QSpinBox>("SpinQtd")->value(), 2);
    EXPECT_TRUE(em<QCheckBox>("chkImp")->isChecked());
    EXPECT_TRUE(pagina->fila().vazia());
    // Field 4 with the marketplace option on is refused, as when the option is turned on over that
    // field.
    EXPECT_FALSE(em<QLineEdit>("txtRegistro")->isEnabled());
    EXPECT_EQ(pagina->info(),
              QString::fromUtf8("Você Não Pode Procurar Pelo Campo Número da PLP Em MarketPlace"));
    // The field's index is stored again on load.
    EXPECT_EQ(ini("CampoBusca"), "4");
}

TEST_F(SearchPageTest, TheSettingsLoadStopsAtAStoredNumberThatIsNoNumber) {
    engine::GravaIni("ImpressaoAR", "CampoBusca", "2");
    engine::GravaIni("ImpressaoAR", "ImprimeTres", "1");
    // An empty stored size cannot be read as a number.
    engine::GravaIni("ImpressaoAR", "QtdImpressao", "");
    engine::GravaIni("ImpressaoAR", "chkProcurarMarketplace", "1");
    // The load throws partway: the field and the print option set before the size keep their
    // values, but the marketplace option after it is not applied.
    EXPECT_THROW(pagina->carregaConfiguracao(), engine::EngineError);
    EXPECT_EQ(em<QComboBox>("cmbCampoBusca")->currentIndex(), 2);
    EXPECT_TRUE(em<QCheckBox>("chkImp")->isChecked());
    EXPECT_FALSE(em<QCheckBox>("chkProcurarMarketplace")->isChecked());
}

TEST_F(SearchPageTest, AStoredIndexOutsideTheListsSelectsNothing) {
    engine::GravaIni("ImpressaoAR", "CampoBusca", "9");
    engine::GravaIni("ImpressaoAR", "TipoAR", "-4");
    pagina->carregaConfiguracao();
    // An out-of-range index leaves each combo box with no selection, and the field's -1 is written
    // back over the stored 9.
    EXPECT_EQ(em<QComboBox>("cmbCampoBusca")->currentIndex(), -1);
    EXPECT_EQ(em<QComboBox>("cmbAR")->currentIndex(), -1);
    EXPECT_EQ(ini("CampoBusca"), "-1");
}

TEST_F(SearchPageTest, ASettingsFileThatCannotBeWrittenIsReportedAndThePageGoesOn) {
    // A file takes the place of the ini folder, so every settings write fails.
    ASSERT_TRUE(QDir(install.path("ini")).removeRecursively());
    install.writeFile("ini", "a file where the folder should be");
    em<QComboBox>("cmbAR")->setCurrentIndex(2);
    // The failed write shows an error dialog and the page goes on without throwing.
    EXPECT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().front().icon, platform::MessageBox::Icon::Error);
}

// The page as a person sees it, for a look at the layout.
TEST_F(SearchPageTest, Screenshot) {
    remote.script(kScript, {{200, ""}});
    digita("JT123456785BR");
    digita("JT123456799BR");
    pagina->resize(830, 520);
    pagina->show();
    const QPixmap imagem = pagina->grab();
    ASSERT_FALSE(imagem.isNull());
    // The image is kept in the temporary folder for a person to look at.
    const QString destino = QDir::tempPath() + "/qlk-search-page.png";
    EXPECT_TRUE(imagem.save(destino));
    const QImage pixels = imagem.toImage();
    const QPoint centro = em<QLabel>("lblInfo")->geometry().center();
    // The pixel 4 pixels inside the status label, at its vertical centre, must show the green
    // background.
    EXPECT_EQ(QColor(pixels.pixel(em<QLabel>("lblInfo")->x() + 4, centro.y())), QColor(0, 255, 0));
}

}  // namespace
}  // namespace qlk::shell
