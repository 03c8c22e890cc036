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

struct BuildSymbols {  // the symbol builder of the kind
    Simbolo symbol;
    bool operator==(const BuildSymbols&) const = default;
};
struct MeasureLabel {           // the label printer's paper, in whole centimetres
    bool keepDefaultOnFailure;  // a printer that cannot be measured leaves 10 x 15
    bool operator==(const MeasureLabel&) const = default;
};
struct CheckSize {  // the measured label against the kind's rule
    SizeRule rule;
    bool operator==(const CheckSize&) const = default;
};
struct EnsureTemplates {  // the template variants in force, fetched when missing
    bool mayFetch;
    bool operator==(const EnsureTemplates&) const = default;
};
struct LoadTemplate {  // into the report object, with its fill handler
    bool operator==(const LoadTemplate&) const = default;
};
struct SetVisible {  // a template object shown or hidden, when the template has it
    std::string_view object;
    bool visible;
    bool operator==(const SetVisible&) const = default;
};
struct CloseProgress {
    bool operator==(const CloseProgress&) const = default;
};
struct SetRebuildable {  // whether the preview may prepare the report again
    bool on;
    bool operator==(const SetRebuildable&) const = default;
};
struct TurnPage {          // the label page's orientation and custom paper
    bool pointAtMeasured;  // the report then prints on the printer measured before
    bool operator==(const TurnPage&) const = default;
};
struct ApplyMargins {  // the section's margins, when it is active
    std::string_view section;
    bool operator==(const ApplyMargins&) const = default;
};
struct PointAtPrinter {  // the side's printer choice
    bool labelPrinter;
    bool operator==(const PointAtPrinter&) const = default;
};
struct LandscapeSheetMargins {  // landscape 1000 x 1500, margins off, the sheet's margins stored
    bool operator==(const LandscapeSheetMargins&) const = default;
};
struct LeftPositionWhenLabelMargins {  // left position 50 when the label margins are active
    bool operator==(const LeftPositionWhenLabelMargins&) const = default;
};
struct Print {          // the printer path's output: preview, or print without it
    bool inBatches;     // through the batch printing of the side
    bool direct;        // without preview: the side's flag
    bool failureShown;  // a failure is shown and the call goes on to its ending
    bool operator==(const Print&) const = default;
};
struct ExportPdf {  // the PDF path, which ends the call
    bool operator==(const ExportPdf&) const = default;
};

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
PrintPlan planFor(const TipoImpressao& kind, const PrintContext& context);

}  // namespace qlk::engine
