#pragma once

// How long each phase of a connection may last, in one place. Every connection ends: one that
// never sends a whole request, a reader that stops taking the answer, a close whose peer keeps
// the connection open. Each server starts from these and sets its own; tests shrink them.
struct ConnectionLimits {
    // From the connection's acceptance until its request has arrived (and, for the desktop
    // server, been answered).
    int requestMs = 30000;
    // An answer whose reader takes nothing for this long.
    int readerIdleMs = 60000;
    // A closing connection delivers what is left and discards late bytes for at most this long.
    int lingerMs = 5000;
    // Closing connections at once; beyond it the oldest is aborted.
    int maxLingering = 256;
    // Accepting pauses this long when the system has no descriptor left for a new connection.
    int acceptPauseMs = 100;
    // The one coarse timer that checks every deadline.
    int checkEveryMs = 1000;
};
