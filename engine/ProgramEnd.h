#pragma once

#include <functional>

namespace qlk::engine {

// Asks the program to end. The request is queued: it takes effect once
// control is back in the application's event loop, so the routine that asks
// still returns to its caller and the caller's own clean-up runs first.
void requestProgramEnd();

// Replaces what a request does (tests observe it instead of ending the test
// program); an empty function restores the real request.
void setProgramEndHandler(std::function<void()> handler);

}  // namespace qlk::engine
