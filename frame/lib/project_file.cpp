#include "lib/project_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"

namespace frame {
namespace {

// Field mask of the saved-with-data-set field of a parameter.
constexpr LONG kSavedWithDataSetMask = 0x200;

// The ids of the persisted parameters, in catalogue order.
HRESULT PersistedIds(IUnknown* dtm, std::vector<ULONG>* ids)
{
    ComPtr<IParameterAttributes> attributes;
    HRESULT hr = dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    ScopedVariant count;
    hr = attributes->GetParameterCount(count.Receive());
    ScopedVariant number;
    if (SUCCEEDED(hr))
        hr = VariantChangeType(number.Receive(), count.ptr(), 0, VT_I4);
    if (FAILED(hr))
        return hr;
    const ScopedVariant savedMask(kSavedWithDataSetMask);
    for (LONG i = 0; i < number.Get().lVal; ++i) {
        ScopedVariant id;
        ScopedVariant saved;
        if (FAILED(attributes->GetParameterIdAt(ScopedVariant(i).Get(), id.Receive())) ||
            FAILED(attributes->GetParameterAttribute(id.Get(), savedMask.Get(), saved.Receive())))
            continue;
        ScopedVariant flag;
        ScopedVariant idNumber;
        if (SUCCEEDED(VariantChangeType(flag.Receive(), saved.ptr(), 0, VT_I4)) && flag.Get().lVal == 1 &&
            SUCCEEDED(VariantChangeType(idNumber.Receive(), id.ptr(), 0, VT_UI4)))
            ids->push_back(idNumber.Get().ulVal);
    }
    return S_OK;
}

bool SameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    if (a.vt == (VT_ARRAY | VT_UI1)) {
        const ULONG n = a.parray != nullptr ? a.parray->rgsabound[0].cElements : 0;
        const ULONG m = b.parray != nullptr ? b.parray->rgsabound[0].cElements : 0;
        return n == m && (n == 0 || std::equal(static_cast<const BYTE*>(a.parray->pvData),
                                               static_cast<const BYTE*>(a.parray->pvData) + n,
                                               static_cast<const BYTE*>(b.parray->pvData)));
    }
    ScopedVariant left(a);
    return left.Compare(b) == 0;
}

// A value of the same type, different from the one given.
void Neighbour(const VARIANT& value, ScopedVariant* changed)
{
    VARIANT* v = changed->Receive();
    VariantCopy(v, &value);
    switch (value.vt) {
    case VT_UI1: v->bVal = static_cast<BYTE>(value.bVal ^ 1); break;
    case VT_UI2: v->uiVal = static_cast<USHORT>(value.uiVal ^ 1); break;
    case VT_I2: v->iVal = static_cast<SHORT>(value.iVal ^ 1); break;
    case VT_UI4: v->ulVal = value.ulVal ^ 1; break;
    case VT_I4: v->lVal = value.lVal ^ 1; break;
    case VT_R4: v->fltVal = value.fltVal == 0 ? 1.0e-9f : value.fltVal * 1.5f; break;
    case VT_R8: v->dblVal = value.dblVal == 0 ? 1.0e-12 : value.dblVal / 3.0; break;
    // The markup characters show that the DTM escapes values in the documents it writes.
    case VT_BSTR: changed->Set(u"frame <&\"'> edit"); break;
    case VT_ARRAY | VT_UI1:
        if (v->parray != nullptr && v->parray->rgsabound[0].cElements != 0)
            static_cast<BYTE*>(v->parray->pvData)[0] ^= 0x5A;
        break;
    default: break;
    }
}

}  // namespace

HRESULT StreamBytes(IStream* stream, std::vector<char>* bytes)
{
    STATSTG stat{};
    HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    if (stat.cbSize.QuadPart > 0x7FFFFFFF)
        return E_OUTOFMEMORY;
    bytes->resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
    hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (SUCCEEDED(hr) && !bytes->empty())
        hr = stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read);
    return FAILED(hr) ? hr : (read == bytes->size() ? S_OK : E_FAIL);
}

HRESULT SaveDtmProject(IUnknown* dtm, const std::string& path, ULONG* size)
{
    if (dtm == nullptr)
        return E_POINTER;
    ComPtr<IPersistStreamInit> persist;
    HRESULT hr = dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    ComPtr<IStream> stream;
    hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    if (FAILED(hr))
        return hr;
    hr = persist->Save(stream.Get(), TRUE);
    if (hr != S_OK)
        return hr;
    std::vector<char> bytes;
    hr = StreamBytes(stream.Get(), &bytes);
    if (FAILED(hr))
        return hr;
    // Written beside the project and renamed over it, so a failed write keeps the old file.
    const std::string written = path + ".new";
    {
        std::ofstream file(written, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush())
            return STG_E_WRITEFAULT;
    }
    std::error_code error;
    std::filesystem::rename(written, path, error);
    if (error)
        return STG_E_WRITEFAULT;
    if (size != nullptr)
        *size = static_cast<ULONG>(bytes.size());
    return S_OK;
}

HRESULT LoadDtmProject(IUnknown* dtm, const std::string& path)
{
    if (dtm == nullptr)
        return E_POINTER;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return STG_E_FILENOTFOUND;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    if (SUCCEEDED(hr) && !bytes.empty())
        hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    if (SUCCEEDED(hr))
        hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        return hr;
    ComPtr<IPersistStreamInit> persist;
    hr = dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()));
    return FAILED(hr) ? hr : persist->Load(stream.Get());
}

HRESULT ComparePersistedValues(IUnknown* first, IUnknown* second, ValueComparison* comparison)
{
    if (first == nullptr || second == nullptr || comparison == nullptr)
        return E_POINTER;
    *comparison = ValueComparison{};
    ComPtr<IParameterAccess> a;
    ComPtr<IParameterAccess> b;
    HRESULT hr = first->QueryInterface(IID_PPV_ARGS(a.GetAddressOf()));
    if (SUCCEEDED(hr))
        hr = second->QueryInterface(IID_PPV_ARGS(b.GetAddressOf()));
    std::vector<ULONG> ids;
    if (SUCCEEDED(hr))
        hr = PersistedIds(first, &ids);
    if (FAILED(hr))
        return hr;
    for (ULONG id : ids) {
        ScopedVariant left;
        ScopedVariant right;
        const ScopedVariant key(id);
        const bool read = SUCCEEDED(a->GetParameterValue(key.Get(), left.Receive())) &&
                          SUCCEEDED(b->GetParameterValue(key.Get(), right.Receive()));
        ++comparison->compared;
        if (!read || !SameValue(left.Get(), right.Get()))
            comparison->differing.push_back(id);
    }
    return S_OK;
}

HRESULT ChangePersistedValues(IUnknown* dtm, ULONG* changed)
{
    if (dtm == nullptr || changed == nullptr)
        return E_POINTER;
    *changed = 0;
    ComPtr<IParameterAccess> access;
    HRESULT hr = dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
    std::vector<ULONG> ids;
    if (SUCCEEDED(hr))
        hr = PersistedIds(dtm, &ids);
    if (FAILED(hr))
        return hr;
    for (ULONG id : ids) {
        const ScopedVariant key(id);
        ScopedVariant value;
        if (FAILED(access->GetParameterValue(key.Get(), value.Receive())))
            continue;
        ScopedVariant other;
        Neighbour(value.Get(), &other);
        if (!SameValue(value.Get(), other.Get()) && SUCCEEDED(access->SetParameterValue(key.Get(), other.Get())))
            ++*changed;
    }
    return S_OK;
}

}  // namespace frame
