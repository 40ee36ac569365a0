#pragma once

#include "EventSocket.h"

// Whether a connection ends now that its socket is in `state`, the rule both servers keep: it
// ends on an error, and when its peer has finished sending (Closing) with no answer under way
// to it. A browser that half-closes after its request still takes the answer it waits for; a
// connection in any other state has lost nothing.
//
//   if (EndsWithItsPeer(socket.state(), answerStillGoing)) close it
inline bool EndsWithItsPeer(EventSocket::State state, bool answerUnderWay) {
    return state == EventSocket::State::Error ||
           (state == EventSocket::State::Closing && !answerUnderWay);
}
