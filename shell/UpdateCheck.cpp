#include "shell/UpdateCheck.h"

#include <QFileInfo>
#include <QLocale>

#include <exception>

#include "engine/Errors.h"
#include "engine/LabelDataSet.h"
#include "engine/ProgramEnd.h"
#include "engine/Progress.h"
#include "engine/Settings.h"
#include "engine/Urls.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "shell/ProgramVersion.h"
#include "shell/RespostaAtualizacao.h"

namespace qlk::shell {

using platform::MessageBox;

namespace {

const QString kSecaoAtualizacoes = QStringLiteral("Atualizacoes");

UpdaterStarter& iniciadorInstalado() {
    static UpdaterStarter inicia;
    return inicia;
}

void escondeAguarde() {
    engine::progress().close();
}

QString caminhoAtualizador() {
    return platform::programFolder() + kNomeAtualizador;
}

// The updater is looked for, and started, in the program folder: that is
// where the installation being replaced lies, whatever folder the program
// was started from (the menu entry sets none). Started by its full path, no
// program search can put another "AtualizadorQLK" in its place. A missing
// updater is reported here; the forced update stops on false, the daily
// check and the silent launch only report it and go on.
[[nodiscard]] bool atualizadorPresente() {
    if (platform::pathExists(caminhoAtualizador()) && !platform::isFolder(caminhoAtualizador())) {
        return true;
    }
    platform::showError(QStringLiteral("O Atualizador do QLK Não Foi Localizado (") +
                        caminhoAtualizador() +
                        QStringLiteral("). Será necessário Re-instalar o Sistema"));
    return false;
}

void iniciaAtualizador(const QStringList& argumentos) {
    if (const UpdaterStarter& inicia = iniciadorInstalado()) {
        inicia(caminhoAtualizador(), argumentos);
        return;
    }
    platform::startDetached(caminhoAtualizador(), argumentos);
}

QStringList argumentosAtualizador(const QString& enderecoArquivo, bool reabrirPrograma) {
    const QString diretorio = platform::programFolder();
    QStringList argumentos{QStringLiteral("--url=") + enderecoArquivo,
                           QStringLiteral("--diretorio=") + diretorio};
    if (reabrirPrograma) {
        argumentos.append(QStringLiteral("--executar=") + diretorio + kNomePrograma);
    }
    argumentos.append(QStringLiteral("--finaliza=1"));
    return argumentos;
}

long long numeroVersao() {
    const QString versao = VersaoExe();
    const std::optional<long long> numero = versaoNumerica(versao);
    if (!numero) {
        throw std::runtime_error(
            QStringLiteral("Versão do programa ilegível: \"%1\"").arg(versao).toStdString());
    }
    return *numero;
}

// The listed archive is newer than the running program. Only the first
// field that begins with "qlk" counts, whatever the later ones hold.
bool arquivoMaisNovo(const RespostaAtualizacao& resposta, long long versao) {
    const auto entrada = resposta.primeiraEntrada(QStringLiteral("qlk"));
    if (!entrada) {
        return false;
    }
    const std::optional<long long> numero = numeroArquivo(entrada->nomeArquivo);
    return numero && *numero > versao;
}

QString endereco(const char* pagina) {
    QString base = engine::UrlAtualizador();
    // The setting names the server without a final "/"; one left there would
    // double the page's own.
    if (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QLatin1String(pagina) + codigoProduto();
}

QChar separadorDeData() {
    // The user's short date format, e.g. "dd/MM/yyyy" or "dd.MM.yy": the
    // first character that is no part of a field is the separator. A format
    // that names the month in words has no separator of numbers; "/" then.
    const QString formato = QLocale().dateFormat(QLocale::ShortFormat);
    if (formato.contains(QLatin1String("MMM"))) {
        return QLatin1Char('/');
    }
    for (const QChar c : formato) {
        if (!c.isLetter() && c != QLatin1Char('\'')) {
            return c;
        }
    }
    return QLatin1Char('/');
}

}  // namespace

QString BaixaTexto(const QString& url, std::chrono::milliseconds limite) {
    platform::HttpClient cliente;
    cliente.setTotalLimit(limite);
    // Only the first line counts: a huge page costs no more than its start.
    const platform::HttpResponse resposta = cliente.getPrefix(url, kTamanhoLidoDaPagina);
    if (!resposta.completed() || resposta.body.isEmpty()) {
        return kSemInternet;
    }
    const QByteArray& corpo = resposta.body;
    qsizetype fim = 0;
    while (fim < corpo.size() && corpo.at(fim) != '\r' && corpo.at(fim) != '\n') {
        ++fim;
    }
    return QString::fromUtf8(corpo.left(fim));
}

QString codigoProduto() {
    return engine::LeIni(kSecaoAtualizacoes, QStringLiteral("CodigoProduto"),
                         QStringLiteral("00002601"));
}

QString enderecoLista64() {
    return endereco("/index64.php?codsto=");
}

QString enderecoLista() {
    return endereco("/index.php?codsto=");
}

CheckOutcome VerificaAtualizacao() {
    try {
        const long long versao = numeroVersao();
        const RespostaAtualizacao resposta(BaixaTexto(enderecoLista64()));
        CheckOutcome semOferta = CheckOutcome::NoNewVersion;
        if (!resposta.listaSegue()) {
            platform::showError(QStringLiteral("Erro ao baixar atualização: ") + resposta.campo(1));
            semOferta = CheckOutcome::Failed;
        }
        if (!arquivoMaisNovo(resposta, versao)) {
            return semOferta;
        }
        const int escolha = platform::dialogs().ask(
            {QStringLiteral("Informação:"),
             QStringLiteral("Existe uma nova versão deste Executável.\r\rDeseja Atualizar Agora?"),
             MessageBox::Icon::Question,
             {QStringLiteral("Sim"), QStringLiteral("Não")},
             1});
        if (escolha == 0) {
            BaixarAtualizacao();
        }
        return CheckOutcome::NewVersionOffered;
    } catch (const std::exception& e) {
        escondeAguarde();
        platform::showError(QStringLiteral("Erro Na Verificação De Atualizações ") +
                            platform::messageOf(e));
        return CheckOutcome::Failed;
    }
}

void BaixarAtualizacao() {
    if (!atualizadorPresente()) {
        return;
    }
    const RespostaAtualizacao resposta(BaixaTexto(enderecoLista64()));
    if (resposta.status() == QLatin1String("B")) {
        escondeAguarde();
        platform::showError(QStringLiteral("Erro Ao Baixar A Atualizações ") + resposta.campo(1));
    }
    // One updater only: two unpacking into the same folder at once would
    // leave a mixture of both archives.
    if (const auto entrada = resposta.primeiraEntrada(QStringLiteral("qlk64_"))) {
        iniciaAtualizador(argumentosAtualizador(entrada->endereco, true));
        engine::requestProgramEnd();
    }
}

void VerificaAtualizacaoSilenciosa() {
    try {
        // Reports a missing updater and goes on: the check itself is still
        // made, and a launch without the updater reports its own failure.
        (void)atualizadorPresente();
        const long long versao = numeroVersao();
        const RespostaAtualizacao resposta(BaixaTexto(enderecoLista64(), kLimiteLeituraAoFechar));
        if (arquivoMaisNovo(resposta, versao)) {
            ExecutaAtualizador();
        }
    } catch (const std::exception&) {
        escondeAguarde();
    }
}

void ExecutaAtualizador() {
    (void)atualizadorPresente();  // reports a missing updater and goes on, as above
    const RespostaAtualizacao resposta(BaixaTexto(enderecoLista(), kLimiteLeituraAoFechar));
    if (resposta.status() == QLatin1String("B")) {
        escondeAguarde();
    }
    // A "qlk64_" entry begins with "qlk" too. As with the forced update, one
    // updater at most.
    if (const auto entrada = resposta.primeiraEntrada(QStringLiteral("qlk"))) {
        try {
            iniciaAtualizador(argumentosAtualizador(entrada->endereco, false));
        } catch (const platform::ProcessStartError&) {
            platform::showError(QStringLiteral("Erro Na Atualização"));
        }
    }
}

QString dataDaVerificacao() {
    const QChar separador = separadorDeData();
    return platform::now()
        .date()
        .toString(QStringLiteral("dd/MM/yyyy"))
        .replace(QLatin1Char('/'), separador);
}

void aoFecharJanelaPrincipal(const QString& textoDtaUltAtu, bool semVerificacao) {
    engine::removeDataSetUnlessHeld();
    if (semVerificacao) {
        return;
    }
    const QString hoje = dataDaVerificacao();
    if (hoje == textoDtaUltAtu) {
        return;
    }
    try {
        // Stored before the check, so a check that fails still counts for
        // the day.
        engine::GravaIni(kSecaoAtualizacoes, QStringLiteral("DtaUltAtu"), hoje);
    } catch (const engine::SettingsError&) {
        // An unwritable settings file must not stop the window from closing;
        // the check is still made, only its day is not kept.
    }
    VerificaAtualizacaoSilenciosa();
}

void verificarAtualizacoesPeloMenu() {
    try {
        if (VerificaAtualizacao() == CheckOutcome::NoNewVersion) {
            platform::showInformation(
                QStringLiteral("A versão Do Seu Sistema Já Está Atualizada."));
        }
    } catch (const std::exception& e) {
        platform::showError(QStringLiteral("Erro ao verificar atualização:  ") +
                            platform::messageOf(e));
    }
}

void forcarAtualizacaoPeloMenu() {
    try {
        BaixarAtualizacao();
    } catch (const std::exception& e) {
        // What the application's default error box would show.
        platform::showError(platform::messageOf(e));
    }
}

void setUpdaterStarter(UpdaterStarter inicia) {
    iniciadorInstalado() = std::move(inicia);
}

}  // namespace qlk::shell
