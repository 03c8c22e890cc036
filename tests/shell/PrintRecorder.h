#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

#include "shell/PrintQueue.h"

namespace qlk::test {

// Stands in for the print engine: records each call with the job's bytes
// and the bulk-mode flag `emMassa` points at as they were at the moment of
// the call, and, like
// the engine, deletes the job file once it has read it (unless told to keep
// it, as for a job the engine rejects).
class PrintRecorder {
public:
    struct Call {
        QString arquivo;
        int tipo = 0;
        bool encerrar = false;
        QByteArray conteudo;
        bool emMassa = false;
    };

    bool apagaLido = true;
    const bool* emMassa = nullptr;  // none: recorded as off

    shell::PrintJobFile funcao() {
        return [this](const QString& arquivo, int tipo, bool encerrar) {
            QFile job(arquivo);
            const QByteArray conteudo =
                job.open(QIODevice::ReadOnly) ? job.readAll() : QByteArray();
            job.close();
            calls.push_back({arquivo, tipo, encerrar, conteudo, emMassa != nullptr && *emMassa});
            if (apagaLido) {
                QFile::remove(arquivo);
            }
        };
    }

    std::vector<Call> calls;
};

}  // namespace qlk::test
