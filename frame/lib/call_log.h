// What the DTM called on the stand-in frame: every call with its arguments and thread.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/wintypes.h"

namespace frame {

struct RecordedCall {
    std::string interfaceName;
    std::string method;
    std::vector<std::string> arguments;  // as text; a null BSTR is "(null)"
    std::thread::id thread;
};

class CallLog {
public:
    void Record(std::string interfaceName, std::string method, std::vector<std::string> arguments);
    std::vector<RecordedCall> Calls() const;
    // The calls of one method, in order.
    std::vector<RecordedCall> CallsOf(const std::string& method) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
};

// Argument texts.
std::string ArgumentText(const OLECHAR* text);
std::string ArgumentText(LONG value);
std::string BoolText(VARIANT_BOOL value);

}  // namespace frame
