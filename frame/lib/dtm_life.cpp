#include "lib/dtm_life.h"

#include "interfaces/IDtm.h"
#include "interfaces/IDtmInformation.h"
#include "interfaces/IStateControl.h"
#include "lib/configured_dtm.h"
#include "lib/frame_project.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"
#include "platform/persist/persist.h"
#include "platform/system/system.h"

namespace frame {
namespace {

class Bstr {
public:
    explicit Bstr(const std::u16string& text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return text_; }

private:
    BSTR text_;
};

}  // namespace

const char16_t kK7140DeviceType[] =
    u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    u"<fdt:DtmDeviceType readAccess=\"1\" writeAccess=\"1\" deviceTypeId=\"28992\">"
    u"<fdt:VersionInformation name=\"K71.40\" vendor=\"Norvel\" version=\"1.11\" date=\"2007-09-17\"/>"
    u"</fdt:DtmDeviceType></FDT>";

std::u16string DeviceTypeOfInformation(const std::u16string& information)
{
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ComPtr<IXMLDOMNode> deviceType;
    ScopedBstr xml;
    if (FAILED(CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()))) ||
        FAILED(document->loadXML(ScopedBstr(information), &loaded)) || loaded != VARIANT_TRUE ||
        FAILED(document->selectSingleNode(ScopedBstr(u"FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType"),
                                          deviceType.GetAddressOf())) ||
        deviceType == nullptr || FAILED(deviceType->get_xml(xml.Receive())))
        return kK7140DeviceType;
    return u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
           std::u16string(xml.View()) + u"</FDT>";
}

std::u16string DeviceTypeOfDtm(IUnknown* dtm, FrameContainer& frame)
{
    ComPtr<IDtmInformation> information;
    ScopedBstr text;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(information.GetAddressOf()))) ||
        information->GetInformation(text.Receive()) != S_OK)
        return kK7140DeviceType;
    frame.CheckReturnedDocument("IDtmInformation", "GetInformation", text.Get());
    return DeviceTypeOfInformation(std::u16string(text.View()));
}

std::u16string UserInformationDocument(const std::u16string& role)
{
    return u"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><FDTUserInformation userLevel=\"" + role +
           u"\"/></FDT>";
}

std::vector<LifeStep> RunDtmLife(FrameSession& session, const std::u16string& systemTag, const std::u16string& role)
{
    std::vector<LifeStep> steps;
    if (session.Dtm() == nullptr && FAILED(session.CreateDtm(kDtmProgId)))
        return steps;
    ComPtr<IDtm> dtm;
    ComPtr<IStateControl> state;
    ComPtr<IPersistStreamInit> persist;
    session.Dtm()->QueryInterface(IID_IDtm, reinterpret_cast<void**>(dtm.GetAddressOf()));
    session.Dtm()->QueryInterface(IID_IStateControl, reinterpret_cast<void**>(state.GetAddressOf()));
    session.Dtm()->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.GetAddressOf()));
    if (dtm == nullptr) {
        session.ReleaseDtm();
        return steps;
    }
    std::size_t seen = session.Log()->Calls().size();
    auto record = [&](std::string call, HRESULT hr, VARIANT_BOOL result) {
        DispatchUntilQuiet();
        LifeStep step{std::move(call), hr, result, -1, {}};
        if (state != nullptr)
            state->GetState(&step.state);
        const auto calls = session.Log()->Calls();
        step.told.assign(calls.begin() + static_cast<std::ptrdiff_t>(seen), calls.end());
        seen = calls.size();
        steps.push_back(std::move(step));
    };

    VARIANT_BOOL result = VARIANT_FALSE;
    if (persist != nullptr)
        record("IPersistStreamInit::InitNew()", persist->InitNew(), VARIANT_TRUE);
    Bstr tag(systemTag);
    // The frame's project knows the DTM by its tag from its environment on.
    session.Project().Add(systemTag, session.Dtm());
    HRESULT hr = dtm->Environment(tag.Get(), session.Container(), &result);
    record("IDtm::Environment(systemTag, frame container)", hr, result);
    Bstr deviceType(DeviceTypeOfDtm(dtm.Get(), session.Frame()));
    hr = dtm->InitNew(deviceType.Get(), &result);
    record("IDtm::InitNew(device type of IDtmInformation::GetInformation)", hr, result);
    Bstr user(UserInformationDocument(role));
    hr = dtm->Config(user.Get(), &result);
    std::string roleText(role.begin(), role.end());
    record("IDtm::Config(userLevel \"" + roleText + "\")", hr, result);
    hr = dtm->PrepareToRelease(&result);
    record("IDtm::PrepareToRelease()", hr, result);

    session.Project().Remove(systemTag);
    persist.Reset();
    state.Reset();
    dtm.Reset();
    session.ReleaseDtm();
    return steps;
}

}  // namespace frame
