#pragma once

#include "http/RequestHead.h"
#include "net/ChunkedSender.h"

#include <QByteArray>

#include <memory>

// A route whose request carries a body the server takes in (an upload): it is given the head
// and what came after it, then every later piece, until it answers. The connection pool keeps
// the slot with the route meanwhile and tells it when the connection ends early.
//
//   Step step = route.start(slot, head, rest);   // Receiving, or Answered at once
//   step = route.feed(slot, chunk);              // each piece while Receiving
class BodyRoute {
public:
    struct Step {
        enum Kind {
            Receiving, // the body is arriving
            Answered,  // `bytes` is the answer; the connection closes once it has gone
        };
        Step(Kind stepKind, QByteArray answer = {}, std::unique_ptr<BodyProducer> rest = {})
            : kind(stepKind), bytes(std::move(answer)), producer(std::move(rest)) {}

        Kind kind;
        QByteArray bytes;
        // Answered: the rest of the answer's body, made as the connection drains (chunked).
        std::unique_ptr<BodyProducer> producer;
    };

    virtual ~BodyRoute() = default;
    virtual Step start(int slot, const RequestHead& head, const QByteArray& rest) = 0;
    virtual Step feed(int slot, const QByteArray& chunk) = 0;
    // The slot's connection ended before the answer: what it left half-done is undone.
    virtual void connectionEnded(int slot) = 0;
};
