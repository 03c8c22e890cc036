#include "shell/AutomaticRunGate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"

namespace qlk::shell {
namespace {

QString pastaTmpArqs() {
    return platform::programFolder() + QStringLiteral("TmpArqs/");
}

// Each user has a crontab of their own, and may share the installation.
QString doUsuario(const char* nome) {
    return pastaTmpArqs() + QLatin1String(nome) + QLatin1Char('-') + QString::number(::geteuid());
}

QString arquivoDaMarca() {
    return doUsuario("ImpressaoAutomatica") + QStringLiteral(".ultima");
}

qint64 minutoDe(const QDateTime& momento) {
    const qint64 segundos = momento.toSecsSinceEpoch();
    return segundos >= 0 ? segundos / 60 : (segundos - 59) / 60;
}

std::optional<QDateTime> leMarca() {
    QFile arquivo;
    if (!platform::openRegularFile(arquivo, arquivoDaMarca())) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 segundos = arquivo.read(32).trimmed().toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(segundos);
}

bool gravaMarca(const QDateTime& momento) {
    platform::makeFolders(pastaTmpArqs());
    return platform::writeFileAtomically(arquivoDaMarca(),
                                         QByteArray::number(momento.toSecsSinceEpoch()) + '\n')
        .succeeded();
}

// The variables of the session apply as a whole: one that the session did
// not have is not taken from elsewhere.
void aplica(const QProcessEnvironment& ambiente) {
    for (const QString& nome : variaveisDaSessao()) {
        const QByteArray chave = nome.toLatin1();
        if (ambiente.contains(nome)) {
            qputenv(chave.constData(), ambiente.value(nome).toLocal8Bit());
        } else {
            qunsetenv(chave.constData());
        }
    }
}

// The runtime folder that logind gives every logged-in user, when cron
// left it out.
void pastaDeExecucaoPadrao() {
    const QString padrao = QStringLiteral("/run/user/") + QString::number(::geteuid());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && QFileInfo(padrao).isDir()) {
        qputenv("XDG_RUNTIME_DIR", padrao.toLocal8Bit());
    }
}

// Qt's default window system is X: a session that has only Wayland is named.
bool usa(const platform::DisplayReach& alcance) {
    if (alcance.kind == platform::DisplayReach::Kind::Wayland &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "wayland");
    }
    return true;
}

}  // namespace

std::optional<int> intervaloDaTarefa(const QByteArray& valor) {
    const bool digitos =
        !valor.isEmpty() && valor.size() <= 2 &&
        std::all_of(valor.begin(), valor.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int minutos = digitos ? valor.toInt() : 0;
    if (minutos < 1 || minutos > 60) {
        return std::nullopt;
    }
    return minutos;
}

bool execucaoDevida(const QDateTime& agora, const std::optional<QDateTime>& ultima, int minutos) {
    if (!ultima || !ultima->isValid()) {
        return true;
    }
    const qint64 passados = minutoDe(agora) - minutoDe(*ultima);
    return passados < 0 || passados >= minutos;
}

bool marcaSeDevida(int minutos) {
    const QDateTime agora = platform::now();
    if (!execucaoDevida(agora, leMarca(), minutos)) {
        return false;
    }
    // Without its stamp every minute's start would be due and fetch again;
    // a TmpArqs that cannot be written could not keep the answer either.
    if (!gravaMarca(agora)) {
        registraNoLog(QStringLiteral("Impressão automática não executada: não foi possível "
                                     "gravar ") +
                      arquivoDaMarca() + QLatin1Char('.'));
        return false;
    }
    return true;
}

const QStringList& variaveisDaSessao() {
    static const QStringList nomes = {
        QStringLiteral("DISPLAY"),
        QStringLiteral("WAYLAND_DISPLAY"),
        QStringLiteral("XAUTHORITY"),
        QStringLiteral("XDG_RUNTIME_DIR"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        // The desktop opener finds the program for a fetched job file where
        // the session's own file manager would.
        QStringLiteral("XDG_CURRENT_DESKTOP"),
        QStringLiteral("XDG_DATA_HOME"),
        QStringLiteral("XDG_DATA_DIRS"),
        QStringLiteral("XDG_CONFIG_HOME"),
    };
    return nomes;
}

QString arquivoDaSessao() {
    return doUsuario("SessaoGrafica");
}

void gravaSessaoGrafica(const QProcessEnvironment& sessao) {
    QByteArray conteudo;
    for (const QString& nome : variaveisDaSessao()) {
        const QByteArray valor = sessao.value(nome).toUtf8();
        if (sessao.contains(nome) && !valor.contains('\n') && !valor.contains('\r')) {
            conteudo += nome.toLatin1() + '=' + valor + '\n';
        }
    }
    platform::makeFolders(pastaTmpArqs());
    // Only the user's own: the automatic run believes no other.
    (void)platform::writeFileAtomically(arquivoDaSessao(), conteudo, 0600);
}

std::optional<QProcessEnvironment> leSessaoGrafica() {
    const QByteArray caminho = platform::localBytes(arquivoDaSessao());
    struct stat info {};
    // The run takes its display, its bus and its data folder from here: only
    // a file of the user's own that nobody else may change is believed.
    if (::lstat(caminho.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::nullopt;
    }
    QFile arquivo;
    if (!platform::openRegularFile(arquivo, arquivoDaSessao())) {
        return std::nullopt;
    }
    QProcessEnvironment sessao;
    for (const QByteArray& linha : arquivo.read(64 * 1024).split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        const QString nome = QString::fromLatin1(linha.left(igual));
        if (igual > 0 && variaveisDaSessao().contains(nome)) {
            sessao.insert(nome, QString::fromUtf8(linha.mid(igual + 1)));
        }
    }
    return sessao;
}

void registraNoLog(const QString& texto) {
    const QDateTime agora = platform::now();
    const QString pasta = platform::programFolder() + QStringLiteral("Logs/") +
                          agora.date().toString(QStringLiteral("ddMMyyyy"));
    platform::makeFolders(pasta);
    const QByteArray linha =
        (agora.toString(QStringLiteral("HH:mm:ss ")) + texto + QLatin1Char('\n')).toUtf8();
    if (!platform::appendToFile(pasta + QStringLiteral("/ImpressaoAutomatica.log"), linha)) {
        // cron mails what a job writes to its error output.
        std::fputs(linha.constData(), stderr);
    }
}

bool preparaImpressaoAutomatica() {
    const std::optional<int> minutos = intervaloDaTarefa(qgetenv(kVariavelMinutos));
    if (minutos && !marcaSeDevida(*minutos)) {
        return false;
    }
    const QProcessEnvironment proprio = QProcessEnvironment::systemEnvironment();
    QStringList problemas;
    // The live session first: cron's environment names no display, or one
    // from an older login.
    if (const std::optional<QProcessEnvironment> sessao = leSessaoGrafica()) {
        aplica(*sessao);
        const platform::DisplayReach alcance = platform::probeDisplay();
        if (alcance.reachable()) {
            return usa(alcance);
        }
        problemas.append(QStringLiteral("sessão gravada: ") + alcance.problem);
        aplica(proprio);
    }
    pastaDeExecucaoPadrao();
    const platform::DisplayReach alcance = platform::probeDisplay();
    if (alcance.reachable()) {
        return usa(alcance);
    }
    problemas.append(QStringLiteral("ambiente do agendador: ") + alcance.problem);
    registraNoLog(QStringLiteral("Impressão automática não executada: nenhuma tela acessível (") +
                  problemas.join(QStringLiteral("; ")) + QStringLiteral(")."));
    return false;
}

}  // namespace qlk::shell
