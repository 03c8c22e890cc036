#pragma once

#include <QString>

#include <functional>

#include "engine/ProgramState.h"

namespace qlk::engine {

// The settings a print reads, as the settings pages last loaded, saved or
// changed them, with the switches of the command line. The main window keeps
// one; each print copies it when it starts.
struct PrintSettings {
    bool directLabel = false;           // ImpZebra: the label side prints without preview
    bool directSheet = false;           // ImpLaser: the sheet side prints without preview
    bool printDate = false;             // ImprimeData
    bool printWeight = false;           // ImprimePeso
    bool newModels = true;              // NovosModelos
    bool newModels2 = false;            // NovosModelos2
    bool declaration4PerSheet = false;  // chkDecContInt4Folha
    bool offline = false;               // command line "OFFLINE": no downloads of symbols and logos
    // Command line "QLKEMMASSA", or the folder poll's own print: the job's
    // keys are not checked.
    bool bulk = false;
};

// A settings section's page margins ("MargemZebra", "MargemLaser") as the
// settings file holds them: designer pixels, the scale the fill rules move
// objects by.
struct PageMargins {
    bool active = false;  // ativo=1
    int top = 0;          // superior
    int bottom = 0;       // inferior
    int left = 0;         // esquerda
    int right = 0;        // direita
};

// What one print reads of the program, taken once when the print starts: the
// settings, the printing page's options and the margins of the settings
// file, with the job's record count once the job is read. The print engine,
// the symbol builders and the fill handlers take these from here and from
// nowhere else, so a print is told what to do instead of looking for it.
// (What the settings file holds besides is read where it is used, as the
// file holds it then: the job reader's Chancela, chkNumerarImpressao and
// authentication constant, the server addresses of the downloads, and the
// last job's digest that the print itself writes.)
struct PrintContext : PrintSettings {
    PrintOptions options;
    PageMargins labelMargins;  // MargemZebra
    PageMargins sheetMargins;  // MargemLaser
    // The job's records: set by the print engine once it has read the job,
    // before anything steps through them.
    int recordCount = 0;

    // The margins of the section a kind's row names.
    const PageMargins& margins(const QString& secao) const;
};

// The margins of a settings section as the settings file holds them now
// (a value that is no number counts 0). Throws as LeIni does.
PageMargins storedMargins(const QString& secao);

// The context of a print that starts now: the settings and the printing
// page's options as given, the margins as the settings file holds them
// (none when the settings folder cannot be made).
PrintContext printContextNow(const PrintSettings& settings, const PrintOptions& options);

// Where a print engine takes the context of each print.
using PrintContextSource = std::function<PrintContext()>;

}  // namespace qlk::engine
