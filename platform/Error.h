#pragma once

#include <QString>

#include <optional>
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

// What kind of failure a Result carries, for the callers that treat one
// differently from the other.
enum class FailureKind {
    Failed,   // the operation was tried and did not complete
    Refused,  // the input was refused before anything was done
};

// Success with its value, or a failure with its kind and its reason. Dropping
// one unread is a compile warning: a caller that lets a failure pass says so
// where it does. Result<> carries no value.
template <typename T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}  // success
    static Result failure(QString reason, FailureKind kind = FailureKind::Failed) {
        return Result(std::move(reason), kind);
    }

    bool succeeded() const { return value_.has_value(); }
    bool failed() const { return !value_.has_value(); }
    explicit operator bool() const { return succeeded(); }
    // The value; asking a failed result for it throws std::bad_optional_access.
    const T& value() const& { return value_.value(); }
    T&& value() && { return std::move(value_.value()); }
    const T& operator*() const& { return *value_; }
    const T* operator->() const { return &*value_; }
    FailureKind kind() const { return kind_; }
    // Why it failed; empty on success.
    const QString& error() const { return error_; }

private:
    Result(QString reason, FailureKind kind) : kind_(kind), error_(std::move(reason)) {}

    std::optional<T> value_;
    FailureKind kind_ = FailureKind::Failed;
    QString error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;  // success
    static Result success() { return {}; }
    static Result failure(QString reason, FailureKind kind = FailureKind::Failed) {
        return Result(std::move(reason), kind);
    }

    bool succeeded() const { return !failed_; }
    bool failed() const { return failed_; }
    explicit operator bool() const { return !failed_; }
    FailureKind kind() const { return kind_; }
    // Why it failed; empty on success.
    const QString& error() const { return error_; }

private:
    Result(QString reason, FailureKind kind)
        : failed_(true), kind_(kind), error_(std::move(reason)) {}

    bool failed_ = false;
    FailureKind kind_ = FailureKind::Failed;
    QString error_;
};

}  // namespace qlk::platform
