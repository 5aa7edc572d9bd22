// The process's signal handling while it owns the terminal. Handlers only note what arrived
// and wake the host's poll through a pipe; the host acts on it in its wait. A crash is the
// exception: its handler restores the terminal itself, with async-signal-safe calls only,
// and lets the signal take its default course.
#pragma once

#include <string>

struct termios;

namespace qw::pc::terminal_signals {

struct Arrived {
    int stop = 0;          // SIGINT, SIGTERM or SIGHUP: leave the ordinary way
    bool suspend = false;  // SIGTSTP: leave the screen and stop
    bool resumed = false;  // SIGCONT: the screen may have been disturbed
    bool resized = false;  // SIGWINCH
};

// Installs the handlers. ttyFd and saved are what a crash restores (the modes before the
// program took the terminal); reset is written to ttyFd then (mouse off, cursor back ...).
// Returns false when the wake-up pipe cannot be made.
bool Install(int ttyFd, const termios& saved, const std::string& reset);
// Puts the previous handlers back.
void Uninstall();

// Readable when a signal has arrived.
int WakeFd();
// True when something has arrived since the last Take: the flags alone, no system call.
bool Pending();
// What arrived since the last call; empties the pipe.
Arrived Take();

// Waits the time out, unless a stop signal (SIGINT, SIGTERM, SIGHUP) comes meanwhile or has
// come since Install: then it returns at once.
void PauseUnlessStopping(long milliseconds);

// Stops the process as SIGTSTP would, and returns once it has been continued.
void StopSelf();

}  // namespace qw::pc::terminal_signals
