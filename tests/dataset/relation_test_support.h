// The transmitter's catalogue in the test DTM with its relations and device rules running,
// and short ways to set up deciding values, store values and read what followed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/store_test_dtm.h"
#include "platform/automation/bstr.h"

namespace k7140::test {

class RelationCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtm = CreateStoreTestDtm(true);
        dtm->realRelations = true;
        ASSERT_EQ(S_OK, dtm.As(&access));
    }

    ParameterRecord& Record(ULONG id) { return *dtm->ParameterData().Find(static_cast<LONG>(id)); }

    // Puts a value into the record directly (converted to its type): no store, no rules.
    void Put(ULONG id, double value)
    {
        ScopedVariant number(value);
        ASSERT_EQ(S_OK, access->SetParameterValueAndFlags(id, number.AsInput(), nullptr)) << "parameter " << id;
    }
    // The full store, as a page or the frame makes it.
    HRESULT Store(ULONG id, double value)
    {
        const ScopedVariant number(value);
        return access->SetParameterValue(id, number.Get());
    }
    double Value(ULONG id)
    {
        ScopedVariant number;
        EXPECT_EQ(S_OK, VariantChangeType(number.Receive(), &Record(id).value, 0, VT_R8)) << "parameter " << id;
        return number.Get().dblVal;
    }
    LONG Int(ULONG id) { return static_cast<LONG>(Value(id)); }
    DWORD Flags(ULONG id) { return Record(id).stateFlags; }
    bool Available(ULONG id) { return (Flags(id) & 0x08) == 0; }

    // The values of the enumeration list the record offers now.
    std::vector<LONG> ListValues(ULONG id)
    {
        std::vector<LONG> values;
        const VARIANT& list = Record(id).enumTexts;
        if (list.vt != (VT_ARRAY | VT_BSTR) || list.parray == nullptr)
            return values;
        for (ULONG i = 0; i < list.parray->rgsabound[0].cElements; ++i) {
            const BSTR entry = static_cast<BSTR*>(list.parray->pvData)[i];
            values.push_back(std::stol(std::string(entry, entry + SysStringLen(entry))));
        }
        return values;
    }
    // The texts of an enumeration list VARIANT.
    static std::vector<std::u16string> Texts(const VARIANT& list)
    {
        std::vector<std::u16string> texts;
        if (list.vt != (VT_ARRAY | VT_BSTR) || list.parray == nullptr)
            return texts;
        for (ULONG i = 0; i < list.parray->rgsabound[0].cElements; ++i) {
            const BSTR entry = static_cast<BSTR*>(list.parray->pvData)[i];
            texts.emplace_back(entry, SysStringLen(entry));
        }
        return texts;
    }

    // Forgets what the fakes saw so far.
    void ClearSeen()
    {
        dtm->notifications.clear();
        dtm->notificationData.clear();
        dtm->notificationCodeTypes.clear();
        dtm->audits.clear();
        dtm->bulkUpdates.clear();
        EffectLog().clear();
    }

    StoreTestDtmPtr dtm;
    ComPtr<IParameterAccess2> access;
};

}  // namespace k7140::test
