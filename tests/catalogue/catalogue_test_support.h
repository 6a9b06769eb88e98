// What the catalogue tests share: views of record fields as plain values, and a fixture
// that builds the complete catalogue once per test suite.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_build.h"
#include "platform/automation/bstr.h"
#include "platform/automation/code_page.h"
#include "platform/automation/safearray.h"

namespace k7140::test {

// The text of a VT_BSTR; empty for any other type.
inline std::u16string Text(const VARIANT& v)
{
    return v.vt == VT_BSTR ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
}

// A UTF-8 literal as the UTF-16 text a record holds.
inline std::u16string U(std::string_view utf8)
{
    return Utf8ToWide(utf8);
}

// The elements of a one-dimensional VT_ARRAY of `elementType`, each taken by `take`;
// empty for any other type.
template <class Element, class Take>
auto ArrayElements(const VARIANT& v, VARTYPE elementType, Take take)
{
    std::vector<decltype(take(Element{}))> elements;
    if (v.vt != (VT_ARRAY | elementType))
        return elements;
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        Element element{};
        SafeArrayGetElement(v.parray, &i, &element);
        elements.push_back(take(element));
    }
    return elements;
}

// The bytes of a VT_ARRAY|VT_UI1 and the texts of a VT_ARRAY|VT_BSTR.
inline std::vector<BYTE> Bytes(const VARIANT& v)
{
    return ArrayElements<BYTE>(v, VT_UI1, [](BYTE b) { return b; });
}

inline std::vector<std::u16string> Texts(const VARIANT& v)
{
    return ArrayElements<BSTR>(v, VT_BSTR, [](BSTR text) {
        std::u16string copy(text, SysStringLen(text));
        SysFreeString(text);
        return copy;
    });
}

// The complete catalogue, built once for the test suite with the reports it made.
class BuiltCatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dataSet_ = new DataSet;
        reports_.clear();
        AddCatalogueRecords(dataSet_, [](const std::u16string& text) { reports_.push_back(text); });
    }
    static void TearDownTestSuite()
    {
        delete dataSet_;
        dataSet_ = nullptr;
    }
    static const DataSet& Catalogue() { return *dataSet_; }
    // The record with that id; a blank record (and a failure) when there is none.
    static const ParameterRecord& Record(LONG id)
    {
        const ParameterRecord* record = dataSet_->Find(id);
        EXPECT_NE(record, nullptr) << id;
        static const ParameterRecord kBlank;
        return record != nullptr ? *record : kBlank;
    }
    static const std::vector<std::u16string>& Reports() { return reports_; }

private:
    static inline DataSet* dataSet_ = nullptr;
    static inline std::vector<std::u16string> reports_;
};

}  // namespace k7140::test
