/*
 * Keeps one source of print options for the whole process. currentPrintOptions calls it, or
 * returns default PrintOptions while the source is empty.
 */
#include "engine/ProgramState.h"

namespace qlk::engine {
namespace {

PrintOptionsSource& fonte() {
    static PrintOptionsSource current;
    return current;
}

}  // namespace

void setPrintOptionsSource(PrintOptionsSource f) {
    fonte() = std::move(f);
}

PrintOptions currentPrintOptions() {
    const PrintOptionsSource& f = fonte();
    return f ? f() : PrintOptions{};
}

}  // namespace qlk::engine
