// What the DTM called on the stand-in frame: every call with its arguments and thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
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
    // The call's leading arguments as the DTM passed them: the system tag it names (empty for a
    // call that names an invoke id instead), its text (message, document, title or invoke id)
    // and its value (success, online state or percentage).
    std::u16string systemTag;
    std::u16string text;
    LONG value = 0;
    std::thread::id thread;
    bool carriesDocument = false;  // the call handed the frame an XML document, which it checked
    bool returnedByDtm = false;    // not a call of the DTM: a document the DTM returned to the frame
    std::string documentError;     // why that document failed the check; empty when it passed
    std::string documentSchema;    // the namespace of its top-level element; empty when it names none
};

class CallLog {
public:
    // The thread that makes the log is the frame's thread.
    CallLog();

    // Keeps the call, stamped with the thread it arrived on, then hands it to onCall.
    void Record(RecordedCall call);
    std::vector<RecordedCall> Calls() const;
    std::size_t Count() const;
    // The calls of one method, in arrival order.
    std::vector<RecordedCall> CallsOf(const std::string& method) const;
    // The calls that carried a document, and those whose document failed the check.
    std::vector<RecordedCall> DocumentCalls() const;
    std::vector<RecordedCall> InvalidDocuments() const;
    // The calls that arrived on another thread than the frame's: a fault of the DTM.
    std::size_t OffThreadCalls() const;
    std::thread::id FrameThread() const { return frameThread_; }
    void Clear();
    // The data-set locks the frame granted and was not given back: each granted LockDataSet
    // adds one, each UnlockDataSet it answered with success takes one.
    void NoteLock(bool granted) { locksHeld_ += granted ? 1 : 0; }
    void NoteUnlock(bool done) { locksHeld_ -= done ? 1 : 0; }
    int LocksHeld() const { return locksHeld_; }

    // Runs on every call as it arrives (on the caller's thread), after it was recorded. Set it
    // before the DTM may call.
    std::function<void(const RecordedCall&)> onCall;

private:
    std::vector<RecordedCall> Where(const std::function<bool(const RecordedCall&)>& keep) const;

    const std::thread::id frameThread_;
    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
    std::atomic<int> locksHeld_{0};
};

// Argument texts.
std::string ArgumentText(const OLECHAR* text);
std::string ArgumentText(LONG value);
std::string BoolText(VARIANT_BOOL value);

}  // namespace frame
