#pragma once

#include <QString>

namespace qlk::engine {

// The symbol builders: each reads the label data set `ArquivoCsv` and writes
// one bitmap per row into TempDM under the program folder, named by the row's
// tracking code and ".bmp" (rows with the same code share the file, the later
// one stays), which the fill handlers then load while the report prints.
// A tracking code that holds "/" or "\", or is "." or "..", gives no bitmap
// and the build goes on. True when every row has been processed. A data set
// that is missing or unreadable throws EngineError. `registros` is the job's
// record count, which paces the progress bar.

// The postal labels' Data Matrix. Empties TempDM of its plain files (creating
// it when missing) and moves the progress bar. A row that cannot be encoded
// or written shows its failure in an error box, closes the progress window
// and stops the build: false.
[[nodiscard]] bool GeraDataMatrix(const QString& ArquivoCsv, int registros);

// The ATM labels' QR Code. Makes TempDM afresh. A failed row shows its
// failure in an error box and stops the build: false.
[[nodiscard]] bool GeraQrCode(const QString& ArquivoCsv, int registros);

// The digital return receipts' short Data Matrix. Makes TempDM afresh; when
// it cannot be created, or a row fails, it shows the error box, asks the
// program to end with the failure status (requestProgramEnd) and returns false.
[[nodiscard]] bool GeraDataMatrixAR(const QString& ArquivoCsv, int registros);

// The folder of the symbol bitmaps (no trailing separator).
QString pastaSimbolos();

}  // namespace qlk::engine
