#include "engine/PrintPlan.h"

namespace qlk::engine {

PrintPlan planFor(const TipoImpressao& kind, const PrintContext& context) {
    using namespace step;
    const auto has = [&kind](std::uint32_t notas) { return (kind.notas & notas) != 0; };
    const bool symbols = kind.simbolo != Simbolo::Nenhum;
    const bool newModel = context.newModels || context.newModels2;
    PrintPlan plan;

    if (symbols && kind.momento == Momento::AntesDoTamanho) {
        plan.push_back(BuildSymbols{kind.simbolo});
    }
    if (kind.regra != SizeRule::NoCheck) {
        plan.push_back(MeasureLabel{has(kMedidaGuardada)});
        plan.push_back(CheckSize{kind.regra});
    }
    if (symbols &&
        (kind.momento == Momento::Antes || (kind.momento == Momento::AntesComModelo && newModel))) {
        plan.push_back(BuildSymbols{kind.simbolo});
    }

    plan.push_back(EnsureTemplates{!has(kNuncaBaixa)});
    plan.push_back(LoadTemplate{});
    if (has(kTxtData)) {
        plan.push_back(SetVisible{"txtData", context.printDate});
    }
    if (has(kOcultaTxtDataAR)) {
        plan.push_back(SetVisible{"txtDataAR", false});
    }
    if (has(kMostraTxtData)) {
        plan.push_back(SetVisible{"txtData", true});
    }

    if (symbols && kind.momento == Momento::Depois) {
        plan.push_back(BuildSymbols{kind.simbolo});
    }
    if (has(kFechaAposSimbolos)) {
        plan.push_back(CloseProgress{});
    }
    plan.push_back(SetRebuildable{has(kRefazivel)});

    const OpcoesImpressao& options = context.options;
    const QString& sideChoice =
        kind.lado == Lado::Etiqueta ? options.impressoraZebra : options.impressoraLaser;
    if (sideChoice == kSalvarEmPdf) {
        if (has(kOrientacaoNosDois)) {
            plan.push_back(TurnPage{false});
        }
        if (has(kMargensNosDois)) {
            plan.push_back(ApplyMargins{kind.margens});
        }
        plan.push_back(ExportPdf{});
        return plan;
    }

    // The printer path takes its side from how the kind goes out, which for
    // a few label kinds is not the side that decides the PDF choice.
    const bool label = kind.saida == Saida::DiretoZebra || kind.saida == Saida::LotesZebra;
    plan.push_back(PointAtPrinter{label});
    if (has(kPaisagemEspecial)) {
        plan.push_back(LandscapeSheetMargins{});
    } else {
        if (has(kOrientacaoNaImpressora | kOrientacaoNosDois)) {
            plan.push_back(TurnPage{has(kApontaMedida)});
        }
        plan.push_back(ApplyMargins{kind.margens});
        if (has(kEsquerda50)) {
            plan.push_back(LeftPositionWhenLabelMargins{});
        }
    }
    const bool batches = kind.saida == Saida::LotesZebra || kind.saida == Saida::LotesLaser;
    plan.push_back(Print{batches, label ? context.directLabel : context.directSheet,
                         has(kFalhaImpressaoMostrada)});
    return plan;
}

}  // namespace qlk::engine
