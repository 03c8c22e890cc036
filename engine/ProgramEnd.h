#pragma once

#include <functional>

namespace qlk::engine {

// Ends the program without closing its windows, so the main window's close
// handling does not run (the main window itself asks for it once its close
// handling is done). The routine that asks still returns to its caller and
// the caller's own clean-up runs; the end takes effect once control is back
// in an event loop: every running loop stops, modal boxes' loops too, and a
// box opened after the request does not wait for the user. Asked for before
// the main event loop runs, the main routine does not start it.
void requestProgramEnd();

// Whether the program's end has been asked for.
bool programEndRequested();

// Replaces what a request does (tests observe it instead of ending the test
// program); an empty function restores the real request and forgets an
// earlier one.
void setProgramEndHandler(std::function<void()> handler);

}  // namespace qlk::engine
