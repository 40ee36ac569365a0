#pragma once

#include "HttpReply.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class DirectoryService;

// What a page of the directory is asked with.
struct RouteRequest {
    QString path; // decoded, without the query
    QByteArray query;
    QString peerIP;             // dotted, as the peer connected
    QObject* context = nullptr; // ends with the connection: work begun for it ends too
};
// Gives the answer, at once or later (while context lives).
using Respond = std::function<void(const HttpReply&)>;

// The pages of the directory by path (matched without regard to case), in one table.
class DirectoryRoutes {
public:
    using Handler = std::function<void(const RouteRequest&, const Respond&)>;

    explicit DirectoryRoutes(DirectoryService& service);

    void add(const QString& path, Handler handler);
    // A path without a page gets the not-found page.
    void handle(const RouteRequest& request, const Respond& respond) const;

private:
    void listPage(const RouteRequest& request, const Respond& respond) const;
    void addPage(const RouteRequest& request, const Respond& respond) const;
    void deletePage(const RouteRequest& request, const Respond& respond) const;
    void statusPage(const RouteRequest& request, const Respond& respond) const;

    DirectoryService& service_;
    std::vector<std::pair<QString, Handler>> routes_;
};
