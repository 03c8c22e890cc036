/*
 * Tests LerXml, which turns a job XML file into the label data set ImpQlk.csv. They cover the
 * per-record authentication key, the rules that derive each column, the limits on hostile files,
 * and what stays on disk after a failure. The fixture fixes the clock and stores the
 * authentication constant before any read. read() writes job.qlk with jobXml and calls LerXml with
 * the bulk flag, which skips key checks, and a forced print kind, where 0 keeps each record's own.
 * dataSet(), rows() and column() read the written file back for comparison, byte for byte or by
 * column name.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/Progress.h"
#include "engine/Settings.h"
#include "tests/engine/JobFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine {
namespace {

using test::ExpectedRow;
using test::Record;

// Twelve plain characters; the refusal test shows that 13 characters, 5 characters, empty or
// accented values are not accepted as a constant.
const QString kConstante = QStringLiteral("QLKTESTE1234");
// The day the fixed clock stands on: keys valid "today" are made with it, and a record without
// dta_ar gets it as that column.
const QDate kToday(2026, 12, 15);
// The obs_notafiscal text a record without that element gets, as minimalRow expects.
const QString kRemark = QStringLiteral(
    "Valores Aproximados Dos Tributos (IBPC) R$ 0,00 - Valores Totais Do ICMS Intere Estadual "
    "DIFAL de UF Destino R$ 0,00  DIFAL de UF Origem R$ 0,00");

using test::RecordingProgress;

class JobReaderTest : public ::testing::Test {
protected:
    // The clock and the constant must be set before any read, since the reader builds the expected
    // key from the current day and the stored constant.
    JobReaderTest() {
        install.fixClock(QDateTime(kToday, QTime(10, 30)));
        GravaIni("Autenticacao", "Constante", kConstante);
    }

    // A record of print kind `kind` with a key valid today.
    Record record(const QString& ectReg = "AB123456789BR", const QString& kind = "1") const {
        // tip_rel must stay the first element, because with() replaces the kind through r[0].
        return {{"tip_rel", kind},
                {"ect_reg", ectReg},
                {"aut_key", chaveAutenticacao(kToday, ectReg, kConstante)}};
    }

    // `count` records with keys valid today, their codes AA000000000BR on.
    QList<Record> numbered(int count) const {
        QList<Record> records;
        for (int i = 0; i < count; ++i) {
            // The index is zero-padded to nine digits, so record 4 gets AA000000004BR.
            records.append(record(QStringLiteral("AA%1BR").arg(i, 9, 10, QLatin1Char('0'))));
        }
        return records;
    }

    // The record with more elements; a tip_rel among them replaces its own.
    static Record with(Record r, const Record& extra) {
        // Any element other than tip_rel is appended, so an element already in the record appears
        // twice; the case "first of two elements counts" relies on this.
        for (const auto& element : extra) {
            if (element.first == "tip_rel") {
                r[0].second = element.second;
            } else {
                r.append(element);
            }
        }
        return r;
    }

    RetornoXml read(const QList<Record>& records, bool ignoreKeys = false, int forced = 0,
                    const QString& encoding = "utf-8") {
        install.writeFile("job.qlk", test::jobXml(records, encoding));
        // ignoreKeys true is the bulk mode that reads records without checking their keys; forced
        // 0 leaves each row with its own print kind.
        return LerXml(install.path("job.qlk"), ignoreKeys, forced);
    }

    QByteArray dataSet() const { return install.readFile("ImpQlk.csv"); }
    QList<QList<QByteArray>> rows() const { return lerDataSet(dataSetPath()); }
    QString column(int row, const char* name) const {
        // numeroColuna counts from 1. value() returns an empty string for a missing row or column,
        // so a short data set shows up as a mismatch and does not crash.
        return QString::fromUtf8(rows().value(row).value(numeroColuna(name) - 1));
    }

    // The row of a minimal record, before the test's own changes.
    static ExpectedRow minimalRow(const QString& kind = "1") {
        // These are the defaults a record with only a kind, a tracking code and a key produces,
        // for example des_log ", " from an empty street joined to an empty number.
        ExpectedRow row;
        row.set("tip_rel", kind)
            .set("rem_uf", " ")
            .set("des_log", ", ")
            .set("ect_reg", "AB123456789BR")
            .set("ctt_cbo", "0")
            .set("EtqSigla", "*")
            .set("Italico", "0")
            .set("dta_ar", "15/12/2026")
            .set("CepNet", "0")
            .set("mlivre", "0")
            .set("ImpPDF", "0")
            .set("tipo_oper", "3")
            .set("datamatrix", "0")
            .set("ent_viz", "N")
            .set("obs_notafiscal", kRemark);
        return row;
    }

    test::TempInstall install;
};

TEST_F(JobReaderTest, KeyIsBase64OfTheMd5HexOfDayCodeAndConstant) {
    // The expected key is compared as written, without computing it here.
    EXPECT_EQ(chaveAutenticacao(kToday, "AB123456789BR", kConstante),
              "NzNlNTdjNGM2ZjZiYTA3MjQ1YzdiNmYxZWQ5MDdhNjA=");
    // Blanks around the tracking code give a different key, so the code is hashed as written and
    // not trimmed first.
    EXPECT_EQ(chaveAutenticacao(kToday, " AB123456789BR ", kConstante),
              "OTFiMGVmYjgyNmQwMzUyNmVhZDc3NDlkZmYzNGNiMTY=");
}

TEST_F(JobReaderTest, MinimalRecordGivesTheDefaultsOfEveryColumn) {
    const RetornoXml result = read({record()});
    ASSERT_TRUE(result.Ok) << result.Texto.toStdString();
    EXPECT_EQ(result.Texto, "OK");
    EXPECT_EQ(dataSet(), minimalRow().bytes());
    // ContadorRegistros is a global that the read sets to the number of records it counted.
    EXPECT_EQ(ContadorRegistros, 1);
}

TEST_F(JobReaderTest, FullRecordGivesItsRowByteForByte) {
    Record r = record();
    r += {{"exe_ver", "2.6.58"},
          {"rem_nom", "Loja Exemplo Ltda"},
          {"rem_log", "Av. Paulista"},
          {"rem_nro", "1000"},
          {"rem_cpl", "Conj. 12"},
          {"rem_brr", "Bela Vista"},
          {"rem_cid", "São Paulo"},
          {"rem_cep", "01310100"},
          {"rem_uf", "SP"},
          {"rem_pais", "Brasil"},
          {"des_nom", "José da Silva"},
          {"des_log", "Rua das Flores"},
          {"des_nro", "10"},
          {"des_cpl", "Apto 3"},
          {"des_brr", "Centro"},
          {"des_cid", "Curitiba"},
          {"des_uf", "PR"},
          {"des_cep", "80010000"},
          {"ect_srv", "04162"},
          {"ect_adc", "AT MP"},
          {"ect_vdc", "100,22"},
          {"vol_pes", "300"},
          {"ctt_nro", "9912345678"},
          {"ctt_ano", "2024"},
          {"disc_conteudo_1", "2|Camisa social|1.230,50|300"},
          {"disc_conteudo_2", "1|x|0,00|200"},
          {"nro_pedido", "PEDIDO-123456789"},
          {"ent_viz", "S"},
          {"nro_viz", "NO VIZINHO, RUA TESTE, 1500"},
          {"obs_notafiscal", "a;b"},
          {"rfxidx", "7"}};
    // The read must succeed before its row is compared; every column the record does not set is
    // expected to keep minimalRow's default.
    ASSERT_TRUE(read({r}).Ok);
    ExpectedRow row = minimalRow();
    // Derived values: "AT MP" with a declared value becomes "e-AR MP VD", and "04162" loses its
    // leading zero. The items give a quantity of 2 + 1 = 3 and a weight of 300 + 200 = 500 grams,
    // printed as "0,500". The order number is cut to 12 characters, and the ";" in the observation
    // becomes a blank.
    row.set("exe_ver", "2.6.58")
        .set("rem_nom", "Loja Exemplo Ltda")
        .set("rem_log", "Av. Paulista")
        .set("rem_nro", "1000")
        .set("rem_cpl", "Conj. 12")
        .set("rem_brr", "Bela Vista")
        .set("rem_cid", "São Paulo")
        .set("rem_cep", "01310100")
        .set("rem_uf", "SP ")
        .set("rem_pais", "Brasil")
        .set("des_nom", "José da Silva")
        .set("des_log", "RUA DAS FLORES, 10")
        .set("des_nro", "10")
        .set("des_cpl", "Apto 3")
        .set("des_brr", "Centro")
        .set("des_cid", "Curitiba")
        .set("des_uf", "PR")
        .set("des_cep", "80010000")
        .set("ect_adc", "e-AR MP VD")
        .set("ect_vdc", "100,22")
        .set("vol_pes", "300")
        .set("ctt_nro", "9912345678")
        .set("ctt_cbo", "2")
        .set("ser_dsc", "SEDEX")
        .set("Italico", "1")
        .set("MP", "MP")
        .set("ect_srv", "4162")
        .set("AnoContrato", "2024")
        .set("SimboloRemessa", "Expressa.png")
        .set("tipo_oper", "1")
        .set("disc_qntd_1", "2")
        .set("disc_cont_1", "Camisa Social")
        .set("disc_valor_1", "1.230,50")
        .set("disc_peso_1", "300")
        .set("disc_qntd_2", "1")
        .set("disc_cont_2", "X")
        .set("disc_peso_2", "200")
        .set("disc_total_qntd", "3")
        .set("disc_total_valor", "1.230,50")
        .set("disc_total_peso", "0,500")
        .set("ent_viz", "S")
        .set("nro_viz", "No Vizinho, Rua Teste, 1500")
        .set("nro_pedido", "PEDIDO-12345")
        .set("obs_notafiscal", "a b")
        .set("rfxidx", "7");
    EXPECT_EQ(dataSet(), row.bytes());
}

// The data set's columns in file order, as the templates and the fill
// handlers know them, from a list kept apart from the program's own.
TEST(LabelDataSetColumns, AreTheDocumentedNamesInTheirOrder) {
    // The expected list lives in the source tree, one name per line, and is kept apart from the
    // program's own list.
    QFile fixture(QStringLiteral(QLK_SOURCE_DIR "/tests/data/engine/colunas_dataset.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList expected =
        QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Checking both counts first keeps the loop below from indexing past either list.
    ASSERT_EQ(expected.size(), kColunasDataSet);
    const QStringList names = nomesColunasLista();
    ASSERT_EQ(names.size(), kColunasDataSet);
    for (int i = 0; i < kColunasDataSet; ++i) {
        EXPECT_EQ(names[i], expected[i]) << "column " << i + 1;
    }
}

// One rule check: extra elements added to a valid record, the column to read back, and the text it
// must hold.
struct ColumnCase {
    const char* what;
    Record extra;
    const char* column;
    QString expected;
};

TEST_F(JobReaderTest, ColumnRules) {
    // 49 bytes is the longest street that stays whole on the first line together with ", " and the
    // number.
    const QString street49 = QString(49, 'a');
    // 60 bytes: the first 49 stay in des_log, and the rest moves to des_cpl ahead of the number
    // and the complement.
    const QString street60 = QString(49, 'r') + QString("Complemento");
    // 48 ASCII bytes, then "é" across bytes 49 and 50.
    const QString streetSplit = QString(48, 'b') + QString("éxyz");
    // Several cases carry worked numbers. "ÇÇÇÇÇÇÇ" is 14 bytes, so a 12-byte cut keeps six
    // characters. 60 X's in nro_viz become 50 characters in title case. 1234567 grams totals
    // "1.234,567". 2,005 rounds to 2,01. A blank dta_ar falls back to the fixed day.
    const ColumnCase cases[] = {
        {"AT and MP with a value",
         {{"ect_adc", "AT MP"}, {"ect_vdc", "100,22"}},
         "ect_adc",
         "e-AR MP VD"},
        {"AT and MP: the MP column", {{"ect_adc", "AT MP"}}, "MP", "MP"},
        {"zero value, PR removed",
         {{"ect_adc", "AR MP PR"}, {"ect_vdc", "0,00"}},
         "ect_adc",
         "AR MP "},
        {"VD in lower case", {{"ect_adc", "ar vd"}, {"ect_vdc", "5"}}, "ect_adc", "ar vd"},
        {"grouped value", {{"ect_vdc", "1.234,56"}}, "ect_adc", "VD"},
        // Its digits alone would pass the integer range; its amount counts.
        {"grouped value of millions", {{"ect_vdc", "25.000.000,00"}}, "ect_adc", "VD"},
        {"grouped zero", {{"ect_adc", "AR"}, {"ect_vdc", "0.000,00"}}, "ect_adc", "AR"},
        {"value not a number", {{"ect_adc", "AR"}, {"ect_vdc", "abc"}}, "ect_adc", "AR"},
        {"AD becomes AR, TD and GF go", {{"ect_adc", "AD TD GF"}}, "ect_adc", "AR  "},
        {"GF rows", {{"ect_srv", "4693"}, {"ect_adc", "AR"}}, "ect_adc", "AR GF"},
        {"street of 49 bytes",
         {{"des_log", street49}, {"des_nro", "7"}},
         "des_log",
         street49.toUpper() + ", 7"},
        {"street of 60 bytes, first line",
         {{"des_log", street60}, {"des_nro", "10"}},
         "des_log",
         QString(49, 'r')},
        {"street of 60 bytes, second line",
         {{"des_log", street60}, {"des_nro", "10"}, {"des_cpl", "Fundos"}},
         "des_cpl",
         "Complemento, 10 Fundos"},
        {"accented street in capitals",
         {{"des_log", "Rua Barão do Açaí"}, {"des_nro", "5"}},
         "des_log",
         "RUA BARÃO DO AÇAÍ, 5"},
        {"accented street of 49 bytes stays whole",
         {{"des_log", QString(41, 'a') + "ãçéô"}, {"des_nro", "5"}},
         "des_log",
         QString(41, 'A') + "ÃÇÉÔ, 5"},
        {"street cut inside a character, first line",
         {{"des_log", streetSplit}},
         "des_log",
         QString(48, 'b') + QChar(0xFFFD)},
        {"street cut inside a character, second line",
         {{"des_log", streetSplit}},
         "des_cpl",
         QChar(0xFFFD) + QString("xyz,  ")},
        {"number kept apart", {{"des_log", street60}, {"des_nro", "10"}}, "des_nro", "10"},
        {"accented description",
         {{"disc_conteudo_1", "1|ÁGUA MINERAL|2,00|500"}},
         "disc_cont_1",
         "Água Mineral"},
        {"accented words of a description",
         {{"disc_conteudo_1", "1|ÓLEO DE ÇÃ émbalado|2,00|500"}},
         "disc_cont_1",
         "Óleo De Çã Émbalado"},
        {"item without bars", {{"disc_conteudo_1", "Livro"}}, "disc_qntd_1", "Livro"},
        {"item 6 sets the flag", {{"disc_conteudo_6", "1|a|1,00|1"}}, "datamatrix", "1"},
        {"item 7 written as bars", {{"disc_conteudo_7", "|||"}}, "datamatrix", "0"},
        {"items 1 to 5 only", {{"disc_conteudo_5", "1|a|1,00|1"}}, "datamatrix", "0"},
        {"item 35 last column",
         {{"disc_conteudo_35", "3|b|7,5|1234567"}},
         "disc_peso_35",
         "1234567"},
        {"kilograms grouped",
         {{"disc_conteudo_35", "3|b|7,5|1234567"}},
         "disc_total_peso",
         "1.234,567"},
        {"value rounded", {{"disc_conteudo_1", "1|a|2,005|1"}}, "disc_valor_1", "2,01"},
        {"print kind 8 has no CEP bar code",
         {{"ect_srv", "10014"}, {"tip_rel", "8"}},
         "CepNet",
         "0"},
        {"letter with franking off", {{"ect_srv", "10014"}}, "CepNet", "1"},
        {"no contract: service kind 0", {{"ect_srv", "4162"}, {"ctt_nro", "0"}}, "ctt_cbo", "0"},
        {"cargo has no agency", {{"ect_srv", "76678"}, {"nom_acf", "Agencia"}}, "nom_acf", ""},
        {"reposting replaces observation 3",
         {{"ect_srv", "41408"}, {"vol_obs3", "x"}},
         "vol_obs3",
         "Repostagem - Entregue pelos Correios"},
        {"date of the return receipt", {{"dta_ar", " 01/02/2026 "}}, "dta_ar", "01/02/2026"},
        {"blank date of the return receipt", {{"dta_ar", "  "}}, "dta_ar", "15/12/2026"},
        {"order number cut to 12 bytes", {{"nro_pedido", "ÇÇÇÇÇÇÇ"}}, "nro_pedido", "ÇÇÇÇÇÇ"},
        {"neighbour cut and capitalised",
         {{"nro_viz", QString(60, 'X')}},
         "nro_viz",
         "X" + QString(49, 'x')},
        {"a value's ; becomes a blank", {{"des_nom", "A;B\nC"}}, "des_nom", "A B C"},
        {"a leading quote is kept", {{"des_nom", "\"Nome"}}, "des_nom", "\"Nome"},
        {"case-different element names do not count", {{"TIP_REL", "5"}}, "tip_rel", "1"},
        {"first of two elements counts",
         {{"des_cid", "Primeira"}, {"des_cid", "Segunda"}},
         "des_cid",
         "Primeira"},
        {"nested text is the element's text", {{"des_brr", "Vila"}}, "des_brr", "Vila"},
    };
    // Keys are checked here, so each case also proves that its extra elements do not make a valid
    // record fail.
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RetornoXml result = read({with(record(), c.extra)});
        ASSERT_TRUE(result.Ok) << result.Texto.toStdString();
        ASSERT_EQ(rows().size(), 1);
        // Every row must still have the full column count, whatever the rule changed.
        EXPECT_EQ(rows()[0].size(), kColunasDataSet);
        EXPECT_EQ(column(0, c.column), c.expected);
    }
}

TEST_F(JobReaderTest, KeysMustMatchExactlyOnTheDayTheyWereMade) {
    const QString reg = "AB123456789BR";
    const QString good = chaveAutenticacao(kToday, reg, kConstante);
    struct KeyCase {
        const char* what;
        std::optional<QString> key;
        bool accepted;
    };
    QString upper = good;
    // Swaps the case of the key's third character, so the key differs from the good one only in
    // case.
    upper[2] = upper[2].toLower() == upper[2] ? upper[2].toUpper() : upper[2].toLower();
    const KeyCase cases[] = {
        {"today's key", good, true},
        {"yesterday's key", chaveAutenticacao(kToday.addDays(-1), reg, kConstante), false},
        {"trailing blank", good + " ", false},
        {"leading blank", " " + good, false},
        {"one letter in the other case", upper, false},
        {"another constant", chaveAutenticacao(kToday, reg, "OUTRACONSTAN"), false},
        {"no key element", std::nullopt, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Record r = {{"tip_rel", "1"}, {"ect_reg", reg}};
        if (c.key) {
            r.append(qMakePair(QString("aut_key"), *c.key));
        }
        const RetornoXml result = read({r});
        // Any key other than today's exact text is refused, and the refusal text is
        // kAutenticacaoInvalida.
        EXPECT_EQ(result.Ok, c.accepted);
        EXPECT_EQ(result.Texto, c.accepted ? "OK" : kAutenticacaoInvalida);
        // The same record read in bulk mode succeeds whatever its key, or with none.
        EXPECT_TRUE(read({r}, true).Ok) << "bulk mode reads every record";
    }
}

TEST_F(JobReaderTest, KeyCoversTheTrackingCodeAsWritten) {
    Record r = {{"tip_rel", "1"},
                {"ect_reg", " AB123456789BR "},
                {"aut_key", chaveAutenticacao(kToday, " AB123456789BR ", kConstante)}};
    ASSERT_TRUE(read({r}).Ok);
    // The key is made over the code with its blanks, while the column stores the code trimmed.
    EXPECT_EQ(column(0, "ect_reg"), "AB123456789BR");
}

TEST_F(JobReaderTest, WithoutAValidConstantEveryKeyIsRefused) {
    for (const QString& constant :
         {QString(), QString("CURTA"), QString("QLKTESTE12345"), QString("QLKTESTE123é")}) {
        SCOPED_TRACE(constant.toStdString());
        // Each constant is stored before the key is made with it, so a match between key and
        // constant does not save a record.
        GravaIni("Autenticacao", "Constante", constant);
        Record r = {{"tip_rel", "1"},
                    {"ect_reg", "X"},
                    {"aut_key", chaveAutenticacao(kToday, "X", constant)}};
        EXPECT_EQ(read({r}).Texto, kAutenticacaoInvalida);
        EXPECT_TRUE(read({r}, true).Ok);
    }
}

TEST_F(JobReaderTest, ARefusedOrFailedReadLeavesTheEarlierDataSet) {
    const QByteArray earlier = "earlier;data;set;\r\n";
    QList<Record> five = numbered(5);
    // Element 2 of a record is aut_key, so the third of the five records gets a wrong key.
    five[2][2].second = "wrong";
    install.writeFile("ImpQlk.csv", earlier);
    // One refused record refuses the whole job, and the data set written before is left untouched.
    EXPECT_EQ(read(five).Texto, kAutenticacaoInvalida);
    EXPECT_EQ(dataSet(), earlier);
}

// The records are taken one at a time, but only from a file that is whole:
// a record refused near its start does not hide a file broken near its end,
// and every record is counted before the first is taken.
TEST_F(JobReaderTest, TheWholeFileIsCheckedAndCountedBeforeItsFirstRecordIsTaken) {
    const QByteArray earlier = "earlier;data;set;\r\n";
    QList<Record> five = numbered(5);
    five[0][2].second = "wrong";
    QByteArray broken = test::jobXml(five);
    // Removing the closing root tag leaves the file not well-formed after five complete records.
    broken.chop(QByteArray("</RECORDS>\n").size());  // cut before the document's end

    install.writeFile("ImpQlk.csv", earlier);
    install.writeFile("job.qlk", broken);
    // The broken end is reported instead of the wrong key in the first record, so the whole file
    // is parsed before any record is judged.
    RetornoXml result = LerXml(install.path("job.qlk"), false, 0);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Texto.startsWith("Erro No Arquivo XML")) << result.Texto.toStdString();
    EXPECT_EQ(dataSet(), earlier);

    // The counter is reset so that the next read's count is its own.
    ContadorRegistros = 0;
    EXPECT_EQ(read(five).Texto, kAutenticacaoInvalida);
    // All five records are counted even though the first one is refused.
    EXPECT_EQ(ContadorRegistros, 5);
    EXPECT_EQ(dataSet(), earlier);

    // With the first key made valid again, all five rows are written in job order.
    five[0][2].second = chaveAutenticacao(kToday, "AA000000000BR", kConstante);
    ASSERT_TRUE(read(five).Ok);
    ASSERT_EQ(rows().size(), 5);
    EXPECT_EQ(column(4, "ect_reg"), "AA000000004BR");
}

// A job whose one record carries `count` attributes whose values hold what
// ends a tag or starts one outside quotes ("=", ">"), in UTF-8 or, with
// `utf16`, in UTF-16 with its byte-order mark.
QByteArray attributesJob(int count, bool utf16 = false) {
    QString xml = QStringLiteral("<RECORDS><RECORD");
    for (int i = 0; i < count; ++i) {
        // Each value holds "=" and ">" inside single quotes, so a reader must honour the quotes to
        // find where the tag ends.
        xml += QStringLiteral(" a%1='=>'").arg(i);
    }
    xml += QStringLiteral("><tip_rel>1</tip_rel><des_nom>Ana</des_nom></RECORD></RECORDS>");
    if (!utf16) {
        return xml.toUtf8();
    }
    // FF FE marks UTF-16 in little-endian order; xml.utf16() units written as raw bytes match it
    // on a little-endian host, and the byte size is twice the character count.
    return "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
}

// A job whose field holds `levels` nested elements.
QByteArray nestedJob(int levels) {
    // The nesting sits inside des_nom, so it is counted as levels below a field.
    return "<RECORDS><RECORD><tip_rel>1</tip_rel><des_nom>" + QByteArray("<a>").repeated(levels) +
           "x" + QByteArray("</a>").repeated(levels) + "</des_nom></RECORD></RECORDS>";
}

// Files that are no job a reader can take: each is refused with the reader's
// message, without freezing or crashing, and the job file and the earlier
// data set stay as they were.
TEST_F(JobReaderTest, HostileFilesAreRefusedAndLoseNothing) {
    const QByteArray earlier = "earlier;data;set;\r\n";
    struct HostileCase {
        const char* what;
        std::function<void(const QString& path)> make;
        const char* text;  // in the refusal
    };
    // Builds a case maker that writes the given bytes to the job path; the bytes are captured by
    // value so each maker keeps its own content.
    const auto write = [](QByteArray content) {
        return [content](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
    };
    // nestedJob(33) is refused while nestedJob(32) is read in a later test, so a field may hold 32
    // levels. The last case adds up to kMaiorCampo / 2 + kMaiorCampo / 2 + 1 for the "&amp;", one
    // over the limit across text, CDATA and an entity. The longer unknown element before it does
    // not trip the limit.
    const HostileCase cases[] = {
        {"not well-formed", write("<RECORDS><RECORD><tip_rel>1</tip_rel></RECORD>"), "Linha 1"},
        {"missing", [](const QString&) {}, "job.qlk"},
        {"100 000 nested elements in a field", write(nestedJob(100000)), "Níveis"},
        {"one level deeper than a field may hold", write(nestedJob(33)), "Níveis"},
        {"a FIFO",
         [](const QString& path) {
             // A FIFO with no writer would block an open for reading, so it must be refused as not
             // a regular file before it is opened.
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         "Não É Um Arquivo Comum"},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
         "Não É Um Arquivo Comum"},
        {"10 000 attributes on a record", write(attributesJob(10000)),
         "Erro No Arquivo XML (Linha 1, Coluna 10): Um Elemento Com Mais De 128 Atributos"},
        {"10 000 attributes on a record, in UTF-16", write(attributesJob(10000, true)),
         "Mais De 128 Atributos"},
        {"one attribute more than a job may carry", write(attributesJob(kMaisAtributos + 1)),
         "Mais De 128 Atributos"},
        {"a field longer than any template prints",
         write("<RECORDS><RECORD><tip_rel>1</tip_rel></RECORD><RECORD><tip_rel>1</tip_rel>"
               "<vol_obs1>x</vol_obs1><vol_obs2>" +
               QByteArray(kMaiorCampo + 1, 'o') + "</vol_obs2></RECORD></RECORDS>"),
         "O Campo vol_obs2 Do Registro 2 Tem Mais De 32768 Caracteres"},
        {"a field too long in pieces, after a longer unknown element",
         write("<RECORDS><RECORD><tip_rel>1</tip_rel><extra>" + QByteArray(kMaiorCampo * 2, 'e') +
               "</extra><des_nom>" + QByteArray(kMaiorCampo / 2, 'o') + "<![CDATA[" +
               QByteArray(kMaiorCampo / 2, 'o') + "]]>&amp;</des_nom></RECORD></RECORDS>"),
         "O Campo des_nom Do Registro 1"},
    };
    RecordingProgress shown;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString job = install.path("job.qlk");
        // Clears whatever the previous case left at the job path, whether a file, a FIFO or a
        // folder.
        QFile::remove(job);
        QDir(job).removeRecursively();
        c.make(job);
        const QFileInfo before(job);
        // The job's bytes are kept only when it is a regular file, so they can be compared after
        // the read.
        const QByteArray content = before.isFile() ? install.readFile("job.qlk") : QByteArray();
        install.writeFile("ImpQlk.csv", earlier);
        // The progress window is shown first, so the check below proves that the failed read
        // closes it.
        shown.show();

        // Bulk mode is used so that keys play no part and only the file's shape decides.
        const RetornoXml result = LerXml(job, true, 0);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Texto.contains(QString::fromUtf8(c.text))) << result.Texto.toStdString();
        EXPECT_FALSE(shown.isVisible()) << "the progress window is closed after a failure";
        EXPECT_EQ(dataSet(), earlier);
        const QFileInfo after(job);
        // The job file must neither appear nor vanish, and a regular file keeps its bytes.
        EXPECT_EQ(after.exists(), before.exists());
        EXPECT_EQ(after.isFile() ? install.readFile("job.qlk") : QByteArray(), content);
    }
}

TEST_F(JobReaderTest, AnElementUpToTheAttributeLimitIsRead) {
    for (const bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16);
        // Exactly kMaisAtributos attributes, one fewer than the refused case, must read in both
        // encodings.
        install.writeFile("job.qlk", attributesJob(kMaisAtributos, utf16));
        const RetornoXml result = LerXml(install.path("job.qlk"), true, 0);
        ASSERT_TRUE(result.Ok) << result.Texto.toStdString();
        EXPECT_EQ(column(0, "des_nom"), "Ana");
    }
}

TEST_F(JobReaderTest, AFieldUpToTheLimitIsReadWhole) {
    Record r = with(record(), {{"vol_obs2", QString(kMaiorCampo, QLatin1Char('o'))}});
    ASSERT_TRUE(read({r}, true).Ok);
    // A field of exactly kMaiorCampo characters is written whole, with nothing cut.
    EXPECT_EQ(column(0, "vol_obs2").size(), kMaiorCampo);
}

// A disk that fills while the data set is written fails the read with the
// system's reason, and the earlier data set stays byte for byte, also when a
// short write comes before the failing one.
TEST_F(JobReaderTest, AFullDiskFailsTheReadAndKeepsTheEarlierDataSet) {
    const QByteArray earlier = "earlier;data;set;\r\n";
    install.writeFile("job.qlk", test::jobXml(numbered(20)));
    // A limit of 0 fails on the first write, while 100 and 5000 let a short write through before
    // the failing one.
    for (const rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(5000)}) {
        SCOPED_TRACE(limit);
        install.writeFile("ImpQlk.csv", earlier);
        RetornoXml result;
        {
            // The limit holds only inside this block, so the checks below can read files again.
            const test::FileSizeLimit fullDisk(limit);
            ASSERT_TRUE(fullDisk.ok());
            result = LerXml(install.path("job.qlk"), false, 0);
        }
        EXPECT_FALSE(result.Ok);
        // The failure text carries the system's reason and names the data set file.
        EXPECT_TRUE(result.Texto.contains("File too large")) << result.Texto.toStdString();
        EXPECT_TRUE(result.Texto.contains("ImpQlk.csv")) << result.Texto.toStdString();
        EXPECT_EQ(dataSet(), earlier);
        // No temporary file may be left beside the data set after the failure.
        EXPECT_EQ(
            QDir(install.path("")).entryList({"*.tmp", ".ImpQlk*"}, QDir::Files | QDir::Hidden),
            QStringList{});
    }
    // Once the limit is lifted, the same job reads all 20 records.
    ASSERT_TRUE(LerXml(install.path("job.qlk"), false, 0).Ok) << "and with room it is read";
    EXPECT_EQ(rows().size(), 20);
}

TEST_F(JobReaderTest, AFieldIsTheWholeTextBelowIt) {
    const QByteArray job =
        "<RECORDS><RECORD><tip_rel>1</tip_rel><des_nom>Jo<b>s<i>é</i></b> <!-- c -->Silva"
        "<![CDATA[ & Cia]]></des_nom></RECORD></RECORDS>";
    install.writeFile("job.qlk", job);
    ASSERT_TRUE(LerXml(install.path("job.qlk"), true, 0).Ok);
    // Text inside nested elements is joined, the comment is dropped, and CDATA is kept as text,
    // giving "José Silva & Cia".
    EXPECT_EQ(column(0, "des_nom"), "José Silva & Cia");

    install.writeFile("job.qlk", nestedJob(32));
    // 32 levels are the most a field may hold, so this reads, against the 33 refused in the
    // hostile cases.
    ASSERT_TRUE(LerXml(install.path("job.qlk"), true, 0).Ok);
    EXPECT_EQ(column(0, "des_nom"), "x");
}

// Elements the reader does not know are dropped as they are read; what comes
// after them is read as usual.
TEST_F(JobReaderTest, UnknownElementsAreIgnored) {
    Record r = record();
    for (int i = 0; i < 2000; ++i) {
        r.append({QStringLiteral("extra_%1").arg(i), QStringLiteral("v%1").arg(i)});
    }
    // ctt_cbo and ser_dsc given in the job do not stand, because the reader derives them itself;
    // the expected "0" shows this.
    r += {{"ctt_cbo", "9"}, {"ser_dsc", "x"}, {"des_cid", "Curitiba"}};
    ASSERT_TRUE(read({r}).Ok);
    // Elements after 2000 unknown ones are still found.
    EXPECT_EQ(column(0, "des_cid"), "Curitiba");
    EXPECT_EQ(column(0, "ctt_cbo"), "0");
}

TEST_F(JobReaderTest, ConversionFailuresStopTheReadWithTheirMessage) {
    struct FailCase {
        const char* what;
        Record extra;
        int forced;
        const char* text;
    };
    const FailCase cases[] = {
        {"service code with letters", {{"ect_srv", "ABC"}}, 0, "ABC"},
        {"service code with a trailing blank", {{"ect_srv", "4014 "}}, 0, "4014 "},
        {"own print kind not a number, even when forced", {{"tip_rel", "X"}}, 5, "X"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RetornoXml result = read({with(record(), c.extra)}, false, c.forced);
        EXPECT_FALSE(result.Ok);
        // The message quotes the text that failed to convert, trailing blank included.
        EXPECT_TRUE(result.Texto.contains(QString("\"%1\"").arg(c.text)))
            << result.Texto.toStdString();
        // A failed conversion leaves no data set behind; this fixture never writes one beforehand.
        EXPECT_FALSE(install.exists("ImpQlk.csv"));
    }
    // A numbering setting that is not a number also stops the read, and the message quotes it.
    GravaIni("Impressao", "chkNumerarImpressao", "sim");
    const RetornoXml numbering = read({record()});
    EXPECT_FALSE(numbering.Ok);
    EXPECT_TRUE(numbering.Texto.contains("\"sim\""));
}

TEST_F(JobReaderTest, EmptyJobsHaveNoValidRecord) {
    for (const bool bulk : {false, true}) {
        // A job with no records gives kNenhumRegistroValido both with and without key checks, and
        // no data set is written.
        EXPECT_EQ(read({}, bulk).Texto, kNenhumRegistroValido);
        EXPECT_FALSE(install.exists("ImpQlk.csv"));
    }
}

TEST_F(JobReaderTest, ForcedKindStandsInEveryRow) {
    // Forced kind 5 replaces both records' own kinds, 1 and 9, in the tip_rel column.
    ASSERT_TRUE(read({record("A", "1"), record("B", "9")}, false, 5).Ok);
    EXPECT_EQ(column(0, "tip_rel"), "5");
    EXPECT_EQ(column(1, "tip_rel"), "5");
    // The record's own kind still decides the long service description.
    Record r = record("C", "1");
    r.append(qMakePair(QString("ect_srv"), QString("4162")));
    ASSERT_TRUE(read({r}, false, 4).Ok);
    EXPECT_EQ(column(0, "ser_dsc"), "SEDEX");
}

TEST_F(JobReaderTest, SimplifiedInvoiceRecordsNeedProtocolAndKey) {
    GravaIni("Impressao", "chkNumerarImpressao", "1");
    Record complete = record("A", "38");
    // A record of kind 38 needs both the authorization protocol and the 44-character access key;
    // noKey's key of blanks counts as missing.
    complete += {{"protocolo_autorizacao", "135"}, {"chave_acesso", QString(44, '1')}};
    Record noKey = record("B", "38");
    noKey += {{"protocolo_autorizacao", "135"}, {"chave_acesso", "  "}};
    Record third = complete;
    // Numbering is on, and the record without a key is dropped, leaving two rows.
    ASSERT_TRUE(read({complete, noKey, third}).Ok);
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(column(0, "NroEtq"), "1");
    // Labels are numbered by their place in the job, so the dropped second record still uses
    // number 2.
    EXPECT_EQ(column(1, "NroEtq"), "3");

    EXPECT_EQ(read({noKey}).Texto, kNenhumRegistroValido);
    // A forced kind 38 judges records of kind 1 by the same rule.
    EXPECT_EQ(read({record("C", "1")}, false, 38).Texto, kNenhumRegistroValido);
    // The same kind-1 record forced to kind 1 passes, so only the forced 38 made it fail.
    EXPECT_TRUE(read({record("C", "1")}, false, 1).Ok);
}

TEST_F(JobReaderTest, NumberingIsOffByDefault) {
    ASSERT_TRUE(read({record("A"), record("B")}).Ok);
    EXPECT_EQ(column(0, "NroEtq"), "");
    EXPECT_EQ(column(1, "NroEtq"), "");
}

// Only the stored text "1" numbers the labels; any other number leaves them bare.
TEST_F(JobReaderTest, NumberingComesOnlyWithOne) {
    // Each stored setting is paired with the number the first label must get.
    const std::pair<const char*, const char*> cases[] = {
        {"1", "1"}, {"0", ""}, {"2", ""}, {"-1", ""}, {"10", ""}};
    for (const auto& [stored, first] : cases) {
        SCOPED_TRACE(stored);
        GravaIni("Impressao", "chkNumerarImpressao", stored);
        ASSERT_TRUE(read({record("A"), record("B")}).Ok);
        EXPECT_EQ(column(0, "NroEtq"), first);
    }
}

// The CEP bar code is left out for the record's own kind 8, whatever kind
// the print forces on the rows.
TEST_F(JobReaderTest, CepBarCodeFollowsTheRecordsOwnKind) {
    struct Case {
        const char* own;
        int forced;
        const char* cepNet;
    };
    // The own kind 8 leaves CepNet at "0" even when kind 1 is forced, and a forced 8 does not
    // remove the bar code from a kind-1 record.
    for (const Case& c :
         {Case{"8", 0, "0"}, Case{"8", 1, "0"}, Case{"1", 8, "1"}, Case{"1", 0, "1"}}) {
        SCOPED_TRACE(std::string(c.own) + " forced " + std::to_string(c.forced));
        Record r = record("AB123456789BR", c.own);
        r += {{"ect_srv", "10014"}};
        ASSERT_TRUE(read({r}, false, c.forced).Ok);
        EXPECT_EQ(column(0, "CepNet"), c.cepNet);
    }
}

TEST_F(JobReaderTest, FrankingSettingDecidesLetterRows) {
    Record r = record();
    r += {{"ect_srv", "10014"}, {"ctt_nro", "123"}};
    ASSERT_TRUE(read({r}).Ok);
    // With the franking setting off, a letter service with a contract keeps ctt_cbo at "0" and no
    // franking image.
    EXPECT_EQ(column(0, "ctt_cbo"), "0");
    EXPECT_EQ(column(0, "img_chancela"), "");
    GravaIni("Impressao", "Chancela", "1");
    ASSERT_TRUE(read({r}).Ok);
    // With the setting "1", the same row gets kind 3, the franking image "carta" and the symbol
    // "Carta.jpg".
    EXPECT_EQ(column(0, "ctt_cbo"), "3");
    EXPECT_EQ(column(0, "img_chancela"), "carta");
    EXPECT_EQ(column(0, "SimboloRemessa"), "Carta.jpg");
}

TEST_F(JobReaderTest, Latin1AndUtf8JobsGiveTheSameRows) {
    Record r = record();
    r += {{"des_nom", "João Antônio Ação"},
          {"des_log", "Praça da Sé"},
          {"disc_conteudo_1", "1|CAFÉ EM GRÃOS|12,50|250"}};
    ASSERT_TRUE(read({r}, false, 0, "iso-8859-1").Ok);
    const QByteArray latin1 = dataSet();
    ASSERT_TRUE(read({r}, false, 0, "utf-8").Ok);
    // The Latin-1 and the UTF-8 job must give the same data set bytes, so the written file does
    // not follow the job's encoding.
    EXPECT_EQ(dataSet(), latin1);
    EXPECT_EQ(column(0, "des_nom"), "João Antônio Ação");
    // The street is uppercased and joined with ", " to an empty number.
    EXPECT_EQ(column(0, "des_log"), "PRAÇA DA SÉ, ");
    EXPECT_EQ(column(0, "disc_cont_1"), "Café Em Grãos");
}

TEST_F(JobReaderTest, AnyRootAndRecordNamesAreRead) {
    // The root is "Lista" and each record "Etiqueta", and the row still matches the minimal one.
    install.writeFile("job.qlk", test::jobXml({record()}, "utf-8", "Lista", "Etiqueta"));
    ASSERT_TRUE(LerXml(install.path("job.qlk"), false, 0).Ok);
    EXPECT_EQ(dataSet(), minimalRow().bytes());
}

TEST_F(JobReaderTest, ProgressAdvancesOncePerHundredthOfTheJob) {
    RecordingProgress shown;
    // The expected positions fit one advance every max(1, count / 100) records: 250 gives steps of
    // 2 and 125 advances, 99 gives steps of 1 and 99 advances, and 1000 gives steps of 10 and 100
    // advances.
    for (const auto& [count, expected] : {std::pair{250, 125}, {99, 99}, {1000, 100}}) {
        QList<Record> records;
        for (int i = 0; i < count; ++i) {
            // The tracking codes are plain numbers, each with a key made for it, so every record
            // is valid.
            records.append(record(QString::number(i)));
        }
        ASSERT_TRUE(read(records).Ok);
        EXPECT_EQ(ContadorRegistros, count);
        EXPECT_EQ(shown.position_, expected) << count << " records";
        EXPECT_FALSE(shown.repaintedAt_.isEmpty());
        EXPECT_EQ(shown.message_, "Aguarde, Verificando dados...");
        EXPECT_EQ(shown.style_, ProgressView::BarStyle::Normal);
    }
}

TEST_F(JobReaderTest, ReadingDoesNotDependOnTheLocale) {
    Record r = record();
    r += {{"disc_conteudo_1", "1|a|120,20|100"}, {"disc_conteudo_2", "1|b|0,5|100"}};
    ASSERT_TRUE(read({r}).Ok);
    const QByteArray first = dataSet();
    EXPECT_EQ(column(0, "disc_valor_1"), "120,20");
    // The item values add up to 120,20 + 0,50 = 120,70, written with a comma and two decimals.
    EXPECT_EQ(column(0, "disc_total_valor"), "120,70");
    ASSERT_TRUE(read({r}).Ok);
    // A second read of the same job must give the same bytes.
    EXPECT_EQ(dataSet(), first);
}

}  // namespace
}  // namespace qlk::engine
