#include "shell/Startup.h"

#include <QDir>
#include <QFileInfo>

#include "engine/Downloads.h"
#include "engine/ProgramState.h"
#include "engine/Urls.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowErrors.h"
#include "shell/SettingsPagesPrinting.h"

namespace qlk::shell {
namespace {

void preencheImpressoras(FrmPrincipal& janela, const FonteImpressoras& impressoras) {
    try {
        janela.TabconfiguracoesImpressao->preencheImpressoras(
            impressoras ? impressoras() : platform::installedPrinters());
    } catch (const std::exception& falha) {
        platform::showError(QStringLiteral("Erro Na Leitura Das Impressoras ") +
                            QString::fromUtf8(falha.what()));
    }
}

void baixaImagensServico() {
    const QString pasta = CaminhoApp + QStringLiteral("img/");
    const QString origem = engine::UrlSite() + QStringLiteral("/downloads/imgQLK/");
    for (const QString& imagem : imagensServico()) {
        if (!QFileInfo::exists(pasta + imagem)) {
            engine::BaixarLogo(imagem, origem);
        }
    }
}

}  // namespace

LinhaDeComando LinhaDeComando::de(const QStringList& argumentos) {
    LinhaDeComando linha;
    linha.primeiro = argumentos.value(0);
    linha.segundo = argumentos.value(1);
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

Partida executaPartida(FrmPrincipal& janela, const LinhaDeComando& linha,
                       const FonteImpressoras& impressoras) {
    preencheImpressoras(janela, impressoras);
    Partida resultado = Partida::Interativa;
    comErroPadrao([&] {
        engine::Offline = linha.segundo == QLatin1String("OFFLINE");
        engine::EmMassa = linha.segundo == QLatin1String("QLKEMMASSA");
        janela.mnuConfiguracoesTravik->setVisible(true);
        CaminhoApp = platform::programFolder();
        // A folder that cannot be made only means the symbol fetches fail quietly.
        QDir().mkdir(CaminhoApp + QStringLiteral("img"));
        janela.LerConfig();
        if (!engine::Offline) {
            baixaImagensServico();
        }
        if (linha.automatica()) {
            impressaoAutomaticaNaPartida(janela);
            resultado = Partida::Encerrada;
            return;
        }
        janela.MostraAba(0);
        janela.MostraHint();
        // No printer is made current here: the print engine selects each
        // side's printer by name from the printing page at every print.
        janela.imprimir(linha.primeiro, 0, true);
    });
    return resultado;
}

}  // namespace qlk::shell
