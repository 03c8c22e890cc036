#pragma once

#include <QString>

#include <chrono>
#include <functional>

#include "shell/PrintQueue.h"
#include "shell/RemoteRequests.h"

namespace qlk::shell {

// The file the last successful automatic fetch wrote; empty until one does.
inline QString ArquivoAutomatico;

// The Travik page's controls as the automatic run reads them.
struct AutomaticRunInput {
    AutomaticFetch busca;   // user, password, order and the two flags of the request
    int tipoImpressao = 0;  // item index of cmbTipoImpressaoAutomatica
    bool confirmar = true;  // optConfirmarAntesDeImprimir
};

// The combined type: postal labels first, then the common return receipts.
inline constexpr int kTipoEtiquetaMaisAr = 12;

// Whether the answer for output kind `saida` is a job file (0, 3 and 6 to 12)
// rather than a PDF document.
bool saidaEhArquivoQlk(int saida);
// Where the fetch for `saida` is kept: TmpArqs/TempImp_<saida>.qlk or .pdf
// in the program folder.
QString arquivoDaSaida(int saida);

// One automatic fetch of `Saida` (-1: the page's print type): makes the day's
// folder in Logs and the folder TmpArqs when missing, fetches, asks first when
// the page says so, and writes the answer's body whole (through a temporary
// file) to arquivoDaSaida. True only then; ArquivoAutomatico names the file.
bool ImprimirAutomatico(int Saida, const AutomaticRunInput& entrada);

// What the run does with its results; tests replace the desktop, the pause
// and the program end.
struct AutomaticRunActions {
    PrintJobFile imprimir;
    std::function<bool(const QString& arquivo)> abrir;     // the desktop's open
    std::function<void(std::chrono::milliseconds)> pausa;  // the thread sleeps
    std::function<void()> encerrar;                        // ends the program
};

// The real desktop open, a sleeping pause and the program's end request
// around `imprimir`.
AutomaticRunActions acoesAutomaticasPadrao(PrintJobFile imprimir);

// The automatic run of a start with "ImpressaoAutomatica": one fetch whose
// file the desktop opens or, for the combined type, a fetch of labels printed
// as kind 1, a pause of 3000 ms, and a fetch of return receipts printed as
// kind 5; then the program ends, whatever happened.
void executaImpressaoAutomatica(const AutomaticRunInput& entrada, const AutomaticRunActions& acoes);

}  // namespace qlk::shell
