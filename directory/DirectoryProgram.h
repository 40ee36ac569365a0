#pragma once

#include "DirectoryLimits.h"
#include "DirectoryOptions.h"
#include "RequestLog.h"

#include <QString>

#include <memory>

class DirectoryHttpServer;
class DirectoryRoutes;
class DirectoryService;
class ServerStore;

// The directory's parts wired together, in one place: the store its options name, the service
// that keeps the list and tests the servers, the routes (with the release ones) and the HTTP
// server in front of them.
//
//   DirectoryProgram program(options);
//   if (!program.start(&error)) ...
class DirectoryProgram {
public:
    explicit DirectoryProgram(const DirectoryOptions& options,
                              const DirectoryLimits& limits = DirectoryLimits());
    ~DirectoryProgram();

    // Opens the store, starts the service and listens; false with the reason when one fails.
    bool start(QString* error);
    // The port it listens on (the one chosen by the system when the options said 0).
    quint16 port() const;
    RequestLog& log() { return log_; }

private:
    DirectoryOptions options_;
    DirectoryLimits limits_;
    RequestLog log_;
    std::unique_ptr<ServerStore> store_;
    std::unique_ptr<DirectoryService> service_;
    std::unique_ptr<DirectoryRoutes> routes_;
    std::unique_ptr<DirectoryHttpServer> http_;
};
