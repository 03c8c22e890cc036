#include "engine/PrintContext.h"

namespace qlk::engine {

PrintContext programPrintContext() {
    PrintContext context;
    context.options = currentPrintOptions();
    context.directLabel = ImpDiretoZebra;
    context.directSheet = ImpDiretoLaser;
    context.printDate = ImprimeData;
    context.newModels = NovosModelos;
    context.newModels2 = NovosModelos2;
    context.declaration4PerSheet = DecContInt4Folha;
    context.bulk = EmMassa;
    return context;
}

}  // namespace qlk::engine
