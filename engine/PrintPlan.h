#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "engine/PrintContext.h"
#include "engine/PrintKinds.h"

namespace qlk::engine {

// The steps of a kind's block, in the order they run. Each is carried out by
// the print engine; the first that refuses (a symbol build, a size, a missing
// template) stops the call, and the PDF export ends it on its own.
namespace step {

// The kind's symbol builder.
struct BuildSymbols {
    SymbolBuild symbol;
};
// The label printer's paper, in whole centimetres.
struct MeasureLabel {
    bool keepDefaultOnFailure;  // a printer that cannot be measured leaves 10 x 15
};
// The measured label against the kind's rule.
struct CheckSize {
    SizeRule rule;
};
// The template variants in force, fetched when missing.
struct EnsureTemplates {
    bool mayFetch;
};
// The template into the kind's report object, with its fill handler.
struct LoadTemplate {};
// A template object shown or hidden, when the template has it.
struct SetVisible {
    std::string_view object;
    bool visible;
};
struct CloseProgress {};
// Whether the preview may prepare the report again.
struct SetRebuildable {
    bool on;
};
// The label page's orientation and custom paper.
struct TurnPage {
    bool pointAtMeasured;  // the report then prints on the printer measured before
};
// The section's margins, when the section is active.
struct ApplyMargins {
    std::string_view section;
};
// The report on the side's printer choice.
struct PointAtPrinter {
    bool labelPrinter;
};
// Landscape 1000 x 1500, the page's margins off, the sheet's margins stored.
struct LandscapeSheetMargins {};
// The left position 50, when the label margins are active.
struct LeftPositionWhenLabelMargins {};
// The printer path's output: the preview, or a print without it.
struct Print {
    bool inBatches;     // through the batch printing of the side
    bool direct;        // without preview: the side's flag
    bool failureShown;  // a failure is shown and the call goes on to its ending
};
// The PDF path, which ends the call.
struct ExportPdf {};

}  // namespace step

using PrintStep =
    std::variant<step::BuildSymbols, step::MeasureLabel, step::CheckSize, step::EnsureTemplates,
                 step::LoadTemplate, step::SetVisible, step::CloseProgress, step::SetRebuildable,
                 step::TurnPage, step::ApplyMargins, step::PointAtPrinter,
                 step::LandscapeSheetMargins, step::LeftPositionWhenLabelMargins, step::Print,
                 step::ExportPdf>;
using PrintPlan = std::vector<PrintStep>;

// The block of a kind as it runs under that context: which steps, in which
// order, with what. Reads nothing but its arguments; what only the print can
// tell (the label's size, the job's first row, the margin sections) the
// steps read when they run.
PrintPlan planFor(const PrintKind& kind, const PrintContext& context);

}  // namespace qlk::engine
