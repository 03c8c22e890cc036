#pragma once

#include <functional>

#include "engine/ProgramState.h"

namespace qlk::engine {

// What one print reads of the program, taken once when the print starts: the
// printing page's options and the settings flags. The print engine reads
// these and nothing else of the program's state while it prints, so a print
// is told what to do instead of looking for it.
struct PrintContext {
    PrintOptions options;
    bool directLabel = false;           // ImpDiretoZebra: the label side prints without preview
    bool directSheet = false;           // ImpDiretoLaser: the sheet side prints without preview
    bool printDate = false;             // ImprimeData
    bool newModels = true;              // NovosModelos
    bool newModels2 = false;            // NovosModelos2
    bool declaration4PerSheet = false;  // DecContInt4Folha
    bool bulk = false;                  // EmMassa: the job's keys are not checked
};

// The program's context at this moment: the live options of the printing
// page and the program-wide flags.
PrintContext programPrintContext();

// Where a print engine takes the context of each print.
using PrintContextSource = std::function<PrintContext()>;

}  // namespace qlk::engine
