#pragma once

#include <QString>

#include <stdexcept>

namespace qlk::report {

// Every failure of the report engine (a refused template, a data set that cannot
// be read, an output that cannot be opened) is one of these; its text is meant
// for the user and names the file involved.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

}  // namespace qlk::report
