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
QString enderecoLoginRemoto();      // LoginRemoto, default UrlRemoto + "LoginRemoto.php"
QString enderecoImpressaoRemota();  // ImpressaoRemota, default UrlRemoto + "ImpressaoRemota.php"
// The automatic fetch's script: the new-models one only for the 4- and
// 6-per-sheet ECT PDFs (Saida 1 and 2) with the NovosModelos flag on.
QString enderecoBuscaAutomatica(int saida, bool novosModelos);

// --- Login check --------------------------------------------------------------

QByteArray corpoLoginRemoto(const QString& login, const QString& senha);
// Accepted only when the body's first line is a JSON object whose member
// "Status" is the JSON value true; a number or text "Status" does not count.
bool loginAceito(const QByteArray& body);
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
    QString usuario;               // txtUsr
    QString senha;                 // txtPwd
    int campoBusca = 0;            // item index of cmbCampoBusca
    QString textoCampoBusca;       // its text: exactly "DANFE" sends access keys as invoice numbers
    bool liberarRegistro = false;  // optLiberarAposImpressao
    bool criarPostagem = false;    // chkCriarPostagemAposImpressao

    bool modoDanfe() const { return textoCampoBusca == QLatin1String("DANFE"); }
};

QByteArray corpoVerificaExistencia(const RemoteSearch& busca, const QString& registro);
QByteArray corpoFilaRemota(const RemoteSearch& busca, const QStringList& fila);

// Whether the record exists and may be queued. Success and OtherStatus both
// carry the server's message in `reason`, which the page shows; without an
// answer the page shows nothing.
RemoteAnswer verificaExistenciaRemota(const RemoteSearch& busca, const QString& registro);
// The whole queue as one job file. On status 200 the body is written to
// `arquivo`, all or nothing; a failed write turns the outcome into NoAnswer
// (nothing saved, nothing shown). On another status nothing is written and
// the page shows `reason`.
RemoteAnswer buscaFilaRemota(const RemoteSearch& busca, const QStringList& fila,
                             const QString& arquivo);

// --- The automatic fetch --------------------------------------------------------

// The Travik page's controls and the flags the fetch reads.
struct AutomaticFetch {
    QString usuario;            // txtUsrAuto
    QString senha;              // txtPwdAuto
    int ordem = 0;              // item index of cmbOrdemImpressaoAutomatica
    bool imprimirData = false;  // chkData of the printing page
    bool novosModelos = false;  // the settings flag NovosModelos
};

// The records of the six days that end `hoje`.
QByteArray corpoBuscaAutomatica(const AutomaticFetch& busca, int saida, const QDate& hoje);
// Sends the fetch for today's local date. On success `reason` is the number
// of records found and `body` the job file or PDF to save.
RemoteAnswer buscaAutomatica(const AutomaticFetch& busca, int saida);

}  // namespace qlk::shell
