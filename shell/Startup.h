#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qlk::shell {

class FrmPrincipal;

// The program folder (the system's CaminhoApp) is platform::programFolder().
// The switches OFFLINE and QLKEMMASSA go into the main window's settings
// value, which every print's context copies; the automatic run keeps its
// ArquivoAutomatico.

// The command line's two positions, compared exactly and case-sensitively.
struct CommandLine {
    QString first;   // "ImpressaoAutomatica", a job file's path, or empty
    QString second;  // "OFFLINE", "QLKEMMASSA", or anything else

    // From the arguments after the program's name.
    static CommandLine parse(const QStringList& argumentos);
    bool isAutomaticRun() const { return first == QLatin1String("ImpressaoAutomatica"); }
};

// The service-symbol images fetched at start-up when missing, in this order.
const QStringList& imagensServico();

enum class StartOutcome {
    Interactive,  // the window opens (a command-line print may have asked for the end)
    Ended,        // the automatic run has ended the program: no window, no close handling
};

// The start-up that runs while the main window is created: printer lists,
// command-line switches, program folder, settings, service symbols, then the
// automatic run or the interactive start with the command-line print. A
// failure that no step catches is reported in the default error box and ends
// the steps there; the window then opens for interactive use.
// `impressoras` lists the installed printers (tests give their own list).
using PrinterListSource = std::function<QStringList()>;
StartOutcome executaPartida(FrmPrincipal& janela, const CommandLine& linha,
                            const PrinterListSource& impressoras = {});

// What the program sets on the application before any window exists: its
// title, Qt's Portuguese translations, and that the program does not end by
// itself when its last visible window hides.
void preparaAplicacao();

// The main routine: sets the application up, creates the main window (whose
// start-up runs the automatic run or the command-line print), the progress
// window and the signature form, and runs the event loop until the program
// ends. `argumentos` are the command line's arguments after the program's
// name. Returns the program's exit code.
int ProgramaPrincipal(const QStringList& argumentos);

// The automatic run of a start with "ImpressaoAutomatica", for the print type
// chosen on the Travik page. The program ends after it without the window's
// close handling.
void impressaoAutomaticaNaPartida(FrmPrincipal& janela);

}  // namespace qlk::shell
