/*
 * Looks up the search page's print-type and search-field tables, and keeps the in-memory queue
 * free of records that differ only in ASCII case: inclui asks contem before it appends.
 */
#include "shell/PrintQueue.h"

#include "engine/TextHelpers.h"

namespace qlk::shell {
namespace {

bool dentro(int indice, std::size_t tamanho) {
    // A negative index such as -1 (no type chosen) fails the first test, so the cast to size_t
    // never turns it into a huge index.
    return indice >= 0 && std::size_t(indice) < tamanho;
}

}  // namespace

bool campoRecusadoNoMarketplace(int campo) {
    return campo == 2 || campo == 4;
}

std::optional<int> tipoDaFila(int indice) {
    if (!dentro(indice, kTiposFila.size())) {
        return std::nullopt;
    }
    return kTiposFila[std::size_t(indice)].tipo;
}

int quantidadeDaFila(int indice) {
    return dentro(indice, kTiposFila.size()) ? kTiposFila[std::size_t(indice)].quantidade : 3;
}

bool mesmoRegistro(const QString& a, const QString& b) {
    // Records of different lengths are turned down before both are upper-cased.
    return a.size() == b.size() && engine::upperAscii(a) == engine::upperAscii(b);
}

bool PrintQueue::contem(const QString& registro) const {
    for (const QString& entrada : registros_) {
        if (mesmoRegistro(entrada, registro)) {
            return true;
        }
    }
    return false;
}

bool PrintQueue::inclui(const QString& registro) {
    if (contem(registro)) {
        return false;
    }
    registros_.append(registro);
    return true;
}

void PrintQueue::remove(qsizetype posicao) {
    if (posicao >= 0 && posicao < registros_.size()) {
        registros_.removeAt(posicao);
    }
}

}  // namespace qlk::shell
