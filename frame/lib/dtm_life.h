// The stand-in frame takes a DTM through its FDT life: a new data set, Environment with the
// frame's schema folder, InitNew with the device type, Config with a user role, and
// PrepareToRelease; each call with its answer, the state it leads to and what the DTM told
// the frame on the way.
#pragma once

#include <string>
#include <vector>

#include "lib/call_log.h"
#include "lib/frame_session.h"

namespace frame {

struct LifeStep {
    std::string call;
    HRESULT hr = S_OK;
    VARIANT_BOOL result = VARIANT_FALSE;
    LONG state = -1;                  // -1 when the DTM does not tell its state
    std::vector<RecordedCall> told;   // the DTM's calls of the frame during and after the call
};

// The device type document a frame hands a new K71.40 DTM when it has nothing better.
extern const char16_t kK7140DeviceType[];
// The device type document of a DTM information document: its fdt:DtmDeviceType as the DTM
// described it, for InitNew; kK7140DeviceType when the information names none.
std::u16string DeviceTypeOfInformation(const std::u16string& information);
// The DTM's own device type, as a frame takes it (IDtmInformation::GetInformation, checked
// by frame like every document it is handed).
std::u16string DeviceTypeOfDtm(IUnknown* dtm, FrameContainer& frame);
// An FDTUserInformation document with the user role.
std::u16string UserInformationDocument(const std::u16string& role);

// Creates a DTM in the session and takes it through its life with the user role; the DTM
// is released at the end. The frame's messages are dispatched between the calls, so the
// worker's events reach the frame.
std::vector<LifeStep> RunDtmLife(FrameSession& session, const std::u16string& systemTag, const std::u16string& role);

}  // namespace frame
