#include "shell/RemoteRequests.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "engine/Settings.h"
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

// One client per request, dropped before returning whatever happened.
RemoteAnswer post(const QString& url, const QByteArray& body) {
    const platform::HttpClient client;
    return classifyAnswer(client.postForm(url, body));
}

// The first line of a body, ended by CR, LF or CR LF.
QByteArray firstLine(const QByteArray& body) {
    qsizetype end = 0;
    while (end < body.size() && body[end] != '\r' && body[end] != '\n') {
        ++end;
    }
    return body.left(end);
}

void addCredentials(FormBody& form, const RemoteSearch& busca) {
    form.field("Usr", trimmedBelow33(busca.usuario)).field("Pwd", trimmedBelow33(busca.senha));
}

void addFilter(FormBody& form, const RemoteSearch& busca) {
    // Access keys go out as invoice numbers, searched in the invoice field.
    form.number("Filtro", busca.modoDanfe() ? 3 : busca.campoBusca);
}

void addReleaseOptions(FormBody& form, const RemoteSearch& busca) {
    if (busca.liberarRegistro) {
        form.fixed("LiberarRegistro=1");
    }
    if (busca.criarPostagem) {
        form.fixed("CriarPostagem=1");
    }
}

QString searchEntry(const RemoteSearch& busca, const QString& registro) {
    return busca.modoDanfe() ? ExtraiNFdaDANFE(registro) : registro;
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

QString enderecoLoginRemoto() {
    return urlSetting("LoginRemoto", "LoginRemoto.php");
}

QString enderecoImpressaoRemota() {
    return urlSetting("ImpressaoRemota", "ImpressaoRemota.php");
}

QString enderecoBuscaAutomatica(int saida, bool novosModelos) {
    const bool newModels = novosModelos && (saida == 1 || saida == 2);
    return engine::UrlRemoto() + (newModels ? QLatin1String("NovaImpressaoRemotaNovosModelos.php")
                                            : QLatin1String("NovaImpressaoRemota.php"));
}

QByteArray corpoLoginRemoto(const QString& login, const QString& senha) {
    return FormBody()
        .field("Login", trimmedBelow33(login))
        .field("Senha", trimmedBelow33(senha))
        .bytes();
}

bool loginAceito(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(firstLine(body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    const QJsonValue status = document.object().value(QLatin1String("Status"));
    return status.isBool() && status.toBool();
}

bool ValidaLoginRemoto(const QString& Login, const QString& Senha) {
    const RemoteAnswer answer = post(enderecoLoginRemoto(), corpoLoginRemoto(Login, Senha));
    return answer.succeeded() && loginAceito(answer.body);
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

QByteArray corpoVerificaExistencia(const RemoteSearch& busca, const QString& registro) {
    FormBody form;
    addCredentials(form, busca);
    form.fixed("VerificaExistencia=1").fixed("Ordem=1").fixed("Saida=0").fixed("NosDois=1");
    addFilter(form, busca);
    form.field("Lista", searchEntry(busca, registro));
    addReleaseOptions(form, busca);
    return form.bytes();
}

QByteArray corpoFilaRemota(const RemoteSearch& busca, const QStringList& fila) {
    QStringList entries;
    entries.reserve(fila.size());
    for (const QString& entry : fila) {
        entries.append(searchEntry(busca, entry));
    }
    FormBody form;
    addCredentials(form, busca);
    form.fixed("Ordem=1").fixed("Saida=0").fixed("Impresso=1").fixed("NosDois=1");
    // The list is one value: its commas are encoded with it.
    form.field("Lista", entries.join(QLatin1Char(',')));
    addFilter(form, busca);
    addReleaseOptions(form, busca);
    return form.bytes();
}

RemoteAnswer verificaExistenciaRemota(const RemoteSearch& busca, const QString& registro) {
    return post(enderecoImpressaoRemota(), corpoVerificaExistencia(busca, registro));
}

RemoteAnswer buscaFilaRemota(const RemoteSearch& busca, const QStringList& fila,
                             const QString& arquivo) {
    RemoteAnswer answer = post(enderecoImpressaoRemota(), corpoFilaRemota(busca, fila));
    if (answer.succeeded()) {
        const platform::Result written = platform::writeFileAtomically(arquivo, answer.body);
        if (!written) {
            answer.failure = written.error();
            answer.outcome = Outcome::NoAnswer;
        }
    }
    return answer;
}

QByteArray corpoBuscaAutomatica(const AutomaticFetch& busca, int saida, const QDate& hoje) {
    const QString format = QStringLiteral("yyyyMMdd");
    FormBody form;
    form.field("Usr", trimmedBelow33(busca.usuario))
        .field("Pwd", trimmedBelow33(busca.senha))
        .number("Ordem", busca.ordem)
        .number("Saida", saida)
        .field("DataInicio", hoje.addDays(-5).toString(format))
        .field("DataFim", hoje.toString(format))
        .fixed("Impresso=1")
        .fixed("StImpresso=0")
        .fixed(busca.novosModelos ? "NovosModelos=1" : "NovosModelos=0");
    if (busca.imprimirData) {
        form.fixed("ImpData=1");
    }
    return form.bytes();
}

RemoteAnswer buscaAutomatica(const AutomaticFetch& busca, int saida) {
    return post(enderecoBuscaAutomatica(saida, busca.novosModelos),
                corpoBuscaAutomatica(busca, saida, platform::now().date()));
}

}  // namespace qlk::shell
