/*
 * Turns a handler name into a report fill callback. criaManipulador looks the name up in a fixed
 * table of fill routines. It wraps the match in a closure that builds a FillEvent for each object
 * it is called on.
 */
#include "engine/FillHandlers.h"

#include "engine/FillRules.h"

#include <array>
#include <utility>

namespace qlk::engine {
namespace {

// A named fill routine of the handler table: one object of one record.
using FillRoutine = void (*)(const fill::FillEvent&, report::ReportObject&);

constexpr std::array<std::pair<const char*, FillRoutine>, 6> kManipuladores = {{
    {"ECT4FolhaEnterRect", fill::ECT4FolhaEnterRect},
    {"ZebraEnterRect", fill::ZebraEnterRect},
    {"AREnterRect", fill::AREnterRect},
    {"ARDataMatrixEnterRect", fill::ARDataMatrixEnterRect},
    {"DiscConteudoEnterRect", fill::DiscConteudoEnterRect},
    {"NelkEnterRect", fill::NelkEnterRect},
}};

}  // namespace

report::FillHandler criaManipulador(const QString& nomeManipulador, report::DataSource& dados,
                                    const PrintContext& contexto) {
    for (const auto& [nome, evento] : kManipuladores) {
        if (nomeManipulador == QLatin1String(nome)) {
            // The closure holds dados by reference, so the data source must outlive the handler;
            // contexto is copied into it, and each call wraps dados in a new CurrentRow.
            return [evento = evento, &dados, contexto](QStringList&, report::ReportObject& view) {
                evento(fill::FillEvent{fill::CurrentRow(dados), contexto}, view);
            };
        }
    }
    return {};
}

}  // namespace qlk::engine
