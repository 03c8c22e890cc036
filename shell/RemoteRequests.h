#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace qlk::platform {
struct HttpResponse;
}

namespace qlk::shell {

// The requests to the remote shipping system Tolm. Each goes out as a form
// POST through a client of its own and ends in one of three outcomes; the
// pages that send them decide what to show from the answer.

enum class Outcome {
    NoAnswer,     // no connection, a failed send or read, a wait past the limit
    OtherStatus,  // an answer whose status is not exactly 200 (redirections included)
    Success,      // status 200
};

struct RemoteAnswer {
    Outcome outcome = Outcome::NoAnswer;
    int status = 0;   // the status code, 0 without an answer
    QString reason;   // the status line's text after the code
    QByteArray body;  // the body as received
    QString failure;  // why there was no answer (for logs; never shown as is)

    bool succeeded() const { return outcome == Outcome::Success; }
};

RemoteAnswer classifyAnswer(const platform::HttpResponse& response);

// The addresses, read from section URLs of the settings at every request.
QString loginUrl();        // LoginRemoto, default UrlRemoto + "LoginRemoto.php"
QString remotePrintUrl();  // ImpressaoRemota, default UrlRemoto + "ImpressaoRemota.php"
// The automatic fetch's script: the new-models one only for the 4- and
// 6-per-sheet ECT PDFs (Saida 1 and 2) with the NovosModelos flag on.
QString automaticFetchUrl(int saida, bool newModels);

// --- Login check --------------------------------------------------------------

QByteArray loginBody(const QString& login, const QString& password);
// Accepted only when the body's first line is a JSON object whose member
// "Status" is the JSON value true; a number or text "Status" does not count.
bool loginAccepted(const QByteArray& body);
// True only when the remote system answers 200 and accepts the login. Shows
// nothing: the callers show "Usuário e/ou Senha Inválidos" on false.
bool ValidaLoginRemoto(const QString& Login, const QString& Senha);

// --- The search page's requests -------------------------------------------------

// The invoice number of an electronic-invoice access key: blanks removed,
// the (at most) nine characters from position 26, read as a decimal number
// ("0" when they are missing or are not all digits), leading zeros dropped.
QString ExtraiNFdaDANFE(const QString& Chave);

// The search page's controls at the moment of the request.
struct RemoteSearch {
    QString user;                // txtUsr
    QString password;            // txtPwd
    int searchField = 0;         // item index of cmbCampoBusca
    QString searchFieldText;     // its text: exactly "DANFE" sends access keys as invoice numbers
    bool releaseRecord = false;  // optLiberarAposImpressao
    bool createPosting = false;  // chkCriarPostagemAposImpressao

    bool danfeMode() const { return searchFieldText == QLatin1String("DANFE"); }
};

QByteArray existenceCheckBody(const RemoteSearch& search, const QString& record);
QByteArray queueBody(const RemoteSearch& search, const QStringList& queue);

// Whether the record exists and may be queued. Success and OtherStatus both
// carry the server's message in `reason`, which the page shows; without an
// answer the page shows nothing.
RemoteAnswer checkExistence(const RemoteSearch& search, const QString& record);
// The whole queue as one job file. On status 200 the body is written to
// `file`, all or nothing; a failed write turns the outcome into NoAnswer
// (nothing saved, nothing shown). On another status nothing is written and
// the page shows `reason`.
RemoteAnswer fetchQueue(const RemoteSearch& search, const QStringList& queue, const QString& file);

// --- The automatic fetch --------------------------------------------------------

// The Travik page's controls and the flags the fetch reads.
struct AutomaticFetch {
    QString user;            // txtUsrAuto
    QString password;        // txtPwdAuto
    int order = 0;           // item index of cmbOrdemImpressaoAutomatica
    bool printDate = false;  // chkData of the printing page
    bool newModels = false;  // the settings flag NovosModelos
};

// The records of the six days that end `today`.
QByteArray automaticFetchBody(const AutomaticFetch& fetch, int saida, const QDate& today);
// Sends the fetch for today's local date. On success `reason` is the number
// of records found and `body` the job file or PDF to save.
RemoteAnswer fetchAutomatic(const AutomaticFetch& fetch, int saida);

}  // namespace qlk::shell
