#pragma once

#include <QByteArray>
#include <QDate>

#include "engine/JobRecord.h"

namespace qlk::engine {

// What the row of a record depends on besides the record itself.
struct LabelRowOptions {
    int tipoForcado = 0;     // > 0: stands in column tip_rel of every row
    bool chancela = false;   // franking flag (letters and printed matter)
    bool numerar = false;    // write the running record number into NroEtq
    int numeroRegistro = 1;  // running record number, from 1
    QDate hoje;              // the reading day (dta_ar's default)
};

// The record's row of the label data set, 232 values each followed by ";"
// and the row ended by CR LF; or an empty array when the simplified-invoice
// rule drops the record. Throws EngineError when the record's print kind or
// service code is not an integer.
QByteArray montaLinha(const JobRecord& registro, const LabelRowOptions& opcoes);

// The additional services as the data set carries them (column ect_adc).
QString servicosAdicionais(const JobRecord& registro, bool marcaGF);

}  // namespace qlk::engine
