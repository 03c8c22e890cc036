#pragma once

#include "engine/PrintContext.h"
#include "report/DataSource.h"
#include "report/Report.h"

#include <QString>

namespace qlk::engine {

// The fill handler a report object is bound to (its name in
// objetosRelatorio(): "ECT4FolhaEnterRect", "ZebraEnterRect", "AREnterRect",
// "ARDataMatrixEnterRect", "DiscConteudoEnterRect", "NelkEnterRect"), reading
// the record `dados` stands on and a copy of the print's context `contexto`
// (unless given, the context of a print in a fresh installation). The print
// pipeline asks for one after it has loaded the template, so a handler lives
// for one print. An empty or unknown name gives an empty function: the report
// prints its template as it is.
report::FillHandler criaManipulador(const QString& nomeManipulador, report::DataSource& dados,
                                    const PrintContext& contexto = {});

}  // namespace qlk::engine
