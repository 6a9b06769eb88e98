#include "lib/call_log.h"

#include "platform/automation/code_page.h"

namespace frame {

void CallLog::Record(std::string interfaceName, std::string method, std::vector<std::string> arguments)
{
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.push_back({std::move(interfaceName), std::move(method), std::move(arguments), std::this_thread::get_id(), false,
                      {}, {}});
}

void CallLog::RecordWithDocument(std::string interfaceName, std::string method, std::vector<std::string> arguments,
                                 const DocumentCheck& check)
{
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.push_back({std::move(interfaceName), std::move(method), std::move(arguments), std::this_thread::get_id(),
                      true, check.ErrorText(), check.rootNamespace});
}

std::vector<RecordedCall> CallLog::Calls() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
}

std::vector<RecordedCall> CallLog::CallsOf(const std::string& method) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : calls_)
        if (call.method == method)
            found.push_back(call);
    return found;
}

std::vector<RecordedCall> CallLog::DocumentCalls() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : calls_)
        if (call.carriesDocument)
            found.push_back(call);
    return found;
}

std::vector<RecordedCall> CallLog::InvalidDocuments() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : calls_)
        if (!call.documentError.empty())
            found.push_back(call);
    return found;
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
