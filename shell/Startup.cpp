#include "shell/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "engine/Downloads.h"
#include "engine/ProgramEnd.h"
#include "engine/ProgramState.h"
#include "engine/ProgressWindow.h"
#include "engine/Urls.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "shell/DefaultErrorBox.h"
#include "shell/FrmEnviarImagemAssinatura.h"
#include "shell/FrmPrincipal.h"
#include "shell/SettingsPagesPrinting.h"

namespace qlk::shell {
namespace {

void preencheImpressoras(FrmPrincipal& janela, const PrinterListSource& impressoras) {
    try {
        janela.printingPage().preencheImpressoras(impressoras ? impressoras()
                                                              : platform::installedPrinters());
    } catch (const std::exception& falha) {
        platform::showError(QStringLiteral("Erro Na Leitura Das Impressoras ") +
                            QString::fromUtf8(falha.what()));
    }
}

void baixaImagensServico() {
    const QString pasta = platform::programFolder() + QStringLiteral("img/");
    const QString origem = engine::UrlSite() + QStringLiteral("/downloads/imgQLK/");
    for (const QString& imagem : imagensServico()) {
        if (!platform::pathExists(pasta + imagem)) {
            engine::BaixarLogo(imagem, origem);
        }
    }
}

}  // namespace

CommandLine CommandLine::parse(const QStringList& argumentos) {
    CommandLine linha;
    linha.first = argumentos.value(0);
    linha.second = argumentos.value(1);
    return linha;
}

const QStringList& imagensServico() {
    static const QStringList imagens = {
        QStringLiteral("Premium.png"),        QStringLiteral("Economico.png"),
        QStringLiteral("Expressa.png"),       QStringLiteral("Standard.png"),
        QStringLiteral("Carta.jpg"),          QStringLiteral("mdbasica.jpg"),
        QStringLiteral("mdespecial.jpg"),     QStringLiteral("mdurgente.jpg"),
        QStringLiteral("iurgente.jpg"),       QStringLiteral("inormal.jpg"),
        QStringLiteral("mddomiciliaria.jpg"), QStringLiteral("Standard3v.png"),
        QStringLiteral("Expressa3v.png"),
    };
    return imagens;
}

StartOutcome executaPartida(FrmPrincipal& janela, const CommandLine& linha,
                            const PrinterListSource& impressoras) {
    preencheImpressoras(janela, impressoras);
    StartOutcome resultado = StartOutcome::Interactive;
    comErroPadrao([&] {
        engine::PrintSettings& impressao = janela.configuracao().print;
        impressao.offline = linha.second == QLatin1String("OFFLINE");
        impressao.bulk = linha.second == QLatin1String("QLKEMMASSA");
        janela.showTravikMenu();
        // A folder that cannot be made only means the symbol fetches fail quietly.
        platform::makeFolder(platform::programFolder() + QStringLiteral("img"));
        janela.LerConfig();
        if (!impressao.offline) {
            baixaImagensServico();
        }
        if (linha.isAutomaticRun()) {
            impressaoAutomaticaNaPartida(janela);
            resultado = StartOutcome::Ended;
            return;
        }
        janela.MostraAba(0);
        janela.MostraHint();
        // No printer is made current here: the print engine selects each
        // side's printer by name from the printing page at every print.
        janela.imprimir(linha.first, 0, true);
    });
    return resultado;
}

void preparaAplicacao() {
    QApplication::setApplicationName(QStringLiteral("Central de Impressão Morvane"));
    // The program ends when the main window closes, by its close handling, or
    // when an end is asked for; never because its last visible window went
    // away: in the tray the main window is hidden, and the progress window
    // closing after a print there would otherwise end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The program speaks Portuguese whatever the session's locale says, and
    // so do Qt's own dialogs (open file, folder choice, print set-up).
    static QTranslator traducaoQt;
    if (traducaoQt.isEmpty() &&
        traducaoQt.load(QStringLiteral("qtbase_pt_BR"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&traducaoQt);
    }
}

int ProgramaPrincipal(const QStringList& argumentos) {
    preparaAplicacao();
    // A print during start-up creates the progress window when it needs it.
    engine::useProgressWindow();

    FrmPrincipal FrmPrincipal;
    const StartOutcome partida = executaPartida(FrmPrincipal, CommandLine::parse(argumentos));
    // The automatic run, a completed command-line print, or a failure that
    // asked for the end: the program ends here, without the window and
    // without its close handling, with the status the prints asked for.
    if (partida == StartOutcome::Ended || engine::programEndRequested()) {
        return engine::programExitCode();
    }
    engine::progressWindow();
    FrmEnviarImagemAssinatura FrmEnviarImagemAssinatura(&FrmPrincipal);
    FrmPrincipal.setFormAssinatura(&FrmEnviarImagemAssinatura);

    FrmPrincipal.show();
    return QApplication::exec();
}

}  // namespace qlk::shell
