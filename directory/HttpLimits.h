#pragma once

#include <QtGlobal>

// What one client may take of the directory, in one place. Every connection ends: a request
// must arrive whole and in time, an answer that waits on a test request waits a bounded time,
// and a flood of connections makes the oldest unfinished ones give way.
struct HttpLimits {
    // The request line and headers together.
    qsizetype maxHeadBytes = 16 * 1024;
    // From the connection's acceptance until its request has arrived.
    int requestMs = 10000;
    // An answer that waits on a test request (which gives up after 10 s by itself).
    int answerMs = 15000;
    // Open connections at once; a new one beyond makes the oldest still reading its request go.
    int maxConnections = 256;
    // A closing connection delivers the answer and discards late bytes for at most this long.
    int lingerMs = 5000;
    int maxLingering = 128;
    // The one coarse timer that checks every deadline.
    int checkEveryMs = 500;
};
