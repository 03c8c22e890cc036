#pragma once

// Printing the built-in test jobs into PDF through the real print engine,
// with the shipped templates and images, and the record at the longest
// lengths a job may bring (what the template print and drawn page tests use).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

#include "engine/PrintContext.h"
#include "engine/PrintPipeline.h"
#include "engine/Settings.h"
#include "engine/TestJobs.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine::testing {

inline QString raizDoProjeto() {
    return QDir::cleanPath(QStringLiteral(QLK_TEST_DATA_DIR "/../.."));
}

inline void copiaPasta(const QString& de, const QString& para) {
    QDir().mkpath(para);
    for (const QString& f : QDir(de).entryList(QDir::Files))
        QFile::copy(de + "/" + f, para + "/" + f);
}

inline QString executa(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The test job with every record at the lengths a job may have: names of 100
// bytes, a care-of line of 90, a 49-byte street, long complement, district
// and city, the marketplace buyer's long e-mail, all 35 items with titles of
// 98 characters and their figures at their longest (below), a 20-digit RFID
// index, and the service whose line is longest ("20010 - Impresso Normal
// Registrado").
namespace worst {
const QString kNomeDes = QStringLiteral(
    "Maria Aparecida dos Santos Oliveira Pereira Rodrigues Cavalcanti de Albuquerque "
    "Nogueira Braganca");
const QString kAcd = QStringLiteral(
    "aos cuidados de Joao Batista Ferreira da Silva, Departamento de Compras e Recebimento");
const QString kLog = QStringLiteral("Avenida Presidente Juscelino Kubitschek de Olivei");
const QString kCpl = QStringLiteral("Conjunto 1203 Torre Norte Bloco B12");
const QString kBrr = QStringLiteral("Jardim Paulistano Vila Olimpia Sul 12");
const QString kCid = QStringLiteral("Sao Jose dos Campos do Norte Paulista");
const QString kNomeRem = QStringLiteral(
    "Comercial de Utilidades Domesticas e Presentes Finos Santa Barbara do Oeste Ltda "
    "Filial 0001 Matriz");
const QString kCidRem = QStringLiteral("Santa Barbara d Oeste do Sul Paulista");
const QString kRfx = QStringLiteral("98765432109876543210");
const QString kServico = QStringLiteral("20010 - Impresso Normal Registrado");
const QString kItem = QStringLiteral(
    "Camiseta Masculina Manga Longa Algodao Egipcio Premium Estampa Exclusiva Tamanho GG "
    "Cor Azul Mar");
const QString kNick = QStringLiteral("jose.carlos.montenegro.neto@provedor-exemplo.com.br");

// Item i (1 to 99) of a declaration at its longest: a four-digit quantity,
// a value of five integer digits, a weight of six digits (almost a tonne),
// each of its own (9001, "99.901,01", 999901 for item 1), so that the first
// 35 total 315630, R$ 3.497.136,30 and 34.997,130 kg.
struct Item {
    int quantidade;
    qint64 centavos;
    qint64 gramas;
    QString valor() const {
        return QStringLiteral("%1.%2,%3")
            .arg(centavos / 100000)
            .arg(centavos / 100 % 1000, 3, 10, QLatin1Char('0'))
            .arg(centavos % 100, 2, 10, QLatin1Char('0'));
    }
};
inline Item item(int i) {
    return {9000 + i, 9990000 + i * 100 + i, 999900 + i};
}
}  // namespace worst

// Every record's items replaced by `itens` of the longest ones, from item
// `primeiro` + 1 on.
inline QString comItens(QString s, int itens, int primeiro = 0) {
    s.remove(QRegularExpression("<disc_conteudo_\\d+>[^<]*</disc_conteudo_\\d+>"));
    QString extra;
    for (int i = 1; i <= itens; ++i) {
        const worst::Item it = worst::item(primeiro + i);
        extra += QStringLiteral("<disc_conteudo_%1>%2|%3|%4|%5</disc_conteudo_%1>")
                     .arg(i)
                     .arg(it.quantidade)
                     .arg(worst::kItem, it.valor())
                     .arg(it.gramas);
    }
    return s.replace("</RECORD>", extra + "</RECORD>");
}

// The worst case as shipping systems often send it: every name and address
// in capitals.
enum class Caixa { Mista, Alta };

inline QByteArray piorCaso(QByteArray xml, Caixa caixa = Caixa::Mista) {
    QString s = QString::fromLatin1(xml);
    const auto troca = [&s, caixa](const char* tag, const QString& valor) {
        const QString t = QLatin1String(tag);
        const QString v = caixa == Caixa::Alta ? valor.toUpper() : valor;
        s.replace(QRegularExpression("<" + t + ">[^<]*</" + t + ">"),
                  "<" + t + ">" + v.toHtmlEscaped() + "</" + t + ">");
    };
    troca("des_nom", worst::kNomeDes);
    troca("des_acd", worst::kAcd);
    troca("des_log", worst::kLog);
    troca("des_cpl", worst::kCpl);
    troca("des_brr", worst::kBrr);
    troca("des_cid", worst::kCid);
    troca("rem_nom", worst::kNomeRem);
    troca("rem_log", worst::kLog);
    troca("rem_cpl", worst::kCpl);
    troca("rem_brr", worst::kBrr);
    troca("rem_cid", worst::kCidRem);
    troca("des_cep", "12345678");
    troca("ect_srv", "20010");
    troca("mlivre_des_nick_email", worst::kNick);
    s.remove(QRegularExpression("<rfxidx>[^<]*</rfxidx>"));
    s.replace("</RECORD>", "<rfxidx>" + worst::kRfx + "</rfxidx></RECORD>");
    return comItens(s, 35).toLatin1();
}

// The simplified invoice at its longest: the long record with the tax
// documents and state registration at their longest, an invoice value of
// five digits before the comma and all 35 items (the labels list what they
// have room for and sum the rest).
namespace nota {
const QString kProtocolo = QStringLiteral("1352024000012345");  // the test job's
const QString kDocRem = QStringLiteral("11.222.333/0001-44");
const QString kIeRem = QStringLiteral("110.042.490.114");
const QString kDocDes = QStringLiteral("12.345.678/0001-95");
const QString kValor = QStringLiteral("12.345,67");
const QString kCepRem = QStringLiteral("01310-100");  // the test job's, as printed
constexpr int kItens = 35;
const QString kValorItem = QStringLiteral("9.999,99");
const QString kTotalItens = QStringLiteral("349.999,65");
}  // namespace nota

inline QByteArray notaCheia(QByteArray xml, Caixa caixa) {
    QString s = QString::fromLatin1(piorCaso(std::move(xml), caixa));
    const auto troca = [&s](const char* tag, const QString& valor) {
        const QString t = QLatin1String(tag);
        s.remove(QRegularExpression("<" + t + ">[^<]*</" + t + ">"));
        s.replace("</RECORD>", "<" + t + ">" + valor + "</" + t + "></RECORD>");
    };
    troca("rem_doc", nota::kDocRem);
    troca("rem_ie", nota::kIeRem);
    troca("des_doc", nota::kDocDes);
    troca("not_vlr", nota::kValor);
    s.remove(QRegularExpression("<disc_conteudo_\\d+>[^<]*</disc_conteudo_\\d+>"));
    QString itens;
    for (int i = 1; i <= nota::kItens; ++i)
        itens += QStringLiteral("<disc_conteudo_%1>1|%2|%3|99999</disc_conteudo_%1>")
                     .arg(i)
                     .arg(caixa == Caixa::Alta ? worst::kItem.toUpper() : worst::kItem,
                          nota::kValorItem);
    s.replace("</RECORD>", itens + "</RECORD>");
    return s.toLatin1();
}

// The record a shop sends when it fills in only what the job reader needs:
// no invoice number, series or date, and a sender of name and CEP alone.
namespace minimo {
const QString kNomeRem = QStringLiteral("JOSE SILVA");
const QString kCepRem = QStringLiteral("20040-002");
}  // namespace minimo

// The minimal record's sender lines in a page's text that show the
// separators of its empty parts: a separator with nothing after it, or
// another right after it (", -  - 20040-002  /").
inline QStringList linhasComSeparadorSolto(const QString& texto) {
    static const QRegularExpression solto(
        QStringLiteral("(^|\\s)[-,/](\\s*[-,/]|\\s*$)|^\\s*[-,/]"));
    QStringList achadas;
    for (const QString& linha : texto.split('\n')) {
        if ((linha.contains(minimo::kNomeRem) || linha.contains(minimo::kCepRem)) &&
            linha.contains(solto))
            achadas << linha;
    }
    return achadas;
}

inline QByteArray registroMinimo(QByteArray xml) {
    static const QStringList mantidos = {
        "tip_rel", "ect_reg", "ect_srv", "aut_key", "protocolo_autorizacao", "chave_acesso"};
    QString s = QString::fromLatin1(xml);
    static const QRegularExpression elemento(QStringLiteral("<(\\w+)>[^<]*</\\1>"));
    QString fora;
    qsizetype pos = 0;
    for (auto it = elemento.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        fora += s.mid(pos, m.capturedStart() - pos);
        if (mantidos.contains(m.captured(1)))
            fora += m.captured(0);
        pos = m.capturedEnd();
    }
    fora += s.mid(pos);
    fora.replace("</RECORD>", "<rem_nom>" + minimo::kNomeRem + "</rem_nom><rem_cep>" +
                                  minimo::kCepRem +
                                  "</rem_cep><des_nom>MARIA SOUZA</des_nom>"
                                  "<des_cep>01310200</des_cep></RECORD>");
    return fora.toLatin1();
}

// A throw-away installation with the shipped templates and images whose
// sides both print into PDF files, and the print engine.
class BancadaPdf {
public:
    BancadaPdf() {
        install.fixClock(QDateTime(QDate(2026, 12, 15), QTime(14, 30, 5)));
        copiaPasta(raizDoProjeto() + "/relatorios", install.path("relatorios"));
        copiaPasta(raizDoProjeto() + "/img", install.path("img"));
        GravaIni("URLs", "UrlSite", "http://127.0.0.1:9");  // nothing listens there
        options.impressoraZebra = kSalvarEmPdf;
        options.impressoraLaser = kSalvarEmPdf;
        options.caminhoPdf = install.path("pdf");
        QDir().mkpath(options.caminhoPdf);
        configuracao.bulk = true;
    }
    BancadaPdf(const BancadaPdf&) = delete;
    BancadaPdf& operator=(const BancadaPdf&) = delete;

    // Prints the kind's test job (rewritten by `muda`, when given) into the
    // empty PDF folder; the one PDF file it made, or empty.
    QString imprimeTeste(int tipo, const std::function<QByteArray(QByteArray)>& muda = {}) {
        for (const QString& f : QDir(options.caminhoPdf).entryList(QDir::Files))
            QFile::remove(options.caminhoPdf + "/" + f);
        GeraXmlTeste(QString::number(tipo), 0);
        if (muda) {
            QFile job(caminhoXmlTeste());
            job.open(QIODevice::ReadOnly);
            const QByteArray xml = muda(job.readAll());
            job.close();
            job.open(QIODevice::WriteOnly | QIODevice::Truncate);
            job.write(xml);
        }
        const qsizetype caixas = dialogs.shown().size();
        pipeline.imprimir(caminhoXmlTeste(), tipo, false);
        EXPECT_EQ(dialogs.shown().size(), caixas) << dialogs.texts().join(" | ").toStdString();
        const QStringList pdfs = QDir(options.caminhoPdf).entryList(QDir::Files);
        EXPECT_EQ(pdfs.size(), 1) << pdfs.join(",").toStdString();
        return pdfs.size() == 1 ? options.caminhoPdf + "/" + pdfs.first() : QString();
    }

    test::TempInstall install;
    test::ScriptedDialogs dialogs;
    // What each print reads: the settings and options as they are then.
    PrintSettings configuracao;
    PrintOptions options;
    PrintPipeline pipeline{[this] { return printContextNow(configuracao, options); }};
};

}  // namespace qlk::engine::testing
