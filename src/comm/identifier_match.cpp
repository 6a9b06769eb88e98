#include "comm/identifier_match.h"

#include "comm/guid_string.h"

namespace k7140 {
namespace {

OLECHAR FoldCase(OLECHAR c) { return c >= u'a' && c <= u'z' ? static_cast<OLECHAR>(c - u'a' + u'A') : c; }

bool SameGuidText(BSTR a, BSTR b)
{
    if (a == nullptr || b == nullptr || SysStringLen(a) != kGuidTextLength || SysStringLen(b) != kGuidTextLength)
        return false;
    for (UINT i = 0; i < kGuidTextLength; ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

}  // namespace

bool SameInvokeId(BSTR a, BSTR b) { return SameGuidText(a, b); }

bool IsSameCommunicationReference(const VARIANT& received, BSTR stored)
{
    return received.vt == VT_BSTR && SameGuidText(received.bstrVal, stored);
}

}  // namespace k7140
