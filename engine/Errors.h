#pragma once

#include "platform/Error.h"

namespace qlk::engine {

// A failure that is not caught where it happens and reaches the application's
// default error handling with its message.
class EngineError : public platform::Error {
public:
    using platform::Error::Error;
};

// The settings file could not be written.
class SettingsError : public EngineError {
public:
    using EngineError::EngineError;
};

}  // namespace qlk::engine
