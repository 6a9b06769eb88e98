// The frame's process channel: one cyclic value of a DTM's device as an FDT channel. It keeps
// the channel parameter document and the module index the DTM gives it, tells them as its
// PARAMETERS document and in its persisted state, reports open connections, and does what the
// frame's control asks of it when the DTM wants it online or released.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "channels/channel_parameters_text.h"
#include "channels/process_channel_control.h"
#include "interfaces/IChannelModule.h"
#include "interfaces/IChannelObject.h"
#include "interfaces/IChannelSetup.h"
#include "interfaces/IFdtChannel.h"
#include "interfaces/IParameterDocument.h"
#include "platform/com/com_object.h"
#include "platform/persist/persist.h"
#include "platform/system/sync.h"

namespace frame {

class ProcessChannel : public ComObjectRoot,
                       public DispatchImpl<IFdtChannel>,
                       public DispatchImpl<IChannelObject>,
                       public DispatchImpl<IChannelSetup>,
                       public DispatchImpl<IChannelModule>,
                       public DispatchImpl<IParameterDocument>,
                       public IPersistStreamInit,
                       public IProcessChannelControl {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();
    ProcessChannel();
    void FinalRelease();

    // IFdtChannel
    HRESULT GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* document) override;
    HRESULT SetChannelParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* result) override;
    // IChannelObject
    HRESULT GetActiveConnections(VARIANT* count) override;
    HRESULT SetOwner(IUnknown* dtm) override;
    HRESULT SetContainer(IUnknown* container) override;
    HRESULT SetName(BSTR name) override;
    HRESULT CanRelease(VARIANT_BOOL* ok) override;
    HRESULT CheckReady() override;
    HRESULT Notify(VARIANT code, VARIANT data) override;
    HRESULT Execute(VARIANT code, VARIANT data) override;
    // IChannelSetup
    HRESULT SetChannelParameters(BSTR document, VARIANT value) override;
    // IChannelModule
    HRESULT GetModuleName(BSTR* name) override;
    HRESULT GetModuleIndex(LONG* index) override;
    HRESULT SetModuleIndex(LONG index) override;
    // IParameterDocument: the channel's values as a PARAMETERS document
    HRESULT GetParameterDocument(BSTR* document) override;
    HRESULT SetParameterDocument(BSTR document) override;
    // IPersistStreamInit
    HRESULT GetClassID(CLSID* classId) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT InitNew() override;
    // IProcessChannelControl
    HRESULT SetActiveConnections(ULONG count, VARTYPE answeredAs) override;
    HRESULT SetRefusals(BOOL refuseRelease, BOOL refuseReady) override;
    HRESULT SetCloseBehaviour(CloseBehaviour behaviour, DWORD delayMs) override;
    HRESULT GetCalls(BSTR* calls) override;
    HRESULT GetOwner(IUnknown** owner) override;
    HRESULT GetName(BSTR* name) override;

private:
    void Record(std::u16string line);
    // Ends a request to close the connections as the control says.
    void CloseConnections(ULONG eventHandle);

    ChannelValues values_;
    std::u16string name_;
    IUnknown* owner_ = nullptr;  // the DTM holds the channel, so the channel holds no reference back
    ComPtr<IUnknown> container_;
    ULONG connections_ = 0;
    VARTYPE connectionType_ = VT_UI4;
    bool refuseRelease_ = false;
    bool refuseReady_ = false;
    CloseBehaviour closeBehaviour_ = CloseBehaviour::AtOnce;
    DWORD closeDelayMs_ = 0;
    std::vector<std::u16string> calls_;
    // The threads that set a close event late; they end early when the channel goes.
    ScopedHandle stopping_;
    std::vector<ScopedHandle> closers_;
};

}  // namespace frame
