// VariantChangeTypeEx of a text from outside (UTF-8) into every type a parameter or a
// document value may have, and the DTM's ConvertVariantType into a byte array. A converted
// integer or boolean gives, written as text and converted again, the very same value.
#include "fuzz_support.h"
#include "platform/automation/scoped_variant.h"
#include "xml/variant_convert.h"

using namespace k7140;
using namespace k7140::fuzz;

namespace {

constexpr VARTYPE kTypes[] = {VT_I1,  VT_UI1, VT_I2,   VT_UI2,  VT_I4,   VT_UI4, VT_INT,     VT_UINT, VT_I8,
                              VT_UI8, VT_R4,  VT_R8,   VT_CY,   VT_DATE, VT_BOOL, VT_DECIMAL, VT_ERROR, VT_BSTR};
constexpr USHORT kFlags[] = {0, VARIANT_ALPHABOOL, VARIANT_NOUSEROVERRIDE, VARIANT_LOCALBOOL};
constexpr LCID kEnglishUs = 0x0409;

bool KeepsItsValueThroughText(VARTYPE type)
{
    for (VARTYPE exact : {VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8, VT_BOOL})
        if (type == exact)
            return true;
    return false;
}

bool SameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_I1: return a.cVal == b.cVal;
    case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: return a.iVal == b.iVal;
    case VT_UI2: return a.uiVal == b.uiVal;
    case VT_I4: return a.lVal == b.lVal;
    case VT_UI4: return a.ulVal == b.ulVal;
    case VT_INT: return a.intVal == b.intVal;
    case VT_UINT: return a.uintVal == b.uintVal;
    case VT_I8: return a.llVal == b.llVal;
    case VT_UI8: return a.ullVal == b.ullVal;
    case VT_BOOL: return a.boolVal == b.boolVal;
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const ScopedVariant text(Utf8Text(data, size));
    for (VARTYPE type : kTypes) {
        for (USHORT flags : kFlags) {
            ScopedVariant converted;
            if (FAILED(VariantChangeTypeEx(converted.Receive(), text.ptr(), kEnglishUs, flags, type)))
                continue;
            Require(converted.type() == type, "a conversion gives the type asked for");
            if (!KeepsItsValueThroughText(type))
                continue;
            ScopedVariant written, again;
            Require(SUCCEEDED(VariantChangeTypeEx(written.Receive(), converted.ptr(), kEnglishUs, flags, VT_BSTR)),
                    "a number is written as text");
            Require(SUCCEEDED(VariantChangeTypeEx(again.Receive(), written.ptr(), kEnglishUs, flags, type)),
                    "a number's text converts back");
            Require(SameValue(again.Get(), converted.Get()),
                    "a number's text converts back to the same value");
        }
    }
    ScopedVariant bytes;
    if (SUCCEEDED(ConvertVariantType(bytes.Receive(), text.ptr(), VT_ARRAY | VT_UI1))) {
        Require(bytes.type() == (VT_ARRAY | VT_UI1), "hexadecimal text gives a byte array");
        ScopedVariant hex;
        Require(SUCCEEDED(ConvertVariantType(hex.Receive(), bytes.ptr(), VT_BSTR)), "a byte array is written as text");
        ScopedVariant back;
        Require(SUCCEEDED(ConvertVariantType(back.Receive(), hex.ptr(), VT_ARRAY | VT_UI1)),
                "a byte array's text converts back");
    }
    return 0;
}
