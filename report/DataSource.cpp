/*
 * Reads a ';'-delimited data file into one byte array and records each non-empty row as an offset
 * and a length. A row is split into value spans only when one of its values is asked for, and the
 * spans of the last row split are cached. The cursor methods and rangeBounds keep positions
 * between 0 and recordCount(), where recordCount() itself is the end.
 */
#include "report/DataSource.h"

#include "platform/FileRead.h"
#include "report/ReportError.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace qlk::report {

// A name given twice keeps its last column, since insert replaces the earlier position.
DataSource::DataSource(QStringList fieldNames) : names_(std::move(fieldNames)) {
    for (int i = 0; i < names_.size(); ++i)
        index_.insert(names_[i], i);
}

void DataSource::open(const QString& path) {
    QFile file;
    if (const platform::Result<> opened = platform::openRegularFile(file, path); !opened) {
        throw ReportError(QStringLiteral("Arquivo de dados não pôde ser aberto: %1 (%2)")
                              .arg(path, opened.error()));
    }
    QByteArray all = file.readAll();
    // Row offsets are stored as quint32, so a file longer than that type can count cannot be
    // indexed.
    if (all.size() > std::numeric_limits<quint32>::max()) {
        throw ReportError(QStringLiteral("Arquivo de dados grande demais: %1").arg(path));
    }
    std::vector<Span> rows;
    const auto size = static_cast<quint32>(all.size());
    quint32 start = 0;
    while (start < size) {
        const qsizetype newline = all.indexOf('\n', start);
        const quint32 end = newline < 0 ? size : static_cast<quint32>(newline);
        quint32 stop = end;
        // Only one trailing CR is dropped, so CR LF rows and LF rows give the same span.
        if (stop > start && all[stop - 1] == '\r')
            --stop;
        // Empty lines, CR-only ones included, are no record: "a;\r\n\r\nb;" gives two rows.
        if (stop > start)
            rows.push_back(Span{start, stop - start});
        start = end + 1;
    }
    data_ = std::move(all);
    rows_ = std::move(rows);
    // The cached spans pointed into the old bytes, so the cache must be invalidated.
    cachedRow_ = -1;
    current_ = 0;
    open_ = true;
}

const std::vector<DataSource::Span>& DataSource::valuesOf(int record) const {
    if (record == cachedRow_)
        return cachedValues_;
    cachedValues_.clear();
    const Span row = rows_[static_cast<size_t>(record)];
    const quint32 stop = row.begin + row.length;
    quint32 begin = row.begin;
    // For the row "x;;y;", the loop gives x, an empty value, then y, and stops when begin reaches
    // the row's end. Without the final ';', "x;y" gives x and y the same way.
    while (begin <= stop) {
        // The search runs past the row, so a ';' found beyond stop counts as the row's end.
        const qsizetype semicolon = data_.indexOf(';', begin);
        const quint32 valueEnd =
            semicolon < 0 || semicolon > stop ? stop : static_cast<quint32>(semicolon);
        // The ';' after the last value leaves nothing behind it.
        if (valueEnd == stop && begin == stop)
            break;
        cachedValues_.push_back(Span{begin, valueEnd - begin});
        begin = valueEnd + 1;
    }
    cachedRow_ = record;
    return cachedValues_;
}

void DataSource::close() {
    data_.clear();
    rows_.clear();
    cachedRow_ = -1;
    cachedValues_.clear();
    current_ = 0;
    open_ = false;
}

void DataSource::next() {
    if (current_ < recordCount())
        ++current_;
}

void DataSource::moveTo(int record) {
    current_ = std::clamp(record, 0, recordCount());
}

QString DataSource::value(const QString& field) const {
    return value(current_, fieldIndex(field));
}

QString DataSource::value(int record, int field) const {
    if (record < 0 || record >= recordCount() || field < 0)
        return {};
    const std::vector<Span>& values = valuesOf(record);
    if (static_cast<size_t>(field) >= values.size())
        return {};
    const Span span = values[static_cast<size_t>(field)];
    return QString::fromUtf8(data_.constData() + span.begin, span.length);
}

std::pair<int, int> DataSource::rangeBounds() const {
    // For example, with 10 records, the cursor at 8 and a count of 5, the range is {8, 10}. A
    // negative count gives an empty range.
    if (!range_.fromCurrent)
        return {0, recordCount()};
    const int begin = current_;
    const int end = std::min(recordCount(), begin + std::max(0, range_.count));
    return {begin, end};
}

}  // namespace qlk::report
