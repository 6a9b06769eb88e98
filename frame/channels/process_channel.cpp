#include "channels/process_channel.h"

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/system/function_boundary.h"
#include "platform/system/threads.h"

namespace frame {
namespace {

// The persisted state: a tag, the document as a counted text (4-byte byte count with the
// NUL, 0 for none), the module index and the value.
constexpr ULONG kStateTag = 0x314E4843;  // "CHN1"
constexpr ULONG kMaxStateText = 16u * 1024 * 1024;

HRESULT GiveText(const std::u16string& text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

std::u16string CodeText(const VARIANT& code)
{
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &code, 0, VT_UI4)))
        return u"?";
    const std::string digits = std::to_string(number.Get().ulVal);
    return std::u16string(digits.begin(), digits.end());
}

HRESULT ReadExactly(IStream* stream, void* buffer, ULONG size)
{
    ULONG read = 0;
    const HRESULT hr = stream->Read(buffer, size, &read);
    return FAILED(hr) ? hr : (read == size ? S_OK : E_FAIL);
}

HRESULT WriteExactly(IStream* stream, const void* buffer, ULONG size)
{
    ULONG written = 0;
    const HRESULT hr = stream->Write(buffer, size, &written);
    return FAILED(hr) ? hr : (written == size ? S_OK : STG_E_MEDIUMFULL);
}

// A counted text whose length is held against what is left of the stream.
HRESULT ReadStateText(IStream* stream, bool* present, std::u16string* text)
{
    ULONG bytes = 0;
    HRESULT hr = ReadExactly(stream, &bytes, sizeof bytes);
    if (FAILED(hr))
        return hr;
    *present = bytes != 0;
    text->clear();
    if (bytes == 0)
        return S_OK;
    ULARGE_INTEGER position{};
    STATSTG stat{};
    if (FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return E_FAIL;
    const ULONGLONG left = stat.cbSize.QuadPart > position.QuadPart ? stat.cbSize.QuadPart - position.QuadPart : 0;
    if (bytes % 2 != 0 || bytes > left || bytes > kMaxStateText)
        return E_FAIL;
    std::u16string read(bytes / 2, u'\0');
    hr = ReadExactly(stream, read.data(), bytes);
    if (FAILED(hr))
        return hr;
    if (read.back() != u'\0')
        return E_FAIL;
    read.pop_back();
    *text = std::move(read);
    return S_OK;
}

struct DelayedClose {
    HANDLE stopping;
    ULONG event;
    DWORD delayMs;
};

// Sets the close event after the delay (sooner when the channel goes), once.
DWORD SetEventLate(LPVOID parameter)
{
    const DelayedClose close = *static_cast<DelayedClose*>(parameter);
    delete static_cast<DelayedClose*>(parameter);
    WaitForSingleObject(close.stopping, close.delayMs);
    SetEvent(ULongToHandle(close.event));
    return 0;
}

}  // namespace

std::span<const InterfaceMapEntry> ProcessChannel::InterfaceMap()
{
    using T = ProcessChannel;
    static constexpr InterfaceMapEntry map[] = {
        InterfaceEntry<T, IFdtChannel>(),
        InterfaceEntry<T, IDispatch, IFdtChannel>(),
        InterfaceEntry<T, IChannelObject>(),
        InterfaceEntry<T, IChannelSetup>(),
        InterfaceEntry<T, IChannelModule>(),
        InterfaceEntry<T, IParameterDocument>(),
        InterfaceEntry<T, IPersistStreamInit>(),
        InterfaceEntry<T, IPersist, IPersistStreamInit>(),
        InterfaceEntry<T, IProcessChannelControl>(),
    };
    return map;
}

ProcessChannel::ProcessChannel() : stopping_(Made(CreateEvent(nullptr, TRUE, FALSE, nullptr))) {}

void ProcessChannel::FinalRelease()
{
    SetEvent(stopping_.Get());
    for (const ScopedHandle& closer : closers_)
        WaitForSingleObject(closer.Get(), INFINITE);
    closers_.clear();
}

void ProcessChannel::Record(std::u16string line)
{
    calls_.push_back(std::move(line));
}

// ------------------------------------------------------------------ IFdtChannel

HRESULT ProcessChannel::GetChannelParameters(BSTR, BSTR, BSTR* document)
{
    if (document == nullptr)
        return E_POINTER;
    *document = nullptr;
    if (!values_.hasDocument)
        return S_FALSE;
    return GiveText(values_.document, document);
}

HRESULT ProcessChannel::SetChannelParameters(BSTR, BSTR document, VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    Record(u"IFdtChannel::SetChannelParameters");
    values_.document = BstrText(document);
    values_.hasDocument = document != nullptr;
    *result = VARIANT_TRUE;
    return S_OK;
}

// ------------------------------------------------------------------ IChannelObject

HRESULT ProcessChannel::GetActiveConnections(VARIANT* count)
{
    if (count == nullptr)
        return E_POINTER;
    VariantClear(count);
    ScopedVariant answer(connections_);
    if (connectionType_ != VT_UI4 && FAILED(VariantChangeType(answer.Receive(), ScopedVariant(connections_).ptr(), 0, connectionType_)))
        return E_FAIL;
    *count = answer.Release();
    return S_OK;
}

HRESULT ProcessChannel::SetOwner(IUnknown* dtm)
{
    Record(u"SetOwner");
    owner_ = dtm;
    return S_OK;
}

HRESULT ProcessChannel::SetContainer(IUnknown* container)
{
    Record(u"SetContainer");
    container_ = container;
    return S_OK;
}

HRESULT ProcessChannel::SetName(BSTR name)
{
    name_ = BstrText(name);
    Record(u"SetName " + name_);
    return S_OK;
}

HRESULT ProcessChannel::CanRelease(VARIANT_BOOL* ok)
{
    if (ok == nullptr)
        return E_POINTER;
    Record(u"CanRelease");
    *ok = refuseRelease_ ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT ProcessChannel::CheckReady()
{
    Record(u"CheckReady");
    return refuseReady_ ? E_FAIL : S_OK;
}

HRESULT ProcessChannel::Notify(VARIANT code, VARIANT)
{
    Record(u"Notify " + CodeText(code));
    return S_OK;
}

HRESULT ProcessChannel::Execute(VARIANT code, VARIANT data)
{
    Record(u"Execute " + CodeText(code));
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &code, 0, VT_UI4)))
        return E_INVALIDARG;
    if (number.Get().ulVal != kChannelExecuteCloseConnections)
        return S_OK;
    ScopedVariant handle;
    if (FAILED(VariantChangeType(handle.Receive(), &data, 0, VT_UI4)))
        return E_INVALIDARG;
    CloseConnections(handle.Get().ulVal);
    return S_OK;
}

void ProcessChannel::CloseConnections(ULONG eventHandle)
{
    switch (closeBehaviour_) {
    case CloseBehaviour::AtOnce:
        connections_ = 0;
        SetEvent(ULongToHandle(eventHandle));
        break;
    case CloseBehaviour::AfterDelay: {
        connections_ = 0;
        auto* close = new DelayedClose{stopping_.Get(), eventHandle, closeDelayMs_};
        HANDLE thread = CreateThread(nullptr, 0, &SetEventLate, close, 0, nullptr);
        if (thread == nullptr) {
            delete close;
            SetEvent(ULongToHandle(eventHandle));
        } else {
            closers_.emplace_back(thread);
        }
        break;
    }
    case CloseBehaviour::Never:
        break;
    }
}

// ------------------------------------------------------------------ IChannelSetup, IChannelModule

HRESULT ProcessChannel::SetChannelParameters(BSTR document, VARIANT value)
{
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &value, 0, VT_UI4)))
        return E_INVALIDARG;
    values_.document = BstrText(document);
    values_.hasDocument = document != nullptr;
    values_.value = number.Get().ulVal;
    Record(u"SetChannelParameters");
    return S_OK;
}

HRESULT ProcessChannel::GetModuleName(BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    return E_NOTIMPL;
}

HRESULT ProcessChannel::GetModuleIndex(LONG* index)
{
    if (index == nullptr)
        return E_POINTER;
    *index = values_.moduleIndex;
    return S_OK;
}

HRESULT ProcessChannel::SetModuleIndex(LONG index)
{
    values_.moduleIndex = index;
    const std::string digits = std::to_string(index);
    Record(u"SetModuleIndex " + std::u16string(digits.begin(), digits.end()));
    return S_OK;
}

// ------------------------------------------------------------------ IParameterDocument

HRESULT ProcessChannel::GetParameterDocument(BSTR* document)
{
    if (document == nullptr)
        return E_POINTER;
    return GiveText(WriteChannelParameters(values_), document);
}

HRESULT ProcessChannel::SetParameterDocument(BSTR document)
{
    ChannelValues read = values_;
    const HRESULT hr = ReadChannelParameters(BstrText(document), &read);
    if (FAILED(hr))
        return hr;
    values_ = std::move(read);
    Record(u"SetParameterDocument");
    return S_OK;
}

// ------------------------------------------------------------------ IPersistStreamInit

HRESULT ProcessChannel::GetClassID(CLSID* classId)
{
    if (classId == nullptr)
        return E_POINTER;
    *classId = CLSID_ProcessChannel;
    return S_OK;
}

HRESULT ProcessChannel::IsDirty() { return S_FALSE; }

HRESULT ProcessChannel::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    ULONG tag = 0;
    HRESULT hr = ReadExactly(stream, &tag, sizeof tag);
    if (FAILED(hr))
        return hr;
    if (tag != kStateTag)
        return E_FAIL;
    ChannelValues read;
    hr = ReadStateText(stream, &read.hasDocument, &read.document);
    if (SUCCEEDED(hr))
        hr = ReadExactly(stream, &read.moduleIndex, sizeof read.moduleIndex);
    if (SUCCEEDED(hr))
        hr = ReadExactly(stream, &read.value, sizeof read.value);
    if (FAILED(hr))
        return hr;
    values_ = std::move(read);
    Record(u"Load");
    return S_OK;
}

HRESULT ProcessChannel::Save(IStream* stream, BOOL)
{
    if (stream == nullptr)
        return E_POINTER;
    const ULONG bytes = values_.hasDocument ? static_cast<ULONG>(2 * (values_.document.size() + 1)) : 0;
    HRESULT hr = WriteExactly(stream, &kStateTag, sizeof kStateTag);
    if (SUCCEEDED(hr))
        hr = WriteExactly(stream, &bytes, sizeof bytes);
    if (SUCCEEDED(hr) && bytes != 0)
        hr = WriteExactly(stream, values_.document.c_str(), bytes);
    if (SUCCEEDED(hr))
        hr = WriteExactly(stream, &values_.moduleIndex, sizeof values_.moduleIndex);
    if (SUCCEEDED(hr))
        hr = WriteExactly(stream, &values_.value, sizeof values_.value);
    return hr;
}

HRESULT ProcessChannel::GetSizeMax(ULARGE_INTEGER* size)
{
    if (size == nullptr)
        return E_POINTER;
    size->QuadPart = 16 + 2 * (values_.document.size() + 1);
    return S_OK;
}

HRESULT ProcessChannel::InitNew()
{
    values_ = ChannelValues{};
    return S_OK;
}

// ------------------------------------------------------------------ IProcessChannelControl

HRESULT ProcessChannel::SetActiveConnections(ULONG count, VARTYPE answeredAs)
{
    connections_ = count;
    connectionType_ = answeredAs;
    return S_OK;
}

HRESULT ProcessChannel::SetRefusals(BOOL refuseRelease, BOOL refuseReady)
{
    refuseRelease_ = refuseRelease != FALSE;
    refuseReady_ = refuseReady != FALSE;
    return S_OK;
}

HRESULT ProcessChannel::SetCloseBehaviour(CloseBehaviour behaviour, DWORD delayMs)
{
    closeBehaviour_ = behaviour;
    closeDelayMs_ = delayMs;
    return S_OK;
}

HRESULT ProcessChannel::GetCalls(BSTR* calls)
{
    std::u16string text;
    for (const std::u16string& line : calls_)
        text += (text.empty() ? u"" : u"\n") + line;
    return GiveText(text, calls);
}

HRESULT ProcessChannel::GetOwner(IUnknown** owner)
{
    if (owner == nullptr)
        return E_POINTER;
    *owner = owner_;
    if (owner_ != nullptr)
        owner_->AddRef();
    return S_OK;
}

HRESULT ProcessChannel::GetName(BSTR* name)
{
    return GiveText(name_, name);
}

}  // namespace frame
