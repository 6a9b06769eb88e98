// One step of the stand-in frame's demonstration: a capability of the DTM shown in plain
// words. Each step makes the DTMs it needs, prints what happens and tells whether the
// DTM behaved as a frame expects.
#pragma once

#include <string>
#include <vector>

#include "lib/call_log.h"
#include "lib/frame_session.h"

namespace frame {

struct DemoContext {
    explicit DemoContext(FrameSession& frameSession) : session(frameSession) {}

    FrameSession& session;
    // Calls recorded by the steps' own containers; the closing summary checks their documents
    // together with the session's.
    std::vector<RecordedCall> recordedElsewhere;
};

struct DemoStep {
    const char* title;
    // Prints its lines; false when the DTM did not behave as the step expects.
    bool (*run)(DemoContext& context);
};

// One line of the demonstration's output.
void DemoLine(const std::string& text);
// A line telling whether the DTM did what the frame expects ("ok" or "WRONG" before the text);
// returns ok.
bool DemoCheck(bool ok, const std::string& text);

}  // namespace frame
