#pragma once

#include "http/RequestHead.h"

#include <QByteArray>
#include <QByteArrayList>

// What the server does with a request, by its method and path, from one table (ServerRoutes.cpp):
//
//   PUT        /upload/NAME   a file from the upload page
//   POST       /upload.htm    the files of the upload form that works without script
//   POST       /tus/          a resumable upload is created
//   HEAD, PATCH, DELETE  /tus/ID   its state, its next piece, its end
//   GET, HEAD  any path       the site: a page, an offered file, or the not-found page
//   OPTIONS, PROPFIND, PROPPATCH, PUT, LOCK, UNLOCK
//              any path       the share for clients that mount it (DavShare)
//   DELETE, MOVE, COPY, MKCOL  any path   the same, to refuse them (403)
//
// OPTIONS names the methods taken at the path (at /tus/ the resumable uploads add what their
// protocol says). A method the server knows but does not take at the path gets 405 with the
// methods taken there, one that HTTP does not know 501.
enum class ServerRoute { Site, PutUpload, FormUpload, Tus, Dav };

struct RouteDecision {
    enum class Kind { Route, Options, NotAllowed, NotImplemented };
    Kind kind = Kind::NotImplemented;
    ServerRoute route = ServerRoute::Site; // for Kind::Route
    QByteArray allow;                      // for Options and NotAllowed: the Allow header's value
};

RouteDecision DecideServerRoute(const RequestHead& head);

// Every method some route takes at the request's path ("*": anywhere), but those taken only to
// be refused.
QByteArrayList MethodsTakenAt(const RequestHead& head);
