#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PrintPlan.h"

namespace qlk::engine {

namespace {

using namespace step;
using enum SizeRule;
using enum SymbolBuild;

// A plan as the failures show it, one step a line, every field told.
std::vector<std::string> describe(const PrintPlan& plan) {
    // A visitor with one overload per step alternative; std::visit needs an overload for every
    // alternative in PrintStep, so a new step type must get one here or this will not compile.
    struct Describe {
        // Returns the suffix only when its flag is set, so a cleared flag adds nothing to the
        // line.
        static std::string on(bool yes, const char* what) { return yes ? what : ""; }
        std::string operator()(const BuildSymbols& x) const {
            // Indexed by the enumerator's integer value, so this table must hold one name per
            // SymbolBuild value, in declaration order.
            static const char* const names[] = {"none", "DM", "QR", "DMAR"};
            return std::string("BuildSymbols ") + names[int(x.symbol)];
        }
        std::string operator()(const MeasureLabel& x) const {
            return "MeasureLabel" + on(x.keepDefaultOnFailure, " keeping 10x15");
        }
        std::string operator()(const CheckSize& x) const {
            // Indexed by int(x.rule), so the names must follow SizeRule's declaration order one
            // for one.
            static const char* const names[] = {
                "NoCheck",       "AnySize",          "AtLeast10x15", "AtLeast10x15EitherWay",
                "AtLeast15High", "AtLeast10x15Only", "AtLeast13High"};
            return std::string("CheckSize ") + names[int(x.rule)];
        }
        std::string operator()(const EnsureTemplates& x) const {
            return "EnsureTemplates" + on(!x.mayFetch, " never fetched");
        }
        std::string operator()(const LoadTemplate&) const { return "LoadTemplate"; }
        std::string operator()(const SetVisible& x) const {
            // The object name is copied into a std::string before it is joined to the other text.
            return "SetVisible " + std::string(x.object) + (x.visible ? " on" : " off");
        }
        std::string operator()(const CloseProgress&) const { return "CloseProgress"; }
        std::string operator()(const SetRebuildable& x) const {
            return std::string("SetRebuildable") + (x.on ? " on" : " off");
        }
        std::string operator()(const TurnPage& x) const {
            return "TurnPage" + on(x.pointAtMeasured, " at the measured printer");
        }
        std::string operator()(const ApplyMargins& x) const {
            return "ApplyMargins " + std::string(x.section);
        }
        std::string operator()(const PointAtPrinter& x) const {
            return std::string("PointAtPrinter ") + (x.labelPrinter ? "label" : "sheet");
        }
        std::string operator()(const LandscapeSheetMargins&) const {
            return "LandscapeSheetMargins";
        }
        std::string operator()(const LeftPositionWhenLabelMargins&) const {
            return "LeftPositionWhenLabelMargins";
        }
        // A Print with inBatches and direct set and failureShown clear reads "Print in batches
        // direct"; with direct clear it reads "preview" instead.
        std::string operator()(const Print& x) const {
            return "Print" + on(x.inBatches, " in batches") + (x.direct ? " direct" : " preview") +
                   on(x.failureShown, ", failure shown");
        }
        std::string operator()(const ExportPdf&) const { return "ExportPdf"; }
    };
    // Comparing these strings rather than the steps themselves makes gtest print each differing
    // step on its own line.
    std::vector<std::string> lines;
    for (const PrintStep& s : plan) {
        lines.push_back(std::visit(Describe{}, s));
    }
    return lines;
}

// Both sides into PDF files; both on printers; one side each.
PrintContext sides(const char* label, const char* sheet) {
    // Starts from a default context, so every field except the two printer names keeps its
    // default.
    PrintContext context;
    context.options.impressoraZebra = QString::fromLatin1(label);
    context.options.impressoraLaser = QString::fromLatin1(sheet);
    return context;
}
// The printer name that sends a side into a PDF file; the output is ExportPdf when the side's
// printer is kPdf and Print otherwise.
const char* const kPdf = "SALVAR EM ARQUIVO PDF";
const PrintContext kBothPdf = sides(kPdf, kPdf);
const PrintContext kPrinters = sides("Zebra_10x15", "Laser_A4");

// The pointer to member lets one helper set any bool flag of the context. The context comes in by
// value, so the shared constants such as kPrinters stay unchanged.
PrintContext with(PrintContext context, bool PrintContext::*flag, bool on) {
    context.*flag = on;
    return context;
}
// Clears both model flags, because either one alone is enough for a BeforeTemplateWithNewModel
// kind to build its symbols.
PrintContext withoutModels(PrintContext context) {
    context.newModels = false;
    context.newModels2 = false;
    return context;
}

// One table row: a description for the trace, the numeric kind handed to tipoImpressao, the
// context and the plan expected for them.
struct PlanCase {
    const char* what;
    int kind;
    PrintContext context;
    PrintPlan plan;
};

TEST(PrintPlan, KindsIntoSteps) {
    // Steps are compared by their section names, so sharing these two values keeps the expected
    // plans short.
    const ApplyMargins labelMargins{"MargemZebra"};
    const ApplyMargins sheetMargins{"MargemLaser"};
    const PlanCase cases[] = {
        {"postal label into PDF: margins on both paths, no orientation",
         1,
         kBothPdf,
         {MeasureLabel{false}, CheckSize{AnySize}, EnsureTemplates{true}, LoadTemplate{},
          BuildSymbols{DataMatrix}, SetRebuildable{true}, labelMargins, ExportPdf{}}},
        {"postal label on its printer: turned at the measured printer, in batches",
         1,
         with(kPrinters, &PrintContext::directLabel, true),
         {MeasureLabel{false}, CheckSize{AnySize}, EnsureTemplates{true}, LoadTemplate{},
          BuildSymbols{DataMatrix}, SetRebuildable{true}, PointAtPrinter{true}, TurnPage{true},
          labelMargins, Print{true, true, false}}},
        {"digital return receipt: the progress closes once the symbols are built",
         2,
         kPrinters,
         {EnsureTemplates{true}, LoadTemplate{}, BuildSymbols{ReturnReceiptDataMatrix},
          CloseProgress{}, SetRebuildable{false}, PointAtPrinter{false}, sheetMargins,
          Print{false, false, false}}},
        {"a sheet kind follows the sheet side only",
         2,
         sides(kPdf, "Laser_A4"),
         {EnsureTemplates{true}, LoadTemplate{}, BuildSymbols{ReturnReceiptDataMatrix},
          CloseProgress{}, SetRebuildable{false}, PointAtPrinter{false}, sheetMargins,
          Print{false, false, false}}},
        {"integrated return receipt with the date",
         3,
         with(kBothPdf, &PrintContext::printDate, true),
         {EnsureTemplates{true}, LoadTemplate{}, SetVisible{"txtData", true},
          SetVisible{"txtDataAR", false}, SetRebuildable{false}, ExportPdf{}}},
        {"integrated return receipt without the date",
         3,
         kBothPdf,
         {EnsureTemplates{true}, LoadTemplate{}, SetVisible{"txtData", false},
          SetVisible{"txtDataAR", false}, SetRebuildable{false}, ExportPdf{}}},
        {"Nelk label into PDF: turned on both paths, margins on the printer only",
         4,
         kBothPdf,
         {EnsureTemplates{true}, LoadTemplate{}, SetRebuildable{true}, TurnPage{false},
          ExportPdf{}}},
        {"Nelk label on its printer, the sheet side direct",
         4,
         with(kPrinters, &PrintContext::directSheet, true),
         {EnsureTemplates{true}, LoadTemplate{}, SetRebuildable{true}, PointAtPrinter{true},
          TurnPage{false}, labelMargins, Print{false, false, false}}},
        {"4 per sheet: its printer path's failures are shown",
         9,
         with(kPrinters, &PrintContext::directSheet, true),
         {EnsureTemplates{true}, LoadTemplate{}, BuildSymbols{DataMatrix}, SetRebuildable{false},
          PointAtPrinter{false}, sheetMargins, Print{true, true, true}}},
        {"6 per sheet with a new model: symbols before the template",
         10,
         kBothPdf,
         {BuildSymbols{DataMatrix}, EnsureTemplates{true}, LoadTemplate{}, SetRebuildable{false},
          ExportPdf{}}},
        {"6 per sheet with the second model only",
         10,
         with(withoutModels(kBothPdf), &PrintContext::newModels2, true),
         {BuildSymbols{DataMatrix}, EnsureTemplates{true}, LoadTemplate{}, SetRebuildable{false},
          ExportPdf{}}},
        {"6 per sheet without a new model: no symbols at all",
         10,
         withoutModels(kBothPdf),
         {EnsureTemplates{true}, LoadTemplate{}, SetRebuildable{false}, ExportPdf{}}},
        {"plus-5 form: never fetched",
         16,
         kPrinters,
         {EnsureTemplates{false}, LoadTemplate{}, SetRebuildable{false}, PointAtPrinter{false},
          sheetMargins, Print{true, false, false}}},
        {"content declaration 10 x 15: measured keeping 10 x 15, the label side with the sheet's "
         "margins",
         17,
         with(sides("Zebra_10x15", kPdf), &PrintContext::directLabel, true),
         {MeasureLabel{true}, CheckSize{AtLeast10x15}, EnsureTemplates{false}, LoadTemplate{},
          SetRebuildable{false}, PointAtPrinter{true}, sheetMargins, Print{true, true, false}}},
        {"compact return receipt 10 x 15: landscape with the sheet's margins",
         20,
         kPrinters,
         {MeasureLabel{false}, CheckSize{AtLeast10x15EitherWay}, EnsureTemplates{true},
          LoadTemplate{}, SetVisible{"txtData", true}, SetRebuildable{false}, PointAtPrinter{true},
          LandscapeSheetMargins{}, Print{false, false, false}}},
        {"ATM label on its printer: symbols after the size, left position",
         22,
         kPrinters,
         {MeasureLabel{false}, CheckSize{AtLeast10x15}, BuildSymbols{QrCode}, EnsureTemplates{true},
          LoadTemplate{}, SetRebuildable{true}, PointAtPrinter{true}, TurnPage{true}, labelMargins,
          LeftPositionWhenLabelMargins{}, Print{false, false, false}}},
        {"ATM label into PDF: margins, no left position",
         22,
         kBothPdf,
         {MeasureLabel{false}, CheckSize{AtLeast10x15}, BuildSymbols{QrCode}, EnsureTemplates{true},
          LoadTemplate{}, SetRebuildable{true}, labelMargins, ExportPdf{}}},
        {"marketplace declaration 10 x 15: symbols before the label is measured",
         26,
         kBothPdf,
         {BuildSymbols{DataMatrix}, MeasureLabel{false}, CheckSize{AtLeast15High},
          EnsureTemplates{true}, LoadTemplate{}, SetRebuildable{false}, ExportPdf{}}},
        {"electronic return receipt 10 x 15 follows the label side",
         48,
         sides(kPdf, "Laser_A4"),
         {MeasureLabel{false}, CheckSize{AtLeast13High}, EnsureTemplates{true}, LoadTemplate{},
          BuildSymbols{DataMatrix}, CloseProgress{}, SetRebuildable{false}, ExportPdf{}}},
    };
    // Every case is checked even after one fails, because EXPECT_EQ does not stop the loop;
    // SCOPED_TRACE tags each failure with the kind and the description.
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + ", " + c.what);
        // The result of tipoImpressao is dereferenced, so each kind in the table has to resolve to
        // a PrintKind.
        EXPECT_EQ(describe(planFor(*tipoImpressao(c.kind), c.context)), describe(c.plan));
    }
}

// Whatever the kind and the context: the symbols are built once, the
// template is ensured before it is loaded, nothing touches the report before
// that, and the block ends in exactly one output.
TEST(PrintPlan, EveryKindLoadsBeforeUsingTheReportAndEndsInOneOutput) {
    // These cover both sides as PDF, both sides on printers, each mixed split, and printers with
    // no new model, so kinds that depend on either side or on the model flags take each of their
    // branches.
    const PrintContext contexts[] = {kBothPdf, kPrinters, sides(kPdf, "Laser_A4"),
                                     sides("Zebra_10x15", kPdf), withoutModels(kPrinters)};
    const std::span<const PrintKind> rows = todosTipos();
    const int count = int(rows.size());
    for (int i = 0; i < count; ++i) {
        for (const PrintContext& context : contexts) {
            const PrintKind& kind = rows[i];
            SCOPED_TRACE(kind.tipo);
            const PrintPlan plan = planFor(kind, context);
            // ASSERT returns from the whole test body, so the first empty plan ends the sweep
            // instead of letting plan.back() below read an empty vector.
            ASSERT_FALSE(plan.empty());
            int symbols = 0;
            int outputs = 0;
            bool ensured = false;
            bool loaded = false;
            for (const PrintStep& s : plan) {
                // The bool from holds_alternative adds as 0 or 1, so this counts the BuildSymbols
                // steps.
                symbols += std::holds_alternative<BuildSymbols>(s);
                outputs += std::holds_alternative<Print>(s) || std::holds_alternative<ExportPdf>(s);
                // An EnsureTemplates after LoadTemplate fails, so the ensure has to come first.
                if (std::holds_alternative<EnsureTemplates>(s)) {
                    EXPECT_FALSE(loaded);
                    ensured = true;
                } else if (std::holds_alternative<LoadTemplate>(s)) {
                    EXPECT_TRUE(ensured);
                    loaded = true;
                } else if (!std::holds_alternative<BuildSymbols>(s) &&
                           !std::holds_alternative<MeasureLabel>(s) &&
                           !std::holds_alternative<CheckSize>(s) &&
                           !std::holds_alternative<CloseProgress>(s)) {
                    EXPECT_TRUE(loaded) << "a step on the report before it is loaded";
                }
            }
            // A kind builds symbols unless its symbol is None, or it builds only with a new model
            // and neither model flag is set. For example, the row run through
            // withoutModels(kPrinters) expects zero BuildSymbols steps for such a kind, which
            // matches the kind 10 case in the table above.
            const bool builds = kind.simbolo != SymbolBuild::None &&
                                (kind.momento != SymbolTime::BeforeTemplateWithNewModel ||
                                 context.newModels || context.newModels2);
            EXPECT_EQ(symbols, builds ? 1 : 0);
            // Exactly one Print or ExportPdf, and it must be the final step.
            EXPECT_EQ(outputs, 1);
            EXPECT_TRUE(std::holds_alternative<Print>(plan.back()) ||
                        std::holds_alternative<ExportPdf>(plan.back()));
        }
    }
}

}  // namespace
}  // namespace qlk::engine
