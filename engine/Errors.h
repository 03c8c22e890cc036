#pragma once

#include <QString>
#include <stdexcept>

namespace qlk::engine {

// A failure that is not caught where it happens and reaches the application's
// default error handling with its message.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The settings file could not be written.
class SettingsError : public EngineError {
public:
    using EngineError::EngineError;
};

}  // namespace qlk::engine
