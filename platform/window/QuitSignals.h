#pragma once
// SIGINT and SIGTERM as a request to close the windows, whenever they come.

/// Makes SIGINT and SIGTERM ask every window to close (WM_CLOSE, as SDL's quit request does)
/// instead of ending the process, from the moment of the call: a signal that comes before the
/// first window exists waits for it. Call first thing in main, before any thread starts: both
/// signals are blocked in the calling thread, whose mask every later thread inherits (and so
/// does a program it executes), and a thread of its own waits for them. A signal that came before
/// the call ended the process, unless whoever started it had blocked both (the mask and pending
/// signals carry over an exec). Later calls do nothing.
void RouteQuitSignalsToWindows();

/// True once for each run of routed signals not yet told to the windows, when a window exists
/// to be told; the message pump then posts WM_CLOSE to every window.
bool TakeQuitSignal();
