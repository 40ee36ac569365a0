#pragma once

#include "ConnectionLimits.h"

#include <QtGlobal>

// What one client may take of the directory: the shared connection limits, tighter than the
// desktop server's (its clients are programs that ask once and go), and its own. A request must
// arrive whole and in time, an answer that waits on a test request waits a bounded time, and a
// flood of connections makes the oldest unfinished ones give way.
struct DirectoryLimits : ConnectionLimits {
    DirectoryLimits() {
        requestMs = 10000;
        readerIdleMs = 15000;
        maxLingering = 128;
        checkEveryMs = 500;
    }
    // The request line and headers together.
    qsizetype maxHeadBytes = 16 * 1024;
    // An answer that waits on a test request (which gives up after 10 s by itself).
    int answerMs = 15000;
    // Open connections at once; a new one beyond makes the oldest still reading its request go.
    int maxConnections = 256;
};
