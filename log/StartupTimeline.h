#pragma once
// A timeline of the start-up for finding where its time and memory go: each mark is a line on
// standard error with the wall time since the process started and the processor time the process
// has used (both in milliseconds), and its resident set now and at its peak (MiB), written as it
// happens when the environment variable
// OLMADRA_STARTUP_LOG is set to anything but "" or "0". Without it a mark costs one test of a
// flag. Safe to call from any thread.

/// Writes "startup <wall> ms cpu <cpu> ms rss <now> MiB peak <peak> MiB [<thread>] <what>" when the timeline
/// is on. `what` is a short phrase ("device created").
void StartupMark(const char* what);

/// True when OLMADRA_STARTUP_LOG asks for the timeline.
bool StartupTimelineOn();
