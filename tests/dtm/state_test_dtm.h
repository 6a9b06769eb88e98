// The DTM under test with its members in reach, and the documents a frame hands it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IStateControl.h"
#include "lib/frame_container.h"
#include "support/frame_components.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"

namespace k7140::test {

inline std::u16string SchemaFolder()
{
    const std::string narrow = K7140_SCHEMA_DIR;
    return std::u16string(narrow.begin(), narrow.end());
}

class TestDtm : public Quortex_6620_Revision_2 {
public:
    DtmMembers& M() { return Members(); }

    // The communication part takes the frame's communication when this is set.
    bool acceptCommunication = false;
    using DtmStatePart::SetCommunication;
    HRESULT SetCommunication(IUnknown* communication) override
    {
        return acceptCommunication ? S_OK : CommunicationPart::SetCommunication(communication);
    }

    // The device connects when this is set (the worker then tells the channels).
    bool connectSucceeds = false;
    HRESULT ConnectDevice(VARIANT_BOOL* started) override
    {
        if (!connectSucceeds)
            return CommunicationPart::ConnectDevice(started);
        *started = VARIANT_TRUE;
        return S_OK;
    }
    // The device disconnects when this is set (the worker has asked the channels first).
    bool disconnectSucceeds = false;
    int disconnects = 0;  // the disconnects this made
    HRESULT DisconnectDevice(VARIANT_BOOL* done) override
    {
        if (!disconnectSucceeds)
            return CommunicationPart::DisconnectDevice(done);
        ++disconnects;
        *done = VARIANT_TRUE;
        return S_OK;
    }

    // The function switches the state changes make, in order.
    std::vector<std::pair<LONG, BOOL>> functionSwitches;
    HRESULT EnableFunction(LONG functionId, BOOL enable) override
    {
        functionSwitches.emplace_back(functionId, enable);
        return S_OK;
    }

    // Open user interfaces and the user's answer to the question about them.
    bool openUserInterfaces = false;
    LONG userAnswer = 6;  // Yes
    std::vector<std::u16string> questions;  // text and title of each question
    ULONG questionStyle = 0;
    bool closedUserInterfaces = false;
    bool questionFails = false;  // the frame cannot show the question
    bool frameAsks = false;      // the question goes to the frame's dialog as a user message
    HRESULT ShowUserMessage(BSTR text, BSTR title, VARIANT style, LONG* button) override
    {
        if (frameAsks)
            return Quortex_6620_Revision_2::ShowUserMessage(text, title, style, button);
        questions.emplace_back(text);
        questions.emplace_back(title);
        questionStyle = style.vt == VT_UI4 ? style.ulVal : 0;
        if (questionFails)
            return E_FAIL;
        *button = userAnswer;
        return S_OK;
    }

    // What the DTM broadcast to its user interfaces through IUserInterfaceServices, in order.
    std::vector<std::pair<ScopedVariant, ScopedVariant>> broadcasts;
    HRESULT BroadcastNotification(VARIANT code, VARIANT data) override
    {
        broadcasts.emplace_back(ScopedVariant(code), ScopedVariant(data));
        return S_OK;
    }
    // How many of the DTM's functions that edit the data set are open.
    LONG openFunctions = 0;

    // Texts of the translation file by path; the localization part answers any other.
    std::map<std::u16string, std::u16string> translations;
    HRESULT GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) override
    {
        const auto entry = translations.find(std::u16string(path, SysStringLen(path)));
        if (entry == translations.end())
            return Quortex_6620_Revision_2::GetLocaleText(path, text, found);
        *text = SysAllocString(entry->second.c_str());
        *found = VARIANT_TRUE;
        return S_OK;
    }

protected:
    LONG DataSetLockCount() override { return openFunctions; }
    bool HasOpenUserInterfaces() override { return openUserInterfaces; }
    HRESULT CloseAllUserInterfaces(VARIANT_BOOL* closed) override
    {
        closedUserInterfaces = true;
        openUserInterfaces = false;
        *closed = VARIANT_TRUE;
        return S_OK;
    }
};

// One DTM with the frame's container; the worker is stopped before the DTM goes.
struct DtmUnderTest {
    DtmUnderTest()
    {
        ComObject<TestDtm>* object = nullptr;
        ComObject<TestDtm>::CreateInstance(&object);
        dtm.Attach(static_cast<IDtm*>(object));
        self = object;
        dtm->QueryInterface(IID_IStateControl, reinterpret_cast<void**>(state.GetAddressOf()));
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        ComObject<frame::FrameContainer>* created = nullptr;
        ComObject<frame::FrameContainer>::CreateInstance(&created, frame, settings);
        frameSide = created;
        container.Attach(static_cast<IFdtContainer*>(created));
    }
    ~DtmUnderTest()
    {
        if (self != nullptr)  // null once a test has let the DTM go
            self->M().worker.StopWorkerThread();
    }
    LONG State() const { return self->M().state; }

    ComPtr<IDtm> dtm;
    ComPtr<IStateControl> state;
    TestDtm* self = nullptr;
    ComPtr<IFdtContainer> container;
    frame::FrameContainer* frameSide = nullptr;  // the container's answers, held by container
    std::shared_ptr<frame::CallLog> frame = std::make_shared<frame::CallLog>();  // what the DTM told the frame
};

inline constexpr const char16_t* kDeviceType =
    u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    u"<fdt:DtmDeviceType readAccess=\"1\" writeAccess=\"0\" deviceTypeId=\"28992\"/></FDT>";

inline std::u16string UserInformation(const char16_t* level)
{
    return std::u16string(u"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><FDTUserInformation userLevel=\"") +
           level + u"\"/></FDT>";
}

}  // namespace k7140::test
