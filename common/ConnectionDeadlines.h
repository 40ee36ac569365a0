#pragma once

// How long each phase of a connection may last, in one place. Every connection ends: one that
// never sends a whole request, a reader that stops taking the answer, an upload whose sender
// goes quiet, a close whose peer keeps the connection open. Tests shrink them.
struct ConnectionDeadlines {
    // From the connection's acceptance until a request has been answered.
    int requestMs = 30000;
    // A page or download whose reader takes nothing for this long.
    int readerIdleMs = 60000;
    // An upload that receives nothing for this long ends as an interrupted upload.
    int uploadIdleMs = 120000;
    // A closing connection delivers what is left and discards late bytes for at most this long.
    int lingerMs = 5000;
    // Closing connections at once; beyond it the oldest is aborted.
    int maxLingering = 256;
    // Accepting pauses this long when the system has no descriptor left for a new connection.
    int acceptPauseMs = 100;
    // The one coarse timer that checks every deadline.
    int checkEveryMs = 1000;
};
