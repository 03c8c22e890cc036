#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qlk::engine {

// The label data set: ImpQlk.csv in the program folder, one row per label,
// 232 text columns each followed by ";", CR LF after every row, UTF-8 without
// a byte-order mark, no header and no quoting. The job reader writes it; the
// reports, the fill handlers and the symbol builders read it by column name.

constexpr int kColunasDataSet = 232;

// The column names in file order.
const std::array<const char*, kColunasDataSet>& nomesColunas();
QStringList nomesColunasLista();

// Column number (1-based, as the column table counts) of a name; 0 when the
// data set has no such column.
int numeroColuna(const QString& nome);

// The data set file's path.
QString caminhoDataSet();

// Splits one line of the file into its values, taken literally: a value that
// begins with a double quote is no quoted value.
QList<QByteArray> separaValores(const QByteArray& linha);

// Reads every row of the file (no row when it is missing).
QList<QList<QByteArray>> lerDataSet(const QString& caminho);

}  // namespace qlk::engine
