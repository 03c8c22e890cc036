#pragma once

#include <QString>

#include <stdexcept>
#include <utility>

namespace qlk::platform {

// The programs report a failure in one of two ways, each with a text meant
// for the user (or the log) that names what failed:
// - a failure that the caller is not expected to handle on the spot is
//   thrown as an Error; each room derives its own kinds from it
//   (engine::EngineError, report::ReportError, ProcessStartError), so a
//   handler that shows any failure catches Error;
// - an operation whose failure its caller handles returns a Result.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The text of any failure: an Error's message, or what() read as UTF-8.
inline QString messageOf(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const Error*>(&failure)) {
        return error->message();
    }
    return QString::fromUtf8(failure.what());
}

// Success, or a failure with its reason. Dropping one unread is a compile
// warning: a caller that lets a failure pass says so where it does.
class [[nodiscard]] Result {
public:
    Result() = default;  // success
    static Result success() { return {}; }
    static Result failure(QString reason) { return Result(std::move(reason)); }

    bool succeeded() const { return !failed_; }
    bool failed() const { return failed_; }
    explicit operator bool() const { return !failed_; }
    // Why it failed; empty on success.
    const QString& error() const { return error_; }

private:
    explicit Result(QString reason) : failed_(true), error_(std::move(reason)) {}

    bool failed_ = false;
    QString error_;
};

}  // namespace qlk::platform
