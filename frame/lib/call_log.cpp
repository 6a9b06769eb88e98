#include "lib/call_log.h"

#include "platform/automation/code_page.h"

namespace frame {

CallLog::CallLog() : frameThread_(std::this_thread::get_id()) {}

void CallLog::Record(RecordedCall call)
{
    call.thread = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        calls_.push_back(call);
    }
    if (onCall)
        onCall(call);
}

std::vector<RecordedCall> CallLog::Calls() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
}

std::size_t CallLog::Count() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_.size();
}

std::vector<RecordedCall> CallLog::Where(const std::function<bool(const RecordedCall&)>& keep) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : calls_)
        if (keep(call))
            found.push_back(call);
    return found;
}

std::vector<RecordedCall> CallLog::CallsOf(const std::string& method) const
{
    return Where([&](const RecordedCall& call) { return call.method == method; });
}

std::vector<RecordedCall> CallLog::DocumentCalls() const
{
    return Where([](const RecordedCall& call) { return call.carriesDocument; });
}

std::vector<RecordedCall> CallLog::InvalidDocuments() const
{
    return Where([](const RecordedCall& call) { return !call.documentError.empty(); });
}

std::size_t CallLog::OffThreadCalls() const
{
    return Where([&](const RecordedCall& call) { return call.thread != frameThread_; }).size();
}

void CallLog::Clear()
{
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.clear();
}

std::string ArgumentText(const OLECHAR* text)
{
    return text == nullptr ? std::string("(null)") : WideToUtf8(text);
}

std::string ArgumentText(LONG value)
{
    return std::to_string(value);
}

std::string BoolText(VARIANT_BOOL value)
{
    return value == VARIANT_FALSE ? "FALSE" : "TRUE";
}

}  // namespace frame
