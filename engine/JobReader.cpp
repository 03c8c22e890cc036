#include "engine/JobReader.h"

#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Errors.h"
#include "engine/JobRecord.h"
#include "engine/LabelDataSet.h"
#include "engine/LabelRow.h"
#include "engine/Numbers.h"
#include "engine/Progress.h"
#include "engine/Settings.h"
#include "platform/Clock.h"
#include "platform/FileRead.h"
#include "platform/Paths.h"

namespace qlk::engine {

int ContadorRegistros = 0;

namespace {

// Elements nested inside a field: a field's value is the whole text below it,
// but no producer writes deeper than this, and the text is collected without
// recursion whatever the depth.
constexpr int kProfundidadeMaxima = 32;

// The whole text content of the field element the reader stands on, which is
// consumed up to its end element; with `keep` false the text is only checked.
// A field's text (`campo` not empty) longer than kMaiorCampo is refused,
// naming the field and the record (counted from 1), whether or not it is kept.
QString textoDoCampo(QXmlStreamReader& xml, bool keep, const QString& campo, int registro) {
    QString text;
    qsizetype length = 0;
    int nested = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                length += xml.text().size();
                if (length > kMaiorCampo && !campo.isEmpty()) {
                    throw EngineError(
                        QStringLiteral("O Campo %1 Do Registro %2 Tem Mais De %3 Caracteres, "
                                       "Mais Do Que Qualquer Modelo Imprime")
                            .arg(campo)
                            .arg(registro)
                            .arg(kMaiorCampo));
                }
                if (keep) {
                    text += xml.text();
                }
                break;
            case QXmlStreamReader::StartElement:
                if (++nested > kProfundidadeMaxima) {
                    xml.raiseError(
                        QStringLiteral("Elementos Aninhados Além De %1 Níveis Dentro De Um Campo")
                            .arg(kProfundidadeMaxima));
                    return {};
                }
                break;
            case QXmlStreamReader::EndElement:
                if (nested-- == 0) {
                    return text;
                }
                break;
            default:
                break;
        }
    }
    return text;
}

// One pass over the whole job file from its start. The document is decoded by
// its own declaration; every child element of the document element is one
// record. Each record is handed to `registro` once its end is read (without
// `registro` the texts are not gathered at all), and the pass stops when it
// answers false. Only one record is held at a time. Returns the number of
// records; throws EngineError when the document is not well-formed up to
// where the pass went.
using RecordHandler = std::function<bool(const JobRecord&)>;
int percorreTrabalho(QFile& file, const RecordHandler& registro) {
    if (!file.seek(0)) {
        throw EngineError(file.errorString());
    }
    QXmlStreamReader xml(&file);
    xml.setNamespaceProcessing(false);
    const bool keep = bool(registro);
    JobRecord current;
    int count = 0;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                ++count;
                current = JobRecord();
            } else if (depth == 3) {
                // The name's view dies with the next token: an unknown
                // element is dropped here, before its text is read, whatever
                // its length.
                const int slot = JobRecord::posicaoDoCampo(xml.qualifiedName());
                const QString name = slot >= 0 ? xml.qualifiedName().toString() : QString();
                const QString text = textoDoCampo(xml, keep && slot >= 0, name, count);
                if (xml.hasError()) {
                    break;
                }
                if (keep && slot >= 0) {
                    current.adiciona(slot, text);
                }
                --depth;  // the field's end element is consumed
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 2 && keep && !registro(current)) {
                return count;
            }
        }
    }
    if (xml.hasError()) {
        throw EngineError(QStringLiteral("Erro No Arquivo XML (Linha %1, Coluna %2): %3")
                              .arg(xml.lineNumber())
                              .arg(xml.columnNumber())
                              .arg(xml.errorString()));
    }
    return count;
}

// Refuses, in one linear look at the bytes, a job with an element of more
// than kMaisAtributos attributes, before the XML reader's pass whose time
// grows with the square of their number. An attribute is an "=" between an
// element's "<" and its ">" outside quotes; a "<" cannot stand in an
// attribute's value, so each one starts the count again. The characters are
// read as code units of the width the document's first bytes show (UTF-16
// and UTF-32 by their byte-order mark or their "<"), which the XML reader
// tells the same way; every other encoding it takes holds these four
// characters as single bytes.
void recusaAtributosDemais(QFile& file) {
    if (!file.seek(0)) {
        throw EngineError(file.errorString());
    }
    const QByteArray start = file.peek(4);
    const auto startsWith = [&start](const char* bytes, int length) {
        return start.startsWith(QByteArray(bytes, length));
    };
    int width = 1;
    bool bigEndian = false;
    if (startsWith("\x00\x00\xFE\xFF", 4) || startsWith("\x00\x00\x00<", 4)) {
        width = 4, bigEndian = true;
    } else if (startsWith("\xFF\xFE\x00\x00", 4) || startsWith("<\x00\x00\x00", 4)) {
        width = 4;
    } else if (startsWith("\xFE\xFF", 2) || startsWith("\x00<", 2)) {
        width = 2, bigEndian = true;
    } else if (startsWith("\xFF\xFE", 2) || startsWith("<\x00", 2)) {
        width = 2;
    }
    qint64 line = 1;
    qint64 column = 0;
    qint64 tagLine = 0;
    qint64 tagColumn = 0;
    bool inTag = false;
    char32_t quote = 0;
    int attributes = 0;
    QByteArray carry;
    while (!file.atEnd()) {
        QByteArray chunk = carry + file.read(1 << 16);
        if (chunk.size() == carry.size()) {
            break;
        }
        const qsizetype whole = chunk.size() - chunk.size() % width;
        const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.constData());
        for (qsizetype at = 0; at < whole; at += width) {
            char32_t unit = 0;
            for (int i = 0; i < width; ++i) {
                const int shift = 8 * (bigEndian ? width - 1 - i : i);
                unit |= char32_t(bytes[at + i]) << shift;
            }
            ++column;
            if (unit == '\n') {
                ++line;
                column = 0;
            } else if (unit == '<') {
                inTag = true, quote = 0, attributes = 0;
                tagLine = line, tagColumn = column;
            } else if (inTag && quote != 0) {
                quote = unit == quote ? 0 : quote;
            } else if (inTag && (unit == '"' || unit == '\'')) {
                quote = unit;
            } else if (inTag && unit == '>') {
                inTag = false;
            } else if (inTag && unit == '=' && ++attributes > kMaisAtributos) {
                throw EngineError(
                    QStringLiteral("Erro No Arquivo XML (Linha %1, Coluna %2): Um Elemento Com "
                                   "Mais De %3 Atributos, Mais Do Que Um Trabalho Usa")
                        .arg(tagLine)
                        .arg(tagColumn)
                        .arg(kMaisAtributos));
            }
        }
        carry = chunk.mid(whole);
    }
}

// Advances the bar one position every `step` records (every record when
// there are fewer than 100).
class ProgressStepper {
public:
    explicit ProgressStepper(int count) : step_(count / 100) {}
    void advance() {
        if (++counter_ >= step_) {
            counter_ = 0;
            ProgressView& view = progress();
            view.setBarPosition(view.barPosition() + 1);
            view.repaint();
        }
    }

private:
    int step_;
    int counter_ = 0;
};

// The local day, asked of the clock again only when midnight may have passed,
// so that a long job costs no clock reading per record.
class LocalDay {
public:
    LocalDay() { refresh(); }
    QDate today() {
        if (elapsed_.elapsed() >= untilMidnight_) {
            refresh();
        }
        return day_;
    }

private:
    void refresh() {
        const QDateTime moment = platform::now();
        day_ = moment.date();
        untilMidnight_ = moment.msecsTo(QDateTime(day_.addDays(1), QTime(0, 0)));
        elapsed_.start();
    }

    QDate day_;
    qint64 untilMidnight_ = 0;
    QElapsedTimer elapsed_;
};

}  // namespace

void abreArquivoTrabalho(QFile& file, const QString& path) {
    const auto refuse = [&path](const QString& why) {
        throw EngineError(QStringLiteral("Não Foi Possível Abrir O Arquivo %1: %2").arg(path, why));
    };
    // A FIFO or a device given as the job cannot hold the program; only a
    // regular file is read.
    if (const platform::Result<> opened = platform::openRegularFile(file, path); !opened) {
        refuse(opened.error());
    }
}

QString chaveAutenticacao(const QDate& dia, const QString& ectReg, const QString& constante) {
    const QByteArray text =
        dia.toString(QStringLiteral("yyyyMMdd")).toUtf8() + ectReg.toUtf8() + constante.toUtf8();
    const QByteArray hex = QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(hex.toBase64());
}

QString constanteAutenticacao() {
    const QString value = LeIni(QStringLiteral("Autenticacao"), QStringLiteral("Constante"), {});
    if (value.size() != 12) {
        return {};
    }
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return {};
        }
    }
    return value;
}

namespace {

// Reads the job into a new data set: success once the data set is replaced,
// a refusal of the job's content, or the failed write of the data set, whose
// message closes the progress window. What the reading itself meets (a file
// it cannot open or parse, a field it refuses) is thrown as EngineError.
platform::Result<> leTrabalho(const QString& arquivo, bool IgnoraAutenticacao, int TipoForcado,
                              ProgressView& view) {
    const bool chancela = LeIni(QStringLiteral("Impressao"), QStringLiteral("Chancela"),
                                QStringLiteral("0")) == QLatin1String("1");

    // The whole file is checked and its records counted first; the
    // second pass reads them one at a time, so that a job of any length
    // holds one record.
    QFile file;
    abreArquivoTrabalho(file, arquivo);
    recusaAtributosDemais(file);
    ContadorRegistros = percorreTrabalho(file, {});
    view.setBarStyle(ProgressView::BarStyle::Normal);
    view.setBarPosition(0);
    view.setMessage(QStringLiteral("Aguarde, Verificando dados..."));

    const QString numbering = LeIni(QStringLiteral("Impressao"),
                                    QStringLiteral("chkNumerarImpressao"), QStringLiteral("0"));
    const std::optional<int> numberingValue = lerInteiro(numbering);
    if (!numberingValue) {
        throw EngineError(mensagemInteiroInvalido(numbering));
    }

    // Without a valid constant no key can match, so every authenticated
    // read is refused.
    const QString constant = IgnoraAutenticacao ? QString() : constanteAutenticacao();

    LabelRowOptions options;
    options.tipoForcado = TipoForcado;
    options.chancela = chancela;
    options.numerar = *numberingValue == 1;

    ProgressStepper stepper(ContadorRegistros);
    LocalDay day;
    // Rows go to the new data set as they are made; it replaces the old
    // one only once every record has passed.
    LabelDataSet dataSet;
    bool authentic = true;
    percorreTrabalho(file, [&](const JobRecord& record) {
        stepper.advance();
        if (!IgnoraAutenticacao) {
            const std::optional<QString> key = record.comoEscrito(QStringLiteral("aut_key"));
            const QString expected = chaveAutenticacao(
                day.today(), record.comoEscrito(QStringLiteral("ect_reg")).value_or(QString()),
                constant);
            if (constant.isEmpty() || !key || *key != expected) {
                authentic = false;
                return false;
            }
        }
        options.hoje = day.today();
        const QByteArray row = montaLinha(record, options);
        ++options.numeroRegistro;
        if (!row.isEmpty()) {
            dataSet.write(row);
        }
        return true;
    });
    if (!authentic) {
        return platform::Result<>::failure(kAutenticacaoInvalida, platform::FailureKind::Refused);
    }
    if (dataSet.rows() == 0) {
        return platform::Result<>::failure(kNenhumRegistroValido, platform::FailureKind::Refused);
    }
    platform::Result<> concluido = dataSet.finish();
    if (!concluido) {
        view.close();
    }
    return concluido;
}

}  // namespace

RetornoXml LerXml(const QString& arquivo, bool IgnoraAutenticacao, int TipoForcado) {
    ProgressView& view = progress();
    try {
        const platform::Result<> lido = leTrabalho(arquivo, IgnoraAutenticacao, TipoForcado, view);
        return {lido.succeeded(), lido ? QStringLiteral("OK") : lido.error()};
    } catch (const EngineError& error) {
        view.close();
        return {false, error.message()};
    }
}

}  // namespace qlk::engine
