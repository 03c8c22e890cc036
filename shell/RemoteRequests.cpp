#include "shell/RemoteRequests.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "engine/Settings.h"
#include "engine/TextHelpers.h"
#include "engine/Urls.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "shell/FormBody.h"

namespace qlk::shell {
namespace {

QString urlSetting(const char* key, const char* script) {
    return engine::LeIni(QStringLiteral("URLs"), QLatin1String(key),
                         engine::UrlRemoto() + QLatin1String(script));
}

// The largest answers taken: a login or an existence check is one line, a
// queue or an automatic fetch a job file or PDF of a few days' labels.
constexpr qint64 kMaiorResposta = 1024 * 1024;
constexpr qint64 kMaiorArquivoRemoto = 32 * 1024 * 1024;

// One client per request, dropped before returning whatever happened. An
// answer of a line (a login, an existence check) has the client's deadline
// for an answer; one that may be a job file or a PDF, the deadline of a file.
platform::HttpClient clientFor(qint64 limit) {
    platform::HttpClient client;
    client.setBodyLimit(limit);
    if (limit > kMaiorResposta) {
        client.setTotalWaits(platform::HttpClient::kFileWaits);
    }
    return client;
}

RemoteAnswer post(const QString& url, const QByteArray& body, qint64 limit = kMaiorResposta) {
    return classifyAnswer(clientFor(limit).postForm(url, body));
}

// The first line of a body, ended by CR, LF or CR LF.
QByteArray firstLine(const QByteArray& body) {
    qsizetype end = 0;
    while (end < body.size() && body[end] != '\r' && body[end] != '\n') {
        ++end;
    }
    return body.left(end);
}

void addCredentials(FormBody& form, const RemoteSearch& search) {
    form.field("Usr", engine::trimControls(search.user))
        .field("Pwd", engine::trimControls(search.password));
}

void addFilter(FormBody& form, const RemoteSearch& search) {
    // Access keys go out as invoice numbers, searched in the invoice field.
    form.number("Filtro", search.danfeMode() ? 3 : search.searchField);
}

void addReleaseOptions(FormBody& form, const RemoteSearch& search) {
    if (search.releaseRecord) {
        form.fixed("LiberarRegistro=1");
    }
    if (search.createPosting) {
        form.fixed("CriarPostagem=1");
    }
}

QString searchEntry(const RemoteSearch& search, const QString& record) {
    return search.danfeMode() ? ExtraiNFdaDANFE(record) : record;
}

}  // namespace

RemoteAnswer classifyAnswer(const platform::HttpResponse& response) {
    RemoteAnswer answer;
    if (!response.completed()) {
        answer.failure = response.errorText;
        return answer;
    }
    answer.status = response.status;
    answer.reason = response.reason;
    answer.body = response.body;
    answer.outcome = response.status == 200 ? Outcome::Success : Outcome::OtherStatus;
    return answer;
}

QString loginUrl() {
    return urlSetting("LoginRemoto", "LoginRemoto.php");
}

QString remotePrintUrl() {
    return urlSetting("ImpressaoRemota", "ImpressaoRemota.php");
}

QString automaticFetchUrl(int saida, bool newModels) {
    const bool newModelsScript = newModels && (saida == 1 || saida == 2);
    return engine::UrlRemoto() + (newModelsScript
                                      ? QLatin1String("NovaImpressaoRemotaNovosModelos.php")
                                      : QLatin1String("NovaImpressaoRemota.php"));
}

QByteArray loginBody(const QString& login, const QString& password) {
    return FormBody()
        .field("Login", engine::trimControls(login))
        .field("Senha", engine::trimControls(password))
        .bytes();
}

bool loginAccepted(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(firstLine(body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    const QJsonValue status = document.object().value(QLatin1String("Status"));
    return status.isBool() && status.toBool();
}

bool ValidaLoginRemoto(const QString& Login, const QString& Senha) {
    const RemoteAnswer answer = post(loginUrl(), loginBody(Login, Senha));
    return answer.succeeded() && loginAccepted(answer.body);
}

QString ExtraiNFdaDANFE(const QString& Chave) {
    // Positions count characters, not bytes or UTF-16 units: a key pasted
    // with an accented letter or a symbol before the number keeps its window.
    QList<uint> key = Chave.toUcs4();
    key.removeAll(uint(' '));
    const QList<uint> digits = key.mid(25, 9);
    if (digits.isEmpty()) {
        return QStringLiteral("0");
    }
    qlonglong number = 0;
    for (const uint c : digits) {
        if (c < '0' || c > '9') {
            return QStringLiteral("0");
        }
        number = number * 10 + qlonglong(c - '0');
    }
    return QString::number(number);
}

QByteArray existenceCheckBody(const RemoteSearch& search, const QString& record) {
    FormBody form;
    addCredentials(form, search);
    form.fixed("VerificaExistencia=1").fixed("Ordem=1").fixed("Saida=0").fixed("NosDois=1");
    addFilter(form, search);
    form.field("Lista", searchEntry(search, record));
    addReleaseOptions(form, search);
    return form.bytes();
}

QByteArray queueBody(const RemoteSearch& search, const QStringList& queue) {
    QStringList entries;
    entries.reserve(queue.size());
    for (const QString& entry : queue) {
        entries.append(searchEntry(search, entry));
    }
    FormBody form;
    addCredentials(form, search);
    form.fixed("Ordem=1").fixed("Saida=0").fixed("Impresso=1").fixed("NosDois=1");
    // The list is one value: its commas are encoded with it.
    form.field("Lista", entries.join(QLatin1Char(',')));
    addFilter(form, search);
    addReleaseOptions(form, search);
    return form.bytes();
}

RemoteAnswer checkExistence(const RemoteSearch& search, const QString& record) {
    return post(remotePrintUrl(), existenceCheckBody(search, record));
}

RemoteAnswer fetchQueue(const RemoteSearch& search, const QStringList& queue, const QString& file) {
    // The job file streams to its place; nothing of it is held here.
    platform::NewFile saved(file);
    if (const platform::Result<> opened = saved.open(); !opened) {
        RemoteAnswer answer;
        answer.failure = opened.error();
        return answer;
    }
    const platform::HttpClient client = clientFor(kMaiorArquivoRemoto);
    RemoteAnswer answer = classifyAnswer(client.postTo(remotePrintUrl(), queueBody(search, queue),
                                                       saved.device(), kMaiorArquivoRemoto));
    if (answer.succeeded()) {
        const platform::Result<> written = saved.commit();
        if (!written) {
            answer.failure = written.error();
            answer.outcome = Outcome::NoAnswer;
        }
    }
    return answer;
}

QByteArray automaticFetchBody(const AutomaticFetch& fetch, int saida, const QDate& today) {
    const QString format = QStringLiteral("yyyyMMdd");
    FormBody form;
    form.field("Usr", engine::trimControls(fetch.user))
        .field("Pwd", engine::trimControls(fetch.password))
        .number("Ordem", fetch.order)
        .number("Saida", saida)
        .field("DataInicio", today.addDays(-5).toString(format))
        .field("DataFim", today.toString(format))
        .fixed("Impresso=1")
        .fixed("StImpresso=0")
        .fixed(fetch.newModels ? "NovosModelos=1" : "NovosModelos=0");
    if (fetch.printDate) {
        form.fixed("ImpData=1");
    }
    return form.bytes();
}

RemoteAnswer fetchAutomatic(const AutomaticFetch& fetch, int saida) {
    return post(automaticFetchUrl(saida, fetch.newModels),
                automaticFetchBody(fetch, saida, platform::now().date()), kMaiorArquivoRemoto);
}

}  // namespace qlk::shell
