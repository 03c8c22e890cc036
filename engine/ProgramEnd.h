#pragma once

#include <functional>

namespace qlk::engine {

// How the program's end answers whoever started it (a script, the automatic
// run, the desktop): a print asked to end the program that made no output,
// or not all of it, says so with the failure status, so that nobody takes
// the end for labels that exist.
enum class EndStatus {
    Done,            // exit status 0
    NothingPrinted,  // exit status 1
};

// Ends the program without closing its windows, so the main window's close
// handling does not run (the main window itself asks for it once its close
// handling is done). The routine that asks still returns to its caller and
// the caller's own clean-up runs; the end takes effect once control is back
// in an event loop: every running loop stops, modal boxes' loops too, and a
// box opened after the request does not wait for the user. Asked for before
// the main event loop runs, the main routine does not start it. A failure
// status, once asked for, stays whatever later requests say.
void requestProgramEnd(EndStatus status = EndStatus::Done);

// Whether the program's end has been asked for.
bool programEndRequested();

// The exit status the requests so far give the program: 0, or 1 once any
// asked for EndStatus::NothingPrinted.
int programExitCode();

// Replaces what a request does (tests observe it instead of ending the test
// program; programExitCode() still follows the requests); an empty function
// restores the real request. Either forgets earlier requests and their status.
void setProgramEndHandler(std::function<void()> handler);

}  // namespace qlk::engine
