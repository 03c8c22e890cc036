/*
 * Runs the scheduled fetch and print. ImprimirAutomatico fetches one output kind, asks first when
 * the page says so, writes the answer under TmpArqs and records the path in ArquivoAutomatico.
 * executaImpressaoAutomatica drives one or two such fetches and hands the files to the injected
 * actions. The print-in-progress guard covers the whole run, and each action is called only when
 * it is set, so a test can leave any of them empty.
 */
#include "shell/AutomaticRun.h"

#include <QDir>
#include <QThread>

#include "engine/ProgramEnd.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/ShellOpen.h"
#include "shell/FolderPoll.h"

namespace qlk::shell {
namespace {

using namespace std::chrono_literals;

constexpr auto kPausaEntreBuscas = 3000ms;

// The day's folder of the run's log, made whether or not anything is written
// into it. A folder that cannot be made goes unnoticed here.
void criaPastas() {
    const QString programa = platform::programFolder();
    platform::makeFolders(programa + QStringLiteral("Logs/") +
                          platform::now().date().toString(QStringLiteral("ddMMyyyy")));
    platform::makeFolders(programa + QStringLiteral("TmpArqs"));
}

// The default button is index 1, "Não", and only answer 0, "Sim", confirms; any other index
// refuses.
bool confirmaImpressao(const QString& encontrados) {
    const int resposta = platform::dialogs().ask(
        {QStringLiteral("Informação:"),
         QStringLiteral("Foram Encontrados ") + encontrados + QStringLiteral(" Registros.") +
             QLatin1Char('\r') +
             QStringLiteral("Atenção, caso não os imprima, será necessário acessar o Tolm e "
                            "imprimir manualmente.") +
             QLatin1Char('\r') + QStringLiteral("Deseja Imprimi-los?"),
         platform::MessageBox::Icon::Question,
         {QStringLiteral("Sim"), QStringLiteral("Não")},
         1});
    return resposta == 0;
}

// Prints what the last fetch wrote, when it succeeded.
void imprimeBusca(int saida, int tipo, bool encerrar, const AutomaticRunInput& entrada,
                  const AutomaticRunActions& acoes) {
    // The fetch's own result is checked before the global name, because ArquivoAutomatico still
    // holds an earlier success's file and a failed fetch would otherwise print that file again.
    if (ImprimirAutomatico(saida, entrada) && !ArquivoAutomatico.isEmpty() && acoes.imprimir) {
        acoes.imprimir(ArquivoAutomatico, tipo, encerrar);
    }
}

}  // namespace

bool saidaEhArquivoQlk(int saida) {
    // For example, 3 and 7 give .qlk, while 1, 2, 4, 5 and 13 give .pdf.
    return saida == 0 || saida == 3 || (saida >= 6 && saida <= 12);
}

QString arquivoDaSaida(int saida) {
    return platform::programFolder() + QStringLiteral("TmpArqs/") + QStringLiteral("TempImp_") +
           QString::number(saida) +
           (saidaEhArquivoQlk(saida) ? QStringLiteral(".qlk") : QStringLiteral(".pdf"));
}

bool ImprimirAutomatico(int Saida, const AutomaticRunInput& entrada) {
    // -1 picks the page's print type, and that kind names both the fetch and the file.
    const int saida = Saida == -1 ? entrada.tipoImpressao : Saida;
    criaPastas();
    const RemoteAnswer resposta = fetchAutomatic(entrada.busca, saida);
    if (!resposta.succeeded()) {
        return false;
    }
    if (entrada.confirmar && !confirmaImpressao(resposta.reason)) {
        return false;
    }
    const QString arquivo = arquivoDaSaida(saida);
    if (!platform::writeFileAtomically(arquivo, resposta.body).succeeded()) {
        return false;
    }
    // Set only after a complete write, so a failure at any step leaves the name as it was.
    ArquivoAutomatico = arquivo;
    return true;
}

AutomaticRunActions acoesAutomaticasPadrao(PrintJobFile imprimir) {
    return {std::move(imprimir), [](const QString& arquivo) { return platform::openFile(arquivo); },
            [](std::chrono::milliseconds pausa) {
                // Blocks the calling thread; no events are handled during the pause.
                QThread::msleep(static_cast<unsigned long>(pausa.count()));
            },
            [] { engine::requestProgramEnd(); }};
}

void executaImpressaoAutomatica(const AutomaticRunInput& entrada,
                                const AutomaticRunActions& acoes) {
    // From the fetch and its question to the end, the run is a print in
    // progress: it prints what it fetched and nothing a folder holds.
    const PrintInProgress emCurso;
    if (entrada.tipoImpressao != kTipoEtiquetaMaisAr) {
        if (ImprimirAutomatico(-1, entrada) && !ArquivoAutomatico.isEmpty() && acoes.abrir) {
            acoes.abrir(ArquivoAutomatico);
        }
    } else {
        // Output 0 is printed as kind 1 with false, then output 6 as kind 5 with true; a failed
        // first fetch does not stop the second.
        imprimeBusca(0, 1, false, entrada, acoes);
        if (acoes.pausa) {
            acoes.pausa(kPausaEntreBuscas);
        }
        imprimeBusca(6, 5, true, entrada, acoes);
    }
    if (acoes.encerrar) {
        acoes.encerrar();
    }
}

}  // namespace qlk::shell
