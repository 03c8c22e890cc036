#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace qlk::report {

// The rows a report prints: a ';'-delimited file without a header line (the
// label data set), its columns named by the caller. Every value is followed by
// ';' and is taken literally: quotes are ordinary characters. A cursor stands
// on the current record; the report moves it while it draws and the batch
// printing moves it between batches.
class DataSource {
public:
    explicit DataSource(QStringList fieldNames = {});

    // Reads the whole file (UTF-8, rows ended by CR LF or LF) and puts the
    // cursor on the first record. Throws ReportError when the file is missing
    // or unreadable; the previous rows then stay.
    void open(const QString& path);
    void close();
    bool isOpen() const { return open_; }

    const QStringList& fieldNames() const { return names_; }
    int fieldIndex(const QString& name) const { return index_.value(name, -1); }
    bool hasField(const QString& name) const { return index_.contains(name); }

    int recordCount() const { return static_cast<int>(rows_.size()); }
    int current() const { return current_; }
    bool eof() const { return current_ >= recordCount(); }
    void first() { current_ = 0; }
    void next();
    void moveTo(int record);

    // The value of a column on the current record; empty for an unknown
    // column or past the end.
    QString value(const QString& field) const;
    QString value(int record, int field) const;

    // Which records a preparation covers: all of them, or `count` records from
    // the current one (the batches).
    struct Range {
        bool fromCurrent = false;
        int count = 0;
    };
    void setRangeAll() { range_ = Range{}; }
    void setRangeFromCurrent(int count) { range_ = Range{true, count}; }
    Range range() const { return range_; }
    // The first record and one past the last that the range covers now.
    std::pair<int, int> rangeBounds() const;

private:
    // The file as read and where each row lies in it; the values of one row
    // at a time are found when they are asked for, so that a data set of ten
    // thousand rows of 232 columns stays close to the size of its file.
    struct Span {
        quint32 begin;
        quint32 length;
    };
    const std::vector<Span>& valuesOf(int record) const;

    QStringList names_;
    QHash<QString, int> index_;
    QByteArray data_;
    std::vector<Span> rows_;
    mutable int cachedRow_ = -1;
    mutable std::vector<Span> cachedValues_;
    int current_ = 0;
    bool open_ = false;
    Range range_;
};

}  // namespace qlk::report
