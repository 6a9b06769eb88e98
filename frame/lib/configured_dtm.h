// A DTM of the registered module as a frame holds one for a device: created by ProgID with a
// container of its own, taken to state 8 (configured) with a user role, and asked for its
// FDT parameter document, which the frame checks against its schema folder. Released when it
// goes.
#pragma once

#include <memory>
#include <string>

#include "lib/call_log.h"
#include "lib/document_checker.h"
#include "lib/frame_container.h"
#include "platform/com/com_ptr.h"

namespace frame {

// Dispatches the frame's messages until none has come for a while: the DTM's worker has
// then told the frame what it had to.
void DispatchUntilQuiet();

class ConfiguredDtm {
public:
    // systemTag and role as the frame hands them to Environment and Config.
    ConfiguredDtm(const std::u16string& systemTag, const std::u16string& role, FrameSettings settings);
    ~ConfiguredDtm();
    ConfiguredDtm(const ConfiguredDtm&) = delete;
    ConfiguredDtm& operator=(const ConfiguredDtm&) = delete;

    // S_OK when the DTM reached state 8; else the first failure on the way (E_FAIL for FALSE).
    HRESULT Configured() const { return configured_; }
    IUnknown* Dtm() const { return dtm_.Get(); }
    FrameSettings& Settings() { return container_->Settings(); }
    const std::shared_ptr<CallLog>& Log() const { return log_; }

    // IDtmParameter::GetParameters; the answer is recorded in the log as a document the DTM
    // handed the frame, with the outcome of its check.
    HRESULT GetParameters(std::u16string* document);
    // IDtmParameter::SetParameters with the document.
    HRESULT SetParameters(const std::u16string& document, VARIANT_BOOL* result);

private:
    HRESULT Configure(const std::u16string& systemTag, const std::u16string& role);

    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
    FrameContainer* container_ = nullptr;  // held by containerHolder_
    ComPtr<IFdtContainer> containerHolder_;
    ComPtr<IUnknown> dtm_;
    HRESULT configured_ = E_FAIL;
    DocumentChecker checker_;
};

}  // namespace frame
