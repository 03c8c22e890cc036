#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "platform/Error.h"

namespace qlk::platform {
class NewFile;
}

namespace qlk::engine {

// The label data set: ImpQlk.csv in the program folder, one row per label,
// 232 text columns each followed by ";", CR LF after every row, UTF-8 without
// a byte-order mark, no header and no quoting. The job reader writes it; the
// reports, the fill handlers and the symbol builders read it by column name.

constexpr int kColunasDataSet = 232;

// The column names in file order.
const std::array<const char*, kColunasDataSet>& nomesColunas();
QStringList nomesColunasLista();

// Column number (1-based: the first column is 1) of a name; 0 when the
// data set has no such column.
int numeroColuna(const QString& nome);

// The data set file's path.
QString dataSetPath();

// Every program on the program folder reads, writes and removes the one data
// set file, so a print holds it, from the read of its job to the removal of
// the data set, by the lock on this file beside it (platform::FileLock); a
// print of another program waits for it meanwhile.
QString caminhoTravaDataSet();

// Removes the data set file unless a print, of this program or of another on
// the folder, holds it now: that print removes its own when it ends.
void removeDataSetUnlessHeld();

// Splits one line of the file into its values, taken literally: a value that
// begins with a double quote is no quoted value.
QList<QByteArray> separaValores(const QByteArray& linha);

// Reads every row of the file (no row when it is missing).
QList<QList<QByteArray>> lerDataSet(const QString& caminho);

// Writes a new data set one row at a time into a file beside ImpQlk.csv,
// which replaces it only when finish() succeeds: a write that fails or is
// given up (the object destroyed first) leaves the earlier data set whole, and
// only one row is held at a time. A failure to create or write the file is
// answered by finish(), so that a job refused for its content says so first.
class LabelDataSet {
public:
    LabelDataSet();
    ~LabelDataSet();
    LabelDataSet(const LabelDataSet&) = delete;
    LabelDataSet& operator=(const LabelDataSet&) = delete;

    void write(const QByteArray& linha);
    int rows() const { return linhas_; }
    // Replaces ImpQlk.csv; fails with the message the user is shown when the
    // file cannot be written, and the earlier data set then stays.
    platform::Result<> finish();

private:
    void open();

    std::unique_ptr<platform::NewFile> arquivo_;
    platform::Result<> gravavel_;  // fails with the reason once the file cannot be written
    int linhas_ = 0;
};

// Reads the rows one at a time, so that only one is held: `linha` is called
// for each, and the reading stops when it answers false. False when the file
// is missing or unreadable.
bool forEachDataSetRow(const QString& caminho,
                       const std::function<bool(const QList<QByteArray>&)>& linha);

}  // namespace qlk::engine
