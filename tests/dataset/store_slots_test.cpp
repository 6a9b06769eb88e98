// Callers reach the parameter interfaces by vtable slot, so each method must sit in its
// slot: the COM methods from slot 7 in their order, and behind slot 24 of
// IParameterAccess2 the native operations the DTM's own code calls. The slot of a
// virtual function is read from its member pointer (g++ stores 1 + the byte offset in
// the vtable).
#include <cstring>

#include <gtest/gtest.h>

#include "interfaces/IDataSetModified.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IParameterValidation.h"

namespace {

// Reads the vtable slot from the two words of a g++ member pointer, where the first word holds 1
// plus the byte offset of a virtual function. On a 64-bit build, slot 7 gives 57, and (57 - 1) / 8
// = 7.
template <class MemberPointer>
std::ptrdiff_t Slot(MemberPointer member)
{
    // A member pointer that is not two words wide cannot be split this way, so the build stops
    // here instead of copying the wrong number of bytes.
    static_assert(sizeof(member) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t parts[2];
    // A member pointer cannot be cast to an integer, so its bytes are copied out. The second word,
    // the this-adjustment, is not used.
    std::memcpy(parts, &member, sizeof(parts));
    // Dropping the marker 1 and dividing by the pointer size turns the byte offset into a slot
    // index.
    return (parts[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

using A = IParameterAccess2;
using V = VARIANT;
using VB = VARIANT_BOOL;

// The table lists the methods in the slot order callers rely on, so entry i must sit in slot 7 +
// i. Most names have both a VARIANT-id COM form and a ULONG-id native form, and the cast picks one
// of them.
TEST(ParameterInterfaceSlots, ParameterAccessAndItsNativeOperations)
{
    // The eighteen COM methods take slots 7 to 24 and the sixteen native ones take 25 to 40. The
    // native Set/GetParameterAddress pair sits in the reverse order of the COM pair, and the table
    // keeps that order.
    const std::ptrdiff_t slots[] = {
        Slot(static_cast<HRESULT (A::*)(V, VB*)>(&A::ReadDeviceParameter)),
        Slot(static_cast<HRESULT (A::*)(V, V, VB*)>(&A::WriteDeviceParameter)),
        Slot(static_cast<HRESULT (A::*)(V, V*, BSTR*, VARTYPE*, V*, V*, V*, V*)>(&A::GetParameterInfo)),
        Slot(static_cast<HRESULT (A::*)(VB, V, V, BSTR)>(&A::SetTransferResult)),
        Slot(static_cast<HRESULT (A::*)(V, V*)>(&A::GetParameterAddress)),
        Slot(static_cast<HRESULT (A::*)(V, V*, V*)>(&A::SetParameterValueAndFlags)),
        Slot(static_cast<HRESULT (A::*)(V, V*)>(&A::GetParameterValue)),
        Slot(static_cast<HRESULT (A::*)(V, V)>(&A::SetParameterValue)),
        Slot(static_cast<HRESULT (A::*)(V, V)>(&A::SetParameterAddress)),
        Slot(static_cast<HRESULT (A::*)(V, V*)>(&A::GetParameterKind)),
        Slot(&A::InitNewParameterData),
        Slot(&A::LoadParameterData),
        Slot(&A::SaveParameterData),
        Slot(&A::UploadDataSet),
        Slot(&A::DownloadDataSet),
        Slot(&A::CancelTransfer),
        Slot(static_cast<HRESULT (A::*)(V, VB*)>(&A::ReadDeviceParameterAndWait)),
        Slot(static_cast<HRESULT (A::*)(V, V, VB*)>(&A::ApplyParameterValue)),
        // native operations behind slot 24
        Slot(static_cast<HRESULT (A::*)(ULONG, VB*)>(&A::ReadDeviceParameter)),
        Slot(static_cast<HRESULT (A::*)(ULONG, V, VB*)>(&A::WriteDeviceParameter)),
        Slot(static_cast<HRESULT (A::*)(ULONG, V*, BSTR*, VARTYPE*, V*, V*, V*, LONG*)>(&A::GetParameterInfo)),
        Slot(static_cast<HRESULT (A::*)(VB, ULONG, V, BSTR)>(&A::SetTransferResult)),
        Slot(static_cast<HRESULT (A::*)(ULONG, V)>(&A::SetParameterAddress)),
        Slot(static_cast<HRESULT (A::*)(ULONG, V*)>(&A::GetParameterAddress)),
        Slot(static_cast<HRESULT (A::*)(ULONG, V*, LONG*)>(&A::SetParameterValueAndFlags)),
        Slot(static_cast<HRESULT (A::*)(ULONG, V*)>(&A::GetParameterValue)),
        Slot(static_cast<HRESULT (A::*)(ULONG, V)>(&A::SetParameterValue)),
        Slot(static_cast<HRESULT (A::*)(ULONG, LONG*)>(&A::GetParameterKind)),
        Slot(static_cast<HRESULT (A::*)(ULONG, VB*)>(&A::ReadDeviceParameterAndWait)),
        Slot(static_cast<HRESULT (A::*)(ULONG, V, VB*)>(&A::ApplyParameterValue)),
        Slot(&A::GetRecordCount),
        Slot(&A::GetRecordIdAt),
        Slot(&A::RunParameterExpressions),
        Slot(&A::ApplyUpdateExpression),
    };
    // The index in the failure message names the entry whose slot is off.
    for (std::size_t i = 0; i < std::size(slots); ++i)
        EXPECT_EQ(slots[i], static_cast<std::ptrdiff_t>(7 + i)) << "method " << i;
}

// Each of these interfaces has its own vtable, so its first method also sits at slot 7.
TEST(ParameterInterfaceSlots, TheSmallInterfacesBeginAtSlotSeven)
{
    EXPECT_EQ(Slot(&IParameterAttributes::GetParameterCount), 7);
    EXPECT_EQ(Slot(&IParameterAttributes::GetParameterIdAt), 8);
    EXPECT_EQ(Slot(&IParameterAttributes::GetParameterAttribute), 9);
    EXPECT_EQ(Slot(&IParameterAttributes::SetParameterAttribute), 10);
    EXPECT_EQ(Slot(&IParameterValidation::CheckParameterValue), 7);
    EXPECT_EQ(Slot(&IParameterValidation::StoreParameterValue), 8);
    EXPECT_EQ(Slot(&IParameterDocument::GetParameterDocument), 7);
    EXPECT_EQ(Slot(&IParameterDocument::SetParameterDocument), 8);
    EXPECT_EQ(Slot(&IOnlineParameterAccess::ReadOnlineValue), 7);
    EXPECT_EQ(Slot(&IOnlineParameterAccess::WriteOnlineValue), 8);
    EXPECT_EQ(Slot(&IDataSetModified::SetModified), 7);
    EXPECT_EQ(Slot(&IDataSetModified::GetModified), 8);
}

}  // namespace
