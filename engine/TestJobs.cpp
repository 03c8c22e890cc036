/*
 * Builds a sample label job as ISO-8859-1 XML: a RECORDS element holding one RECORD per sample
 * record, each filled with fixed sample data. The kind text is read strictly by kindNamed, and
 * that kind chooses the record count, the service codes, the additional services and a few
 * elements. montaXmlTeste only builds the bytes. GeraXmlTeste deletes the previous test file,
 * calls removeDataSetUnlessHeld, and then writes the new file, throwing EngineError when the write
 * fails.
 */
#include "engine/TestJobs.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>

#include "engine/Errors.h"
#include "engine/JobReader.h"
#include "engine/LabelDataSet.h"
#include "engine/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"

namespace qlk::engine {
namespace {

// Every choice is made on the kind text exactly as given: "101" is a
// third-copy code, not kind 1, and "01" or " 1" names no kind at all. The
// number such a text names, or 0 (no kind) for any other text.
int kindNamed(const QString& text) {
    bool number = false;
    const int kind = text.toInt(&number);
    // "7" gives 7. "07" converts to 7, but "7" differs from "07", so it gives 0. "abc" fails to
    // convert and gives 0.
    return number && QString::number(kind) == text ? kind : 0;
}

// These third-copy codes decide ehCodigoTerceiraVia, the six-record count, the printed kind (code
// minus 100) and the service table.
const QList<int> kThirdCopyCodes = {101, 104, 109, 110, 111, 112};
// Six labels to a sheet: one full sheet of records.
const QList<int> kSixPerSheetKinds = {10, 12, 13, 30, 33, 40};
// The maker's non-postal labels that carry the CEP as their account.
const QList<int> kCepAccountKinds = {28, 29, 30};

// The record count for any kind that is neither six-per-sheet nor third-copy, and the length of
// every code list below.
constexpr int kMaxRecords = 8;

// Service codes by record, per group of kinds; the last group is every other
// kind. The third-copy codes carry the services whose symbols are the
// third-copy ones.
struct ServiceCodes {
    QList<int> kinds;
    std::array<const char*, kMaxRecords> codes;
};
// The groups are searched in order, and the empty kinds list matches every kind, so it must stay
// last or it would hide the groups after it.
const std::array<ServiceCodes, 3> kServiceCodes = {{
    {{44}, {"80101", "3050", "3085", "3085", "3085", "3085", "3085", "3085"}},
    {{13, 36, 37}, {"10065", "14982", "20109", "14338", "14591", "20014", "20014", "20014"}},
    {{}, {"12556", "76678", "3891", "14745", "40096", "41300", "40215", "4227"}},
}};
// These are indexed by record minus one; third-copy jobs have six records, so n never exceeds six
// here.
const std::array<const char*, 6> kThirdCopyServices = {"100014", "76678",  "10001",
                                                       "10101",  "101014", "100014"};

// Additional services and declared value by record. A null value writes no
// ect_vdc element; "" writes an empty one.
struct Services {
    const char* additional;
    const char* declared;
};
// Indexed by min(n, 6) - 1, so records 7 and 8 reuse the sixth entry.
const std::array<Services, 6> kMixedServices = {{
    {"AR MP", nullptr},
    {"AT EE", nullptr},
    {"AR MP PR", "0,00"},
    {"AT MP", "100.22"},
    {"AR MP", ""},
    {"AT MP", "100,22"},  // record 6 onward
}};

Services servicesFor(int kind, int n) {
    // Kinds 44 and 45, and kinds 2, 6 and 8, get the same services on every record; every other
    // kind varies by record.
    if (kind == 44 || kind == 45) {
        return {"AT MP", nullptr};
    }
    if (kind == 2 || kind == 6 || kind == 8) {
        return {"AD MP", nullptr};
    }
    return kMixedServices[std::size_t(std::min(n, 6) - 1)];
}

QString serviceFor(int kind, int n) {
    // Third-copy codes are checked first, so a code such as 101 never reaches the group search.
    if (kThirdCopyCodes.contains(kind)) {
        return QString::fromLatin1(kThirdCopyServices[std::size_t(n - 1)]);
    }
    for (const ServiceCodes& group : kServiceCodes) {
        if (group.kinds.isEmpty() || group.kinds.contains(kind)) {
            return QString::fromLatin1(group.codes[std::size_t(n - 1)]);
        }
    }
    // Only reached if no group matches, which the catch-all last group prevents.
    return {};
}

// The one sample sender, who is also the recipient.
const QString kCep = QStringLiteral("01310100");
const QString kState = QStringLiteral("SP");
const QString kCompany = QStringLiteral("Loja Exemplo De Testes Ltda");
const QString kStreet = QStringLiteral("Rua Das Palmeiras");
const QString kNumber = QStringLiteral("1500");
const QString kFloor = QStringLiteral("3 Andar");
const QString kDistrict = QStringLiteral("CENTRO");
const QString kCity = QStringLiteral("SAO PAULO");
const QString kSigla = QStringLiteral("TST");

// A 98-character product title in capitals, long enough to wrap on every
// content declaration.
const QString kLongTitle = QStringLiteral(
    "VASSOURA DE PIACAVA COM CABO DE MADEIRA REFORCADO E CERDAS NATURAIS PARA LIMPEZA PESADA DE "
    "QUINTAL");

// Record 1 has two items, record 2 one long item, and every later record five. The parts of each
// item are separated by "|".
QStringList contentItems(int n) {
    if (n == 1) {
        return {"2|Camisa Social|120,20|200", "1|" + kLongTitle + "|230,20|300"};
    }
    if (n == 2) {
        return {"1|" + kLongTitle + " 1234567890 1234567890 1234567890 1234567890|5000,20|200"};
    }
    return {"1|Bone Azul|400,00|5000", "1|Meia Branca|30,50|300", "1|Cinto De Couro|350,50|3000",
            "2|" + kLongTitle + "|1.230,50|300", "1|Chaveiro|30,50|300"};
}

class RecordWriter {
public:
    explicit RecordWriter(QString& out) : out_(out) {}
    // toHtmlEscaped escapes "<", ">", "&" and quotes, so sample text cannot break the XML. An
    // empty text writes an empty element.
    void add(const char* name, const QString& text) {
        const QLatin1String element(name);
        out_ += QLatin1Char('<') + element + QLatin1Char('>') + text.toHtmlEscaped() +
                QLatin1String("</") + element + QLatin1Char('>');
    }

private:
    // A reference to the caller's string, so the writer must not outlive it.
    QString& out_;
};

void appendRecord(QString& xml, int kind, const QString& kindText, int n, bool neighbour,
                  const QString& constant) {
    // The clock is read once per record, so aut_key and data_notafiscal carry the same moment.
    const QDateTime moment = platform::now();
    const QString number = QString::number(n);
    // For n = 3 this gives "SS000000035BR". Counts above 9 would lengthen it, but there are at
    // most 8 records.
    const QString ectReg = QStringLiteral("SS0000000") + number + QStringLiteral("5BR");
    const Services services = servicesFor(kind, n);
    // Records 1, 3 and 5 onward have an invoice, which adds the not_* elements and fills
    // nro_pedido.
    const bool invoice = n == 1 || n == 3 || n >= 5;

    xml += QLatin1String("<RECORD>");
    RecordWriter w(xml);
    w.add("tip_rel", kindText);
    w.add("exe_ver", "2.3.0.0");
    w.add("rem_nom", kCompany);
    w.add("rem_log", kStreet);
    w.add("rem_nro", kNumber);
    w.add("rem_cpl", kFloor);
    w.add("rem_brr", kDistrict);
    w.add("rem_cid", kCity);
    w.add("rem_cep", kCep);
    w.add("rem_uf", kState);
    w.add("rem_pais", "Brasil");
    w.add("rem_tel", "11987654321");
    w.add("des_nom", kCompany);
    w.add("des_log", kStreet);
    w.add("des_nro", kNumber);
    w.add("des_cpl", kFloor + QStringLiteral(" - 39 Sem Checksum No PDF"));
    w.add("des_brr", kDistrict);
    w.add("des_cid", kCity);
    w.add("des_uf", kState);
    w.add("des_cep", kCep);
    w.add("des_pais", "Brasil");
    w.add("des_tel", "1133334444");
    // Set when the caller's ComVizinho is exactly 1; any other number leaves the neighbour
    // elements out.
    if (neighbour) {
        w.add("ent_viz", "S");
        w.add("nro_viz",
              Capitaliza(
                  QStringLiteral("NO VIZINHO, RUA TESTE, 1500, MAXIMO 50 CARACTERES").left(50)));
    }
    w.add("mlivre_conteudo", "Uma Vassoura De Piassava");
    w.add("mlivre_quantidade", "1");
    w.add("mlivre_des_nick_email", "vendedor.teste@example.com");
    w.add("mlivre_sku", "12354321");
    w.add("ect_reg", ectReg);
    w.add("ect_srv", serviceFor(kind, n));
    w.add("lot_nom", kSigla + QStringLiteral("123456.qlk"));
    w.add("sigla_AD", kSigla);
    w.add("ect_ARD", QStringLiteral("AR0000000") + number + QStringLiteral("5PE"));
    w.add("ect_sigep", "0");
    w.add("ect_adc", QString::fromLatin1(services.additional));
    // A null declared value omits ect_vdc entirely, while "" writes an empty element; the sample
    // records exercise both cases.
    if (services.declared != nullptr) {
        w.add("ect_vdc", QString::fromLatin1(services.declared));
    }
    w.add("ect_acb", {});
    w.add("vol_pes", "200");
    w.add("vol_obs1", "PRIMEIRA OBSERVACAO");
    w.add("vol_obs2", "SEGUNDA OBSERVACAO");
    w.add("vol_obs3", "TERCEIRA OBSERVACAO");
    w.add("vol_pos", "1");
    w.add("vol_qtd", "1");
    if (invoice) {
        w.add("not_ser", "1");
        w.add("not_num", "123456789456321");
        w.add("not_vlr", "0");
    }
    // cod_rast appears on records 1, 3 and 6 onward, a different set from the invoice records.
    if (n == 1 || n == 3 || n >= 6) {
        w.add("cod_rast", "MAXI 6");
    }
    w.add("ctt_nro", "9912345678");
    w.add("ctt_car", "0067599079");
    w.add("ctt_adm", "0012345678");
    w.add("ctt_der", kState);
    w.add("ctt_cbo", "1");
    w.add("ctt_ano", "2024");
    w.add("nom_acf", "AGENCIA CENTRAL DE TESTES");
    w.add("sto_mcu", "00012345");
    w.add("ser_dsc", "SEDEX");
    // Kinds 28, 29 and 30 get the sample CEP here; every other kind gets the fixed text.
    w.add("vis_NELK", kCepAccountKinds.contains(kind) ? kCep : QStringLiteral("MV1234567"));
    w.add("nomechancela", kCompany);
    w.add("conteudo", "Conteudo da encomenda");
    w.add("EtqSigla", {});
    w.add("usr_logo", "logo_teste.png");
    w.add("des_acd",
          "Aos cuidados de Desenvolvimento teste de tamanho deve ter quase 100 caracteres (85!)");
    w.add("plp_num", "9876543210");
    w.add("dta_ar", {});
    // The constant is fetched once per document in montaXmlTeste, so only the date and the
    // tracking code vary between records.
    w.add("aut_key", chaveAutenticacao(moment.date(), ectReg, constant));
    const QStringList items = contentItems(n);
    // Items are numbered from 1: disc_conteudo_1, disc_conteudo_2 and so on.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QByteArray name = "disc_conteudo_" + QByteArray::number(i + 1);
        w.add(name.constData(), items[i]);
    }
    w.add("protocolo_autorizacao", "1352024000012345");
    w.add("data_notafiscal", moment.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    w.add("chave_acesso", "35240111222222000111550010000012341000012345");
    w.add("obs_notafiscal",
          "Valores Aproximados Dos Tributos (IBPC) R$ 100,00 - Valores Totais Do ICMS Intere "
          "Estadual DIFAL de UF Destino; R$ 150,00 DIFAL de UF Origem R$ 250,00");
    w.add("rem_ie", "1234567890");
    w.add("rem_doc", "11.222.222/0001-11");
    w.add("des_doc", "111.222.333.44");
    // nro_pedido is always written; it is empty without an invoice, and record 5 gets "500001".
    w.add("nro_pedido", invoice ? number + QStringLiteral("00001") : QString());
    if (n == 3) {
        // Only record 3 carries rfxidx.
        w.add("rfxidx", "12345678901234567890");
    }
    xml += QLatin1String("</RECORD>");
}

}  // namespace

bool ehCodigoTerceiraVia(const QString& TipoRel) {
    // The strict parse applies, so "101" is a third-copy code but "0101" is not.
    return kThirdCopyCodes.contains(kindNamed(TipoRel));
}

QString caminhoXmlTeste() {
    return platform::programFolder() + QStringLiteral("TesteQlk.xml");
}

QByteArray montaXmlTeste(const QString& TipoRel, int ComVizinho) {
    const int kind = kindNamed(TipoRel);
    const bool thirdCopy = kThirdCopyCodes.contains(kind);
    // "101" gives 6 records printed as kind "1", "12" gives 6, "5" gives 8, and "abc" is kind 0
    // with 8 records, printed as "abc" and served by the catch-all group.
    const int count = thirdCopy || kSixPerSheetKinds.contains(kind) ? 6 : kMaxRecords;
    // A third-copy job prints as its kind, the code minus 100.
    const QString kindText = thirdCopy ? QString::number(kind - 100) : TipoRel;
    // Fetched once, so every record's aut_key shares the same constant.
    const QString constant = constanteAutenticacao();

    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?><RECORDS>");
    for (int n = 1; n <= count; ++n) {
        appendRecord(xml, kind, kindText, n, ComVizinho == 1, constant);
    }
    xml += QLatin1String("</RECORDS>");
    // The bytes are Latin-1, matching the encoding the declaration names.
    return xml.toLatin1();
}

void GeraXmlTeste(const QString& TipoRel, int ComVizinho) {
    const QByteArray document = montaXmlTeste(TipoRel, ComVizinho);
    // The old test file is deleted before the write, so a failed write leaves no earlier test file
    // behind.
    platform::removeFile(caminhoXmlTeste());
    removeDataSetUnlessHeld();

    // The file is replaced in one step. On failure the thrown message names the path and the
    // platform's reason.
    const platform::Result<> written = platform::writeFileAtomically(caminhoXmlTeste(), document);
    if (!written) {
        throw EngineError(QStringLiteral("Não Foi Possível Gravar O Arquivo %1: %2")
                              .arg(caminhoXmlTeste(), written.error()));
    }
}

}  // namespace qlk::engine
