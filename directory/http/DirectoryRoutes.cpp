#include "DirectoryRoutes.h"

#include "DirectoryPages.h"
#include "DirectoryService.h"
#include "RegisteredAddress.h"

DirectoryRoutes::DirectoryRoutes(DirectoryService& service) : service_(service) {
    const auto route = [this](void (DirectoryRoutes::*page)(const RouteRequest&, const Respond&)
                                  const) {
        return [this, page](const RouteRequest& request, const Respond& respond) {
            (this->*page)(request, respond);
        };
    };
    // The bare address shows the list too: that is what a person typing it wants.
    add(QStringLiteral("/"), route(&DirectoryRoutes::listPage));
    add(QStringLiteral("/list.htm"), route(&DirectoryRoutes::listPage));
    add(QStringLiteral("/add.htm"), route(&DirectoryRoutes::addPage));
    add(QStringLiteral("/delete.htm"), route(&DirectoryRoutes::deletePage));
    add(QStringLiteral("/status"), route(&DirectoryRoutes::statusPage));
}

void DirectoryRoutes::add(const QString& path, Handler handler) {
    routes_.emplace_back(path, std::move(handler));
}

void DirectoryRoutes::handle(const RouteRequest& request, const Respond& respond) const {
    for (const auto& [path, handler] : routes_) {
        if (request.path.compare(path, Qt::CaseInsensitive) == 0)
            return handler(request, respond);
    }
    respond(NotFoundPage());
}

void DirectoryRoutes::listPage(const RouteRequest&, const Respond& respond) const {
    HttpReply reply;
    reply.body = service_.listPage();
    respond(reply);
}

void DirectoryRoutes::addPage(const RouteRequest& request, const Respond& respond) const {
    const PortQuery query = ParsePortQuery(request.query);
    if (!query.valid)
        return respond(BadPortPage());
    const QString address = RegisteredAddress(request.peerIP, query.port);
    service_.add(address, request.context, [respond, address](const AddOutcome& outcome) {
        respond(AddAnswerPage(outcome, address));
    });
}

void DirectoryRoutes::deletePage(const RouteRequest& request, const Respond& respond) const {
    const PortQuery query = ParsePortQuery(request.query);
    if (!query.valid)
        return respond(BadPortPage());
    const QString address = RegisteredAddress(request.peerIP, query.port);
    respond(DeleteAnswerPage(service_.remove(address), address));
}

void DirectoryRoutes::statusPage(const RouteRequest&, const Respond& respond) const {
    HttpReply reply;
    reply.body = service_.statusText();
    reply.contentType = "text/plain; charset=utf-8";
    respond(reply);
}
