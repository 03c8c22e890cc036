#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace qlk::shell {

// How the shell hands a job file to the print engine: the file, the print kind
// (0: the job's own kinds) and whether a completed print ends the program.
using PrintJobFile = std::function<void(const QString& arquivo, int tipo, bool encerrar)>;

// The fields a record is searched in at the remote system, by item index
// (the index goes out as the search's Filtro).
inline constexpr std::array<const char*, 7> kCamposBusca = {
    "Observação",    "Etiqueta ECT", "Etiqueta Tolm/Nelk", "Nota Fiscal",
    "Número da PLP", "DANFE",        "Observação 2",
};

// The marketplace integration cannot search Tolm's own labels or PLP numbers.
bool campoRecusadoNoMarketplace(int campo);

// One print type of the search page: the item, the print kind the fetched
// queue prints as, and the queue size that choosing it suggests.
struct QueueKind {
    const char* item;
    int tipo;
    int quantidade;
};

inline constexpr std::array<QueueKind, 19> kTiposFila = {{
    {"Etiqueta Correios (Zebra)", 1, 1},
    {"AR Comum", 5, 3},
    {"AR Comum Compacto", 7, 3},
    {"AR Comum Integrado", 3, 3},
    {"AR Digital", 2, 3},
    {"AR Digital Compacto", 6, 3},
    {"AR Digital Integrado", 8, 3},
    {"Etiqueta Correios 4xFolha", 9, 4},
    {"Etiqueta Correios 6xFolha", 10, 6},
    {"Etiqueta Tolm/Nelk (Zebra)", 4, 1},
    {"Etiqueta Tolm/Nelk 4xFolha", 11, 4},
    {"Etiqueta Tolm/Nelk 6xFolha", 12, 6},
    {"Etiqueta Correios+Declaração de Conteúdo (zebra)", 18, 1},
    {"Etiqueta Correios+Declaração de Conteudo A4", 15, 2},
    {"Etiqueta Correios+Brontel (zebra)", 41, 1},
    {"Etiqueta Correios+Brontel A4", 42, 2},
    {"Brontel (zebra)", 38, 1},
    {"Brontel (4xFolha)", 39, 4},
    {"Brontel (6xFolha)", 40, 6},
}};

// The print kind of a print type; none when no type is chosen (-1) or the
// index is out of the list.
std::optional<int> tipoDaFila(int indice);
// The queue size a print type suggests: 3 when no type is chosen.
int quantidadeDaFila(int indice);

// Two records are the same entry when they differ only in the case of ASCII
// letters ("ab" and "AB", but not "ç" and "Ç").
bool mesmoRegistro(const QString& a, const QString& b);

// The print queue: the accepted records, in the order they were accepted,
// none twice. It lives in memory only.
class PrintQueue {
public:
    bool contem(const QString& registro) const;
    // Appends `registro` unless the queue already holds it; true when appended.
    bool inclui(const QString& registro);
    // Removes the entry at `posicao`; an index outside the queue changes nothing.
    void remove(qsizetype posicao);
    void limpa() { registros_.clear(); }

    const QStringList& registros() const { return registros_; }
    qsizetype tamanho() const { return registros_.size(); }
    bool vazia() const { return registros_.isEmpty(); }

private:
    QStringList registros_;
};

}  // namespace qlk::shell
