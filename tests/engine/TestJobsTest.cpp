/*
 * Tests the generator of sample print jobs by writing TesteQlk.xml through GeraXmlTeste and
 * reading it back two ways: parse turns the XML into one ordered list of element name and text
 * pairs per record, and LerXml loads it into the data set that column then reads. The fixture
 * fixes the clock and stores the installation's authentication constant before each test, so dates
 * and authentication keys in the job can be predicted. column reads whatever data set is on disk,
 * so a test must call LerXml before it. A parameterized suite checks the service codes, additional
 * services and declared values that each kind writes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include "engine/Errors.h"
#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/Settings.h"
#include "engine/TestJobs.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine {
namespace {

// Written as the installation's constant by the fixture; aut_key values are checked against keys
// made from it, and changing it afterwards makes the job fail authentication.
const QString kConstante = QStringLiteral("QLKTESTJOB12");
// The fixed clock for every job; data_notafiscal is expected as "09/03/2026 14:25" and aut_key is
// built from this date.
const QDateTime kMoment(QDate(2026, 3, 9), QTime(14, 25, 41));

// One record of the written job: its elements in document order.
using Elements = QList<QPair<QString, QString>>;

// Depth 1 is the root, depth 2 starts a new record and depth 3 is one field. For
// <RECORDS><RECORD><a>x</a></RECORD></RECORDS> the result is one record holding ("a", "x"). A
// parse error is reported as a test failure, but the records read so far are still returned.
QList<Elements> parse(const QByteArray& xml) {
    QList<Elements> records;
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                records.append(Elements());
            } else if (depth == 3) {
                const QString name = reader.name().toString();
                records.last().append({name, reader.readElementText()});
                // readElementText consumes the field's end tag, so no EndElement token arrives for
                // it and the depth is lowered here.
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return records;
}

QStringList names(const Elements& record) {
    QStringList list;
    for (const auto& element : record) {
        list.append(element.first);
    }
    return list;
}

// Returns the first element with that name. nullopt means the element is absent, which is
// different from an empty text: ent_viz is expected absent and EtqSigla empty.
std::optional<QString> element(const Elements& record, const QString& name) {
    for (const auto& e : record) {
        if (e.first == name) {
            return e.second;
        }
    }
    return std::nullopt;
}

// Every print kind, and the third-copy codes.
QStringList allKinds() {
    // Kinds 1 to 48 except 27, which gives 47 kinds, plus six three-digit codes, for 53 in all.
    QStringList kinds;
    for (int kind = 1; kind <= 48; ++kind) {
        if (kind != 27) {
            kinds.append(QString::number(kind));
        }
    }
    return kinds + QStringList{"101", "104", "109", "110", "111", "112"};
}

class TestJobsTest : public ::testing::Test {
protected:
    TestJobsTest() {
        // The clock and the constant are set before any job is generated, because both go into the
        // keys.
        install.fixClock(kMoment);
        GravaIni("Autenticacao", "Constante", kConstante);
    }

    QList<Elements> generate(const QString& kind, int neighbour = 0) {
        GeraXmlTeste(kind, neighbour);
        return parse(install.readFile("TesteQlk.xml"));
    }

    // The data set column of every row.
    QStringList column(const char* name) const {
        // Column numbers start at 1, so the row index is one less.
        const int number = numeroColuna(QString::fromLatin1(name));
        QStringList values;
        for (const auto& row : lerDataSet(dataSetPath())) {
            values.append(QString::fromUtf8(row.value(number - 1)));
        }
        return values;
    }

    test::TempInstall install;
};

TEST_F(TestJobsTest, EveryKindReadsBackWithItsKeys) {
    for (const QString& kind : allKinds()) {
        SCOPED_TRACE(kind.toStdString());
        for (const int neighbour : {0, 1}) {
            const QList<Elements> records = generate(kind, neighbour);
            // These kinds, and every three-digit code, write 6 records; all other kinds write 8.
            const bool six =
                QStringList{"10", "12", "13", "30", "33", "40"}.contains(kind) || kind.size() == 3;
            ASSERT_EQ(records.size(), six ? 6 : 8);

            const RetornoXml result = LerXml(install.path("TesteQlk.xml"), false, 0);
            ASSERT_TRUE(result.Ok) << result.Texto.toStdString();
            EXPECT_EQ(ContadorRegistros, records.size());
            // A three-digit code is read back as the kind 100 below it: "104" gives tip_rel "4".
            const QString reduced = kind.size() == 3 ? QString::number(kind.toInt() - 100) : kind;
            EXPECT_EQ(column("tip_rel"), QStringList(records.size(), reduced));
            EXPECT_EQ(column("ect_reg")[1], "SS000000025BR");
            EXPECT_EQ(column("ent_viz"), QStringList(records.size(), neighbour == 1 ? "S" : "N"));
            EXPECT_EQ(
                column("nro_viz"),
                QStringList(
                    records.size(),
                    neighbour == 1 ? "No Vizinho, Rua Teste, 1500, Maximo 50 Caracteres" : ""));
        }
    }
}

TEST_F(TestJobsTest, DocumentIsOneLineOfLatin1WithTheDeclaredOrder) {
    GeraXmlTeste("1", 1);
    const QByteArray xml = install.readFile("TesteQlk.xml");
    EXPECT_TRUE(xml.startsWith(
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?><RECORDS><RECORD>"));
    EXPECT_TRUE(xml.endsWith("</RECORD></RECORDS>"));
    EXPECT_FALSE(xml.contains('\n'));
    EXPECT_FALSE(xml.contains('\r'));
    // The header declares iso-8859-1, but every byte must still be below 0x80.
    for (const char byte : xml) {
        ASSERT_LT(uchar(byte), 0x80);
    }
    const QList<Elements> records = parse(xml);
    ASSERT_EQ(records.size(), 8);
    for (const Elements& record : records) {
        for (const auto& [name, text] : record) {
            EXPECT_EQ(text, text.trimmed()) << name.toStdString();
        }
    }
    const QStringList first = names(records[0]);
    const QStringList head = first.mid(0, 30);
    EXPECT_EQ(head, QStringList({"tip_rel",         "exe_ver",           "rem_nom",
                                 "rem_log",         "rem_nro",           "rem_cpl",
                                 "rem_brr",         "rem_cid",           "rem_cep",
                                 "rem_uf",          "rem_pais",          "rem_tel",
                                 "des_nom",         "des_log",           "des_nro",
                                 "des_cpl",         "des_brr",           "des_cid",
                                 "des_uf",          "des_cep",           "des_pais",
                                 "des_tel",         "ent_viz",           "nro_viz",
                                 "mlivre_conteudo", "mlivre_quantidade", "mlivre_des_nick_email",
                                 "mlivre_sku",      "ect_reg",           "ect_srv"}));
    // Everything from aut_key up to the end of the first record must be these eleven names, in
    // this order.
    EXPECT_EQ(first.mid(first.indexOf("aut_key")),
              QStringList({"aut_key", "disc_conteudo_1", "disc_conteudo_2", "protocolo_autorizacao",
                           "data_notafiscal", "chave_acesso", "obs_notafiscal", "rem_ie", "rem_doc",
                           "des_doc", "nro_pedido"}));
    // Only the third record carries rfxidx, which the loop below also checks.
    EXPECT_EQ(names(records[2]).last(), "rfxidx");
}

TEST_F(TestJobsTest, RecordsFollowTheSampleValues) {
    const QList<Elements> records = generate("1");
    ASSERT_EQ(records.size(), 8);
    const Elements& r1 = records[0];
    EXPECT_EQ(element(r1, "exe_ver"), "2.3.0.0");
    EXPECT_EQ(element(r1, "ect_ARD"), "AR000000015PE");
    EXPECT_EQ(element(r1, "des_cpl"), *element(r1, "rem_cpl") + " - 39 Sem Checksum No PDF");
    EXPECT_EQ(element(r1, "des_tel")->size(), 10);
    EXPECT_EQ(element(r1, "rem_tel")->size(), 11);
    EXPECT_EQ(element(r1, "rem_cep")->size(), 8);
    EXPECT_EQ(element(r1, "des_cep"), element(r1, "rem_cep"));
    EXPECT_EQ(element(r1, "ctt_der"), element(r1, "rem_uf"));
    EXPECT_TRUE(element(r1, "lot_nom")->startsWith(*element(r1, "sigla_AD")));
    EXPECT_EQ(element(r1, "des_acd")->size(), 84);
    EXPECT_EQ(element(r1, "obs_notafiscal")->size(), 150);
    EXPECT_EQ(element(r1, "chave_acesso")->size(), 44);
    EXPECT_EQ(element(r1, "protocolo_autorizacao")->size(), 16);
    EXPECT_EQ(element(r1, "data_notafiscal"), "09/03/2026 14:25");
    // The key is built from the fixed date, the first record's tracking code and the
    // installation's constant.
    EXPECT_EQ(element(r1, "aut_key"),
              chaveAutenticacao(kMoment.date(), "SS000000015BR", kConstante));
    EXPECT_EQ(element(r1, "EtqSigla"), "");
    EXPECT_EQ(element(r1, "ent_viz"), std::nullopt);

    // Records differ in invoice data, tracking references and order numbers.
    const QStringList withInvoice = {"1", "3", "5", "6", "7", "8"};
    for (int n = 1; n <= 8; ++n) {
        const Elements& r = records[n - 1];
        const QString number = QString::number(n);
        SCOPED_TRACE(n);
        // The record number sits before the final "5BR": record 3 gives "SS000000035BR".
        EXPECT_EQ(element(r, "ect_reg"), "SS0000000" + number + "5BR");
        EXPECT_EQ(element(r, "not_num").has_value(), withInvoice.contains(number));
        // Tracking references appear on records 1, 3 and 6 to 8 only.
        EXPECT_EQ(element(r, "cod_rast").has_value(), n == 1 || n == 3 || n >= 6);
        EXPECT_EQ(element(r, "nro_pedido"), withInvoice.contains(number) ? number + "00001" : "");
        EXPECT_EQ(element(r, "rfxidx").has_value(), n == 3);
    }

    // The data set takes the items apart.
    ASSERT_TRUE(LerXml(install.path("TesteQlk.xml"), false, 0).Ok);
    // These totals come from the data set that LerXml builds from the item elements, not from the
    // XML directly.
    EXPECT_EQ(column("disc_total_qntd"), QStringList({"3", "1", "6", "6", "6", "6", "6", "6"}));
    EXPECT_EQ(column("disc_total_valor"),
              QStringList({"350,40", "5.000,20", "2.042,00", "2.042,00", "2.042,00", "2.042,00",
                           "2.042,00", "2.042,00"}));
    EXPECT_EQ(column("disc_total_peso")[2], "8,900");
    EXPECT_EQ(column("disc_cont_1")[1].size(), 142);
    EXPECT_EQ(column("disc_cont_2")[0].size(), 98);
    EXPECT_EQ(column("nelk")[0], "MV1234567");
}

// One expected outcome per kind. The three lists run in record order, and their length is the
// number of records the kind writes.
struct KindCase {
    const char* kind;
    QStringList services;
    QStringList additional;  // column ect_adc as the reader rewrites it
    QStringList declared;    // element ect_vdc; "-" where there is none
};

// Lets gtest name a failing parameter by its kind instead of dumping its raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << "kind " << c.kind;
}

class TestJobKindTest : public TestJobsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TestJobKindTest, ServicesFollowTheKind) {
    const KindCase& c = GetParam();
    const QList<Elements> records = generate(c.kind);
    ASSERT_EQ(records.size(), c.services.size());
    QStringList services;
    QStringList written;
    QStringList declared;
    for (const Elements& r : records) {
        services.append(*element(r, "ect_srv"));
        written.append(*element(r, "ect_adc"));
        // A record without ect_vdc is recorded as "-", so a missing element can be told apart from
        // an empty one.
        declared.append(element(r, "ect_vdc").value_or("-"));
    }
    EXPECT_EQ(services, c.services);
    EXPECT_EQ(declared, c.declared);
    ASSERT_TRUE(LerXml(install.path("TesteQlk.xml"), false, 0).Ok);
    // The written ect_adc texts are collected above but only compared after LerXml has rewritten
    // them, against the column.
    EXPECT_EQ(column("ect_adc"), c.additional);
}

// Six records' additional services, and kMixedValues holds the declared value of each one in the
// same position. The trailing space in the third entry is part of the expected column.
const QStringList kMixed = {"AR MP", "e-AR EE", "AR MP ", "e-AR MP VD", "AR MP", "e-AR MP VD"};
const QStringList kMixedValues = {"-", "-", "0,00", "100.22", "", "100,22"};
// Service 41300 of record 6 carries the service tables' " GF".
QStringList withGf(QStringList additional) {
    // The list is taken by value, so shared lists such as kMixed stay unchanged when they are
    // passed in.
    additional[5] += " GF";
    return additional;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TestJobKindTest,
    ::testing::Values(
        KindCase{
            "101", {"100014", "76678", "10001", "10101", "101014", "100014"}, kMixed, kMixedValues},
        KindCase{"44",
                 {"80101", "3050", "3085", "3085", "3085", "3085", "3085", "3085"},
                 QStringList(8, "e-AR MP"),
                 QStringList(8, "-")},
        KindCase{"45",
                 {"12556", "76678", "3891", "14745", "40096", "41300", "40215", "4227"},
                 withGf(QStringList(8, "e-AR MP")),
                 QStringList(8, "-")},
        KindCase{"2",
                 {"12556", "76678", "3891", "14745", "40096", "41300", "40215", "4227"},
                 withGf(QStringList(8, "AR MP")),
                 QStringList(8, "-")},
        KindCase{
            "13", {"10065", "14982", "20109", "14338", "14591", "20014"}, kMixed, kMixedValues},
        KindCase{"36",
                 {"10065", "14982", "20109", "14338", "14591", "20014", "20014", "20014"},
                 kMixed + QStringList{"e-AR MP VD", "e-AR MP VD"},
                 kMixedValues + QStringList{"100,22", "100,22"}},
        KindCase{"10",
                 {"12556", "76678", "3891", "14745", "40096", "41300"},
                 withGf(kMixed),
                 kMixedValues},
        KindCase{"43",
                 {"12556", "76678", "3891", "14745", "40096", "41300", "40215", "4227"},
                 withGf(kMixed) + QStringList{"e-AR MP VD", "e-AR MP VD"},
                 kMixedValues + QStringList{"100,22", "100,22"}}));

TEST_F(TestJobsTest, AccountCodeByKind) {
    for (const char* kind : {"28", "29", "30"}) {
        // Each generate call writes the job again. For these three kinds the account field repeats
        // the sender's postal code.
        EXPECT_EQ(element(generate(kind)[0], "vis_NELK"), element(generate(kind)[0], "rem_cep"));
    }
    // For kind 4 the account is nine characters: two capital letters, then a number above zero.
    const QString account = *element(generate("4")[0], "vis_NELK");
    EXPECT_EQ(account.size(), 9);
    EXPECT_TRUE(account[0].isUpper() && account[1].isUpper());
    EXPECT_EQ(account.mid(2).toInt() > 0, true);
}

TEST_F(TestJobsTest, DeletesTheDataSetAndReplacesTheJob) {
    // A stale data set and an oversized job are written first. Generating must delete the first
    // and replace the second, leaving 8 parsed records.
    install.writeFile("ImpQlk.csv", "old;\r\n");
    install.writeFile("TesteQlk.xml", QByteArray(100000, 'x'));
    GeraXmlTeste("5", 0);
    EXPECT_FALSE(install.exists("ImpQlk.csv"));
    EXPECT_EQ(parse(install.readFile("TesteQlk.xml")).size(), 8);
}

TEST_F(TestJobsTest, SameMinuteSameBytesNextDayOtherKeys) {
    GeraXmlTeste("7", 1);
    const QByteArray first = install.readFile("TesteQlk.xml");
    // 14:25:41 plus 15 seconds is still in the same minute, so the job must come out byte for byte
    // the same.
    install.fixClock(kMoment.addSecs(15));
    GeraXmlTeste("7", 1);
    EXPECT_EQ(install.readFile("TesteQlk.xml"), first);

    // One day later the key changes, because it is built from the date.
    install.fixClock(kMoment.addDays(1));
    GeraXmlTeste("7", 1);
    const QList<Elements> before = parse(first);
    const QList<Elements> after = parse(install.readFile("TesteQlk.xml"));
    EXPECT_NE(element(after[0], "aut_key"), element(before[0], "aut_key"));
}

TEST_F(TestJobsTest, JobMadeBeforeMidnightIsRefusedAfterIt) {
    // The job is generated two seconds before midnight and read three seconds after it. The key's
    // date no longer matches the clock, so LerXml refuses the job with kAutenticacaoInvalida.
    install.fixClock(QDateTime(QDate(2026, 3, 9), QTime(23, 59, 58)));
    GeraXmlTeste("1", 0);
    install.fixClock(QDateTime(QDate(2026, 3, 10), QTime(0, 0, 1)));
    const RetornoXml result = LerXml(install.path("TesteQlk.xml"), false, 0);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Texto, kAutenticacaoInvalida);
}

TEST_F(TestJobsTest, KeysNeedTheInstallationsConstant) {
    GeraXmlTeste("1", 0);
    // The constant is changed after the job is written, so its keys no longer match.
    GravaIni("Autenticacao", "Constante", "OUTRACONST12");
    EXPECT_EQ(LerXml(install.path("TesteQlk.xml"), false, 0).Texto, kAutenticacaoInvalida);
}

TEST_F(TestJobsTest, JobThatCannotBeWrittenThrowsAfterTheDataSetIsGone) {
    install.writeFile("ImpQlk.csv", "old;\r\n");
    // A folder in the job's place: it can be neither deleted nor replaced.
    install.writeFile("TesteQlk.xml/inside", "x");
    EXPECT_THROW(GeraXmlTeste("1", 0), EngineError);
    EXPECT_FALSE(install.exists("ImpQlk.csv"));
    EXPECT_EQ(install.readFile("TesteQlk.xml/inside"), "x");
}

}  // namespace
}  // namespace qlk::engine
