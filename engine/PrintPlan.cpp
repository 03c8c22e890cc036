/*
 * Turns one print kind and the context taken when the print starts into the ordered steps of its
 * block, reading nothing but these two arguments. A kind with a size rule measures the label and
 * checks it before its templates are handled. Its symbol build goes before the measure, before the
 * template or after it, as the kind's timing says. The plan then ends one of two ways: the PDF
 * export, when the side's printer choice is the PDF pseudo printer, or pointing at a printer
 * followed by Print.
 */
#include "engine/PrintPlan.h"

namespace qlk::engine {

PrintPlan planFor(const PrintKind& kind, const PrintContext& context) {
    using namespace step;
    // True when any bit of `notas` is set in the kind's flags, so a mask of two flags, as in the
    // orientation test below, matches either one.
    const auto has = [&kind](std::uint32_t notas) { return (kind.flags & notas) != 0; };
    const bool symbols = kind.simbolo != SymbolBuild::None;
    const bool newModel = context.newModels || context.newModels2;
    PrintPlan plan;

    if (symbols && kind.momento == SymbolTime::BeforeMeasure) {
        plan.push_back(BuildSymbols{kind.simbolo});
    }
    if (kind.sizeRule != SizeRule::NoCheck) {
        plan.push_back(MeasureLabel{has(kMeasureFallback)});
        plan.push_back(CheckSize{kind.sizeRule});
    }
    // A kind timed BeforeTemplateWithNewModel gets no symbol build at all when neither new-model
    // setting is on. Since `momento` holds one value, a plan holds at most one BuildSymbols step.
    if (symbols && (kind.momento == SymbolTime::BeforeTemplate ||
                    (kind.momento == SymbolTime::BeforeTemplateWithNewModel && newModel))) {
        plan.push_back(BuildSymbols{kind.simbolo});
    }

    plan.push_back(EnsureTemplates{!has(kNeverDownload)});
    plan.push_back(LoadTemplate{});
    if (has(kTxtDataFollowsDate)) {
        plan.push_back(SetVisible{"txtData", context.printDate});
    }
    if (has(kHideTxtDataAR)) {
        plan.push_back(SetVisible{"txtDataAR", false});
    }
    if (has(kShowTxtData)) {
        plan.push_back(SetVisible{"txtData", true});
    }

    if (symbols && kind.momento == SymbolTime::AfterTemplate) {
        plan.push_back(BuildSymbols{kind.simbolo});
    }
    if (has(kCloseProgressAfterSymbols)) {
        plan.push_back(CloseProgress{});
    }
    plan.push_back(SetRebuildable{has(kPreparedAgain)});

    const PrintOptions& options = context.options;
    const QString& sideChoice =
        kind.side == Side::Label ? options.impressoraZebra : options.impressoraLaser;
    // The PDF path returns here, so PointAtPrinter and Print never appear in it, and its
    // orientation step never points at the measured printer.
    if (sideChoice == kSalvarEmPdf) {
        if (has(kOrientOnBothPaths)) {
            plan.push_back(TurnPage{false});
        }
        if (has(kMarginsOnBothPaths)) {
            plan.push_back(ApplyMargins{kind.margens});
        }
        plan.push_back(ExportPdf{});
        return plan;
    }

    // The printer path takes its side from how the kind goes out, which for
    // a few label kinds is not the side that decides the PDF choice.
    const bool label = kind.saida == Saida::DiretoZebra || kind.saida == Saida::LotesZebra;
    plan.push_back(PointAtPrinter{label});
    // The special landscape step stands in for the orientation, margin and left-position steps
    // together.
    if (has(kSpecialLandscape)) {
        plan.push_back(LandscapeSheetMargins{});
    } else {
        if (has(kOrientOnPrinterPath | kOrientOnBothPaths)) {
            plan.push_back(TurnPage{has(kOrientMeasuredPrinter)});
        }
        plan.push_back(ApplyMargins{kind.margens});
        if (has(kLeft50)) {
            plan.push_back(LeftPositionWhenLabelMargins{});
        }
    }
    const bool batches = kind.saida == Saida::LotesZebra || kind.saida == Saida::LotesLaser;
    // Label kinds print directly without preview by `directLabel`, all other kinds by
    // `directSheet`.
    plan.push_back(Print{batches, label ? context.directLabel : context.directSheet,
                         has(kPrinterFailureShown)});
    return plan;
}

}  // namespace qlk::engine
