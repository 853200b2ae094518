// The signals the program reacts to. Their handlers only set flags: a request to end is carried
// out at the program's next wait for a key (so that a rewrite in progress finishes first), and a
// resize at the next frame.
#pragma once

namespace zorva {

// SIGTERM, SIGHUP and SIGINT ask the program to end; SIGWINCH notes a resize; SIGPIPE and
// SIGXFSZ are ignored (a closed pipe, or a file grown past the size limit, shows as a failed
// write). The handlers interrupt waits instead of restarting them.
void InstallSignalHandlers();

// True once a signal has asked the program to end; a long loop may check it to stop early.
bool TerminationRequested();
// The signal that asked the program to end, 0 when none did.
int TerminationSignal();

// True once after each change of the terminal's size.
bool TakeResize();

// Becomes readable whenever one of these signals arrives, so that a wait in poll() wakes up even
// when the signal came just before it started; -1 before InstallSignalHandlers.
int SignalWakeupFd();
void DrainSignalWakeup();

}  // namespace zorva
