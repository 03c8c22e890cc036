#include "engine/Settings.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/Errors.h"
#include "platform/FileLock.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"

namespace qlk::engine {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

QString iniFolder() {
    const QString folder = platform::programFolder() + QStringLiteral("ini");
    // One level below the program folder. A read fails like a write when the
    // folder cannot be there (a file of that name, no permission): the
    // default it would give instead could be taken for the stored value.
    if (!platform::makeFolders(folder)) {
        throw SettingsError(
            QStringLiteral("Não Foi Possível Criar A Pasta De Configuração %1").arg(folder));
    }
    return folder;
}

QByteArray readWhole(const QString& path) {
    // Any member of the group may put an entry at the name: a FIFO there
    // reads as an absent file instead of holding the program.
    QFile file;
    if (!platform::openRegularFile(file, path)) {
        return {};
    }
    QByteArray content = file.readAll();
    if (content.startsWith(kBom)) {
        content.remove(0, 3);
    }
    return content;
}

// One line of the file split into what the INI grammar sees in it. The raw
// bytes are kept so that untouched lines are written back exactly.
struct Line {
    QByteArray raw;  // without its line ending
    QByteArray ending;
};

QList<Line> splitLines(const QByteArray& content) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype newline = content.indexOf('\n', start);
        Line line;
        if (newline < 0) {
            line.raw = content.mid(start);
            start = content.size();
        } else {
            qsizetype end = newline;
            line.ending = "\n";
            if (end > start && content[end - 1] == '\r') {
                --end;
                line.ending = "\r\n";
            }
            line.raw = content.mid(start, end - start);
            start = newline + 1;
        }
        lines.append(line);
    }
    return lines;
}

// The section named by a header line, or a null text for other lines.
QString sectionOf(const QByteArray& raw) {
    const QByteArray t = raw.trimmed();
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']')) {
        return platform::textFromLocalBytes(t.mid(1, t.size() - 2).trimmed());
    }
    return {};
}

bool isComment(const QByteArray& t) {
    return t.startsWith(';') || t.startsWith('#');
}

// The key and the value's bytes of a "key=value" line.
bool keyValueOf(const QByteArray& raw, QString* key, QByteArray* value) {
    const QByteArray t = raw.trimmed();
    if (t.isEmpty() || isComment(t)) {
        return false;
    }
    const qsizetype equals = t.indexOf('=');
    if (equals <= 0) {
        return false;
    }
    *key = platform::textFromLocalBytes(t.left(equals).trimmed());
    if (value != nullptr) {
        *value = t.mid(equals + 1).trimmed();
    }
    return !key->isEmpty();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Concurrent writers serialise their read-modify-write on a lock file beside
// the settings. A lock that cannot be taken fails the write: writing without
// it could lose another instance's key.
void bloqueia(platform::FileLock& trava) {
    if (const platform::Result<> tomada = trava.lock(); !tomada) {
        throw SettingsError(
            QStringLiteral("Não Foi Possível Bloquear O Arquivo De Configuração %1: %2. Nada Foi "
                           "Gravado")
                .arg(trava.path(), tomada.error()));
    }
}

}  // namespace

QString caminhoIni() {
    return iniFolder() + QStringLiteral("/QLK.ini");
}

std::optional<QByteArray> LeIniBytes(const QString& secao, const QString& chave) {
    const QList<Line> lines = splitLines(readWhole(caminhoIni()));
    bool inSection = false;
    for (const Line& line : lines) {
        const QString header = sectionOf(line.raw);
        if (!header.isNull()) {
            inSection = sameName(header, secao);
            continue;
        }
        QString key;
        QByteArray value;
        if (inSection && keyValueOf(line.raw, &key, &value) && sameName(key, chave)) {
            return value;
        }
    }
    return std::nullopt;
}

QString LeIni(const QString& secao, const QString& chave, const QString& padrao) {
    const std::optional<QByteArray> value = LeIniBytes(secao, chave);
    // Bytes that are not UTF-8 (a folder named in another encoding) are kept
    // as they are, so that the path still names that folder and a write of
    // the same text puts the same bytes back.
    return value ? platform::textFromLocalBytes(*value) : padrao;
}

platform::Result<> recusaDeValor(const QString& chave, const QString& valor) {
    for (const QChar c : valor) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) {
            return platform::Result<>::failure(
                QStringLiteral("O Valor De %1 Não Pode Conter Quebras De Linha Nem O "
                               "Caractere Nulo: Nada Foi Gravado")
                    .arg(chave),
                platform::FailureKind::Refused);
        }
    }
    return platform::Result<>::success();
}

void GravaIni(const QString& secao, const QString& chave, const QString& valor) {
    // A line break would end the value and start lines of its own (another
    // key, another section); the names are checked the same way.
    for (const QString& part : {secao, chave, valor}) {
        if (const platform::Result<> accepted = recusaDeValor(chave, part); !accepted) {
            throw SettingsError(accepted.error());
        }
    }
    const QString path = caminhoIni();
    platform::FileLock trava(path + QStringLiteral(".lock"));
    bloqueia(trava);

    QList<Line> lines = splitLines(readWhole(path));
    // Lines added by us follow the file's own line endings.
    const QByteArray ending = lines.isEmpty() || lines.first().ending.isEmpty()
                                  ? QByteArray("\r\n")
                                  : lines.first().ending;
    const QByteArray entry = platform::localBytes(chave) + '=' + platform::localBytes(valor);

    bool inSection = false;
    qsizetype insertAt = -1;  // after the last key line of the section
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        const QString header = sectionOf(lines[i].raw);
        if (!header.isNull()) {
            inSection = sameName(header, secao);
            if (inSection && insertAt < 0) {
                insertAt = i + 1;
            }
            continue;
        }
        QString key;
        if (inSection && keyValueOf(lines[i].raw, &key, nullptr)) {
            if (sameName(key, chave)) {
                lines[i].raw = entry;
                replaced = true;
            } else {
                insertAt = i + 1;
            }
        }
    }
    if (!replaced) {
        if (!lines.isEmpty() && lines.last().ending.isEmpty()) {
            lines.last().ending = ending;
        }
        if (insertAt < 0) {
            lines.append({'[' + platform::localBytes(secao) + ']', ending});
            insertAt = lines.size();
        }
        lines.insert(insertAt, {entry, ending});
    }

    QByteArray content;
    for (const Line& line : lines) {
        content += line.raw + line.ending;
    }
    // Through the writer that checks every write: on a full disk the old file
    // stays whole, never a cut or empty one in its place.
    if (const platform::Result<> written = platform::writeFileAtomically(path, content); !written) {
        throw SettingsError(
            QStringLiteral("Não Foi Possível Gravar O Arquivo De Configuração %1: %2")
                .arg(path, written.error()));
    }
}

}  // namespace qlk::engine
