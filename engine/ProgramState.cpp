#include "engine/ProgramState.h"

namespace qlk::engine {
namespace {

FonteOpcoes& fonte() {
    static FonteOpcoes current;
    return current;
}

}  // namespace

void setFonteOpcoes(FonteOpcoes f) {
    fonte() = std::move(f);
}

OpcoesImpressao opcoesAtuais() {
    const FonteOpcoes& f = fonte();
    return f ? f() : OpcoesImpressao{};
}

}  // namespace qlk::engine
