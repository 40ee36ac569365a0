#pragma once

#include "http/RequestHead.h"

#include <QByteArray>

// What the server does with a request, by its method and path, from one table (ServerRoutes.cpp):
//
//   PUT        /upload/NAME   a file from the upload page
//   POST       /upload.htm    the files of the upload form that works without script
//   POST       /tus/          a resumable upload is created
//   HEAD, PATCH, DELETE  /tus/ID   its state, its next piece, its end
//   GET, HEAD  any path       the site: a page, an offered file, or the not-found page
//
// OPTIONS is answered at any path with the methods taken there (at /tus/ by the resumable
// uploads, which add what their protocol says); a method the server knows but
// does not take at the path gets 405 with them, one that HTTP does not know 501.
enum class ServerRoute { Site, PutUpload, FormUpload, Tus };

struct RouteDecision {
    enum class Kind { Route, Options, NotAllowed, NotImplemented };
    Kind kind = Kind::NotImplemented;
    ServerRoute route = ServerRoute::Site; // for Kind::Route
    QByteArray allow;                      // for Options and NotAllowed: the Allow header's value
};

RouteDecision DecideServerRoute(const RequestHead& head);

// The Allow header's value at a path: the methods of every row that takes it.
QByteArray AllowedMethods(const QByteArray& rawPath);
