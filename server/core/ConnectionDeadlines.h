#pragma once

#include "net/ConnectionLimits.h"

// The desktop server's connection limits: the shared ones, and the upload's own.
struct ConnectionDeadlines : ConnectionLimits {
    // An upload that receives nothing for this long ends as an interrupted upload.
    int uploadIdleMs = 120000;
    // A persistent connection waiting for its client's next request.
    int keepAliveIdleMs = 5000;
    // Requests one connection may carry; the answer to the last says it closes.
    int maxRequestsPerConnection = 100;
};
