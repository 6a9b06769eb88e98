// What the DTM called on the stand-in frame: every call with its arguments and thread.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/document_checker.h"
#include "platform/com/wintypes.h"

namespace frame {

struct RecordedCall {
    std::string interfaceName;
    std::string method;
    std::vector<std::string> arguments;  // as text; a null BSTR is "(null)"
    std::thread::id thread;
    bool carriesDocument = false;  // the call handed the frame an XML document, which it checked
    std::string documentError;     // why that document failed the check; empty when it passed
    std::string documentSchema;    // the namespace of its top-level element; empty when it names none
};

class CallLog {
public:
    void Record(std::string interfaceName, std::string method, std::vector<std::string> arguments);
    // A call that carried a document, with the outcome of the frame's check of it.
    void RecordWithDocument(std::string interfaceName, std::string method, std::vector<std::string> arguments,
                            const DocumentCheck& check);
    std::vector<RecordedCall> Calls() const;
    // The calls of one method, in order.
    std::vector<RecordedCall> CallsOf(const std::string& method) const;
    // The calls that carried a document, and those whose document failed the check.
    std::vector<RecordedCall> DocumentCalls() const;
    std::vector<RecordedCall> InvalidDocuments() const;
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
