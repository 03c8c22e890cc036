#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "engine/LabelDataSet.h"

namespace qlk::test {

// One job record: its elements in order, names and texts as written.
using Record = QList<QPair<QString, QString>>;

// A job file holding `records`, written in `encoding` ("utf-8" or
// "iso-8859-1") with that encoding declared.
inline QByteArray jobXml(const QList<Record>& records, const QString& encoding = "utf-8",
                         const QString& root = "RECORDS", const QString& recordName = "RECORD") {
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" standalone=\"yes\"?>\n<%2>\n")
            .arg(encoding, root);
    for (const Record& record : records) {
        xml += QStringLiteral("  <%1>\n").arg(recordName);
        for (const auto& [name, text] : record) {
            xml += QStringLiteral("    <%1>%2</%1>\n").arg(name, text.toHtmlEscaped());
        }
        xml += QStringLiteral("  </%1>\n").arg(recordName);
    }
    xml += QStringLiteral("</%1>\n").arg(root);
    return encoding.compare("iso-8859-1", Qt::CaseInsensitive) == 0 ? xml.toLatin1() : xml.toUtf8();
}

// A data set row built from column values: every column empty unless given.
class ExpectedRow {
public:
    ExpectedRow() { values_.fill(QString(), engine::kColunasDataSet); }
    ExpectedRow& set(const char* column, const QString& value) {
        const int number = engine::numeroColuna(QString::fromLatin1(column));
        if (number == 0) {
            throw std::runtime_error(std::string("no column ") + column);
        }
        values_[number - 1] = value;
        return *this;
    }
    QByteArray bytes() const {
        QByteArray row;
        for (const QString& v : values_) {
            row += v.toUtf8() + ';';
        }
        return row + "\r\n";
    }

private:
    QStringList values_;
};

}  // namespace qlk::test
