#include "support/recording_parameter_control.h"

#include "platform/automation/code_page.h"
#include "support/fake_dtm.h"
#include "support/test_class_factory.h"

namespace k7140::test {
namespace {

const DialogTemplate kTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 100, 40, nullptr, 8, u"MS Sans Serif", {}, {}};

std::string Text(BSTR text) { return WideToAnsi({text == nullptr ? u"" : text, SysStringLen(text)}); }

class RecordingControl : public CompositeControlBase,
                         public DispatchImpl<IParameterControl>,
                         public DispatchImpl<ITranslatable> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static const auto map = JoinInterfaceMaps(
            CompositeControlEntries<RecordingControl>(),
            std::array{InterfaceEntry<RecordingControl, IParameterControl>(),
                       InterfaceMapEntry{&IID_ITranslatable, nullptr, [](void* object, void** out) -> HRESULT {
                                             if (!RecordingLog().translatable)
                                                 return E_NOINTERFACE;
                                             auto* self = static_cast<RecordingControl*>(object);
                                             *out = static_cast<ITranslatable*>(self);
                                             static_cast<ITranslatable*>(self)->AddRef();
                                             return S_OK;
                                         }}});
        return map;
    }
    RecordingControl() : CompositeControlBase(kTemplate, nullptr), serial_(++RecordingLog().created) {}

    // Any initialisation data is taken, as the grids' own is.
    HRESULT Load(IStream*) override { return S_OK; }
    using CompositeControlBase::Load;

    HRESULT SetDtm(IUnknown*, VARIANT_BOOL* ok) override { return Answer("SetDtm", ok); }
    HRESULT AddParameter(LONG id, BSTR label, BSTR format, VARIANT_BOOL* ok) override
    {
        return Answer("AddParameter " + std::to_string(id) + " " + Text(label) + " " + Text(format), ok);
    }
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT ClearParameters(VARIANT_BOOL* ok) override { return Answer("ClearParameters", ok); }
    HRESULT SetValue(LONG id, VARIANT value) override
    {
        return Answer("SetValue " + std::to_string(id) + " " + DescribeValue(value), nullptr);
    }
    HRESULT SetState(LONG id, LONG flags) override
    {
        return Answer("SetState " + std::to_string(id) + " " + std::to_string(flags), nullptr);
    }
    HRESULT GetValue(LONG id, VARIANT* value) override
    {
        Answer("GetValue " + std::to_string(id), nullptr);
        const auto found = RecordingLog().values.find(id);
        if (found == RecordingLog().values.end())
            return E_FAIL;
        return VariantCopy(value, found->second.ptr());
    }
    HRESULT SetOwner(LONG controlId, IUnknown* owner, VARIANT_BOOL* ok) override
    {
        RecordingControlLog& log = RecordingLog();
        if (log.owners.size() < static_cast<std::size_t>(serial_))
            log.owners.resize(static_cast<std::size_t>(serial_));
        ComPtr<IParameterControlEvents> events;
        if (owner != nullptr)
            owner->QueryInterface(IID_PPV_ARGS(events.GetAddressOf()));
        log.owners[static_cast<std::size_t>(serial_ - 1)] = events;
        return Answer("SetOwner " + std::to_string(controlId), ok);
    }
    HRESULT FocusParameter(LONG mode, VARIANT id, VARIANT_BOOL* handled) override
    {
        if (handled)
            *handled = RecordingLog().takesFocus ? VARIANT_TRUE : VARIANT_FALSE;
        return Answer("FocusParameter " + std::to_string(mode) + " " + DescribeValue(id), nullptr);
    }
    HRESULT Translate(LONG language) override { return Answer("Translate " + std::to_string(language), nullptr); }

protected:
    const CLSID& ClassId() const override { return CLSID_RecordingParameterControl; }

private:
    HRESULT Answer(const std::string& what, VARIANT_BOOL* ok)
    {
        RecordingControlLog& log = RecordingLog();
        const std::string call = "c" + std::to_string(serial_) + " " + what;
        log.calls.push_back(call);
        if (log.during) {
            // Kept alive across the hook, which may close the control's owner and with it the control.
            const ComPtr<IUnknown> keep(static_cast<IParameterControl*>(this));
            const auto during = log.during;
            during(call);
        }
        const std::string name = call.substr(0, call.find(' ', call.find(' ') + 1));
        if (ok != nullptr)
            *ok = name == log.declining ? VARIANT_FALSE : VARIANT_TRUE;
        return name == log.failing ? E_FAIL : S_OK;
    }

    int serial_;
};

}  // namespace

RecordingControlLog& RecordingLog()
{
    static RecordingControlLog log;
    return log;
}

IClassFactory* NewRecordingControlFactory() { return TestClassFactory<RecordingControl>::Create(); }

}  // namespace k7140::test
