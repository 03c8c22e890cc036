#include "report/DataSource.h"

#include "report/ReportError.h"

#include <QFile>

#include <algorithm>

namespace qlk::report {

DataSource::DataSource(QStringList fieldNames) : names_(std::move(fieldNames)) {
    for (int i = 0; i < names_.size(); ++i)
        index_.insert(names_[i], i);
}

void DataSource::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ReportError(QStringLiteral("Arquivo de dados não pôde ser aberto: %1 (%2)")
                              .arg(path, file.errorString()));
    }
    std::vector<QStringList> rows;
    const QByteArray all = file.readAll();
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        qsizetype stop = end;
        if (stop > start && all[stop - 1] == '\r')
            --stop;
        if (stop > start) {
            QString line = QString::fromUtf8(all.constData() + start, stop - start);
            QStringList values = line.split(QLatin1Char(';'));
            // The ';' after the last value leaves one empty piece behind.
            if (!values.isEmpty() && values.last().isEmpty())
                values.removeLast();
            rows.push_back(std::move(values));
        }
        start = end + 1;
    }
    rows_ = std::move(rows);
    current_ = 0;
    open_ = true;
}

void DataSource::close() {
    rows_.clear();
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
    const QStringList& row = rows_[static_cast<size_t>(record)];
    return field < row.size() ? row[field] : QString();
}

std::pair<int, int> DataSource::rangeBounds() const {
    if (!range_.fromCurrent)
        return {0, recordCount()};
    const int begin = current_;
    const int end = std::min(recordCount(), begin + std::max(0, range_.count));
    return {begin, end};
}

}  // namespace qlk::report
