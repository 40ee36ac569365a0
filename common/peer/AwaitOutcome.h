#pragma once

#include <QEventLoop>
#include <QObject>

#include <optional>

// How a modal user flow waits for a step that reports its outcome with a signal: start() begins
// the step, then the event loop runs (sockets and timers stay live, user input too unless the
// flags hold it back) until the signal comes. Empty when the loop ended first: the program is
// ending (every event loop returns then) or the caller quit it. A flow of this kind is a
// button's whole operation that the window waits out (the Upload/Download window, the search
// tool's Search); a socket event handler never waits.
//
//   const std::optional<bool> reachable =
//       AwaitOutcome(&client, &ServerListClient::serverTested, [&] { client.testServer(a); });
template <typename Sender, typename Start>
std::optional<bool> AwaitOutcome(Sender* sender, void (Sender::*outcome)(bool), Start start,
                                 QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
    QEventLoop loop;
    std::optional<bool> result;
    QObject::connect(sender, outcome, &loop, [&](bool ok) {
        result = ok;
        loop.quit();
    });
    start();
    if (!result)
        loop.exec(flags);
    return result;
}
