#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

#include <functional>
#include <vector>

namespace qlk::test {

// What another member of the group may plant at a name where the program
// keeps a file of its own: each makes its entry at the given path and says
// whether it could. The link points at "elsewhere" beside it, a file yet to
// be made.
struct PlantedEntry {
    const char* descricao;
    std::function<bool(const QByteArray&)> planta;
};

inline const std::vector<PlantedEntry>& plantedEntries() {
    static const std::vector<PlantedEntry> entries = {
        {"a FIFO", [](const QByteArray& nome) { return ::mkfifo(nome.constData(), 0666) == 0; }},
        {"a folder", [](const QByteArray& nome) { return ::mkdir(nome.constData(), 0777) == 0; }},
        {"a link to a file yet to be made",
         [](const QByteArray& nome) { return ::symlink("elsewhere", nome.constData()) == 0; }},
    };
    return entries;
}

}  // namespace qlk::test
