#pragma once

#include <QString>
#include <optional>

namespace qlk::engine {

// What a label needs to know about its postal service, each value as the
// label data set carries it.
struct ServiceData {
    QString codigo;                      // normalised service code (column ect_srv)
    QString tipo;                        // service kind "0".."3" (column ctt_cbo)
    QString texto;                       // service text (column ser_dsc)
    QString italico;                     // "1": the service text is shown in italics
    QString simbolo;                     // service symbol image file name, or empty
    QString operacao;                    // operation type "1".."3"
    QString chancela;                    // franking image base name, or empty
    QString cepNet;                      // "1": the label carries the CEP bar code
    bool marcaGF = false;                // " GF" is appended to the additional services
    std::optional<QString> observacao3;  // replaces vol_obs3 (reposting codes)
};

// Normalises a service code as written in a job: empty stays empty, anything
// else must be a 32-bit decimal integer and is written back without leading
// zeros, cut to its first 5 characters. Empty optional when it is no integer.
std::optional<QString> normalizaServico(const QString& ectSrv);

// Looks a record's service up. `ectSrv` is the record's code as written,
// `tipRel` its own print kind (trimmed, "0" when missing) and `chancela` the
// franking flag. Throws EngineError with the conversion message when the code
// or the print kind is not an integer.
ServiceData consultaServico(const QString& ectSrv, const QString& tipRel, bool chancela);

}  // namespace qlk::engine
