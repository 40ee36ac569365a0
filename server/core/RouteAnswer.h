#pragma once

#include "net/BodySender.h"

#include <QByteArray>

#include <functional>
#include <memory>

// An answer a route gives: its head, then the body's bytes or a file's. The connection sends it
// (the head alone for HEAD) and calls `delivered` once the body goes out: what counts a download,
// so that a HEAD never counts.
struct RouteAnswer {
    QByteArray head;
    QByteArray body;
    std::unique_ptr<BodySender> file; // limited to the bytes answered
    std::function<void()> delivered;
};
