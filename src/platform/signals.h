// The signals the program reacts to, and the requests the terminal's keyboard makes in their
// place (in raw mode the terminal sends Ctrl+C, Ctrl+\ and Ctrl+Z as bytes). Handlers only set
// flags: a request to end is carried out at the program's next wait for a key (so that a rewrite
// in progress finishes first), or sooner by long work when it is an interrupt; a suspend at the
// next frame drawn, and a resize too.
#pragma once

namespace zorva {

// SIGTERM, SIGHUP, SIGINT and SIGQUIT ask the program to end (SIGQUIT without a core dump: the
// end is the same safe one); SIGWINCH notes a resize; SIGPIPE and SIGXFSZ are ignored (a closed
// pipe, or a file grown past the size limit, shows as a failed write). The handlers interrupt
// waits instead of restarting them.
void InstallSignalHandlers();

// True once a signal or the keyboard has asked the program to end.
bool TerminationRequested();
// The signal that asked the program to end, 0 when none did.
int TerminationSignal();
// The keyboard asks what a signal would: Ctrl+C as SIGINT, Ctrl+\ as SIGQUIT.
void RequestTermination(int signal);
// True when the end was asked by SIGINT or SIGQUIT (Ctrl+C, Ctrl+\): the user wants the work
// stopped where it stands, its old content kept, rather than finished first.
bool InterruptRequested();

// True once after each change of the terminal's size.
bool TakeResize();

// Job control, for a session on a terminal: SIGTSTP (and Ctrl+Z) asks the program to suspend
// itself, SIGCONT tells it that it goes on after a stop.
void InstallJobControlHandlers();
void RequestSuspend();
// True once after each request to suspend.
bool TakeSuspendRequest();
// True once after each SIGCONT.
bool TakeContinued();
// Stops the program's process group, as the terminal's Ctrl+Z would, until the shell lets it go
// on; returns at once where no shell can (an orphaned group).
void StopUntilContinued();

// Becomes readable whenever one of these signals arrives, so that a wait in poll() wakes up even
// when the signal came just before it started; -1 before InstallSignalHandlers.
int SignalWakeupFd();
void DrainSignalWakeup();

}  // namespace zorva
