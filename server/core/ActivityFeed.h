#pragma once

#include "ActivitySink.h"

// The engine's end of the "Server Activity" pane: pieces go to the sink the main window (or a
// test) has set, and nowhere while none is set.
class ActivityFeed {
public:
    void setSink(ActivitySink* sink) { sink_ = sink; }
    void appendActivity(const QString& text, ActivityColour colour = ActivityColour::Black) {
        if (sink_)
            sink_->appendActivity(text, colour);
    }

private:
    ActivitySink* sink_ = nullptr;
};
