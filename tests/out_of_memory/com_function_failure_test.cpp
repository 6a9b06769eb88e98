// COM functions and methods of the platform's own objects, with each of their allocations
// failing in turn: each answers E_OUTOFMEMORY with its out-parameters empty, or S_OK with the
// whole result; no std::bad_alloc leaves them, and nothing they made stays behind
// (LeakSanitizer sees what does).
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <span>
#include <string>

#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_variant.h"
#include "platform/automation/variant.h"
#include "platform/automation/string_resources.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_init.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/marshal.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/property_bag.h"
#include "platform/registry/component_categories.h"
#include "platform/ui/property_page.h"

namespace {

namespace fa = failing_allocation;

// One call: it answers its HRESULT and the object or text it made, which `check` looks at and
// frees.
struct ComCall {
    // Identifies the row in every failure message.
    const char* name;
    // The call must leave in *made what it produced on S_OK, or nullptr otherwise. The loop seeds
    // *made with 0x1, so an untouched out-parameter is caught.
    std::function<HRESULT(void** made)> call;
    // Runs only after S_OK, with failures off, and must free or release what it is given.
    std::function<void(void* made)> check;
};

void ReleaseUnknown(void* made) { static_cast<IUnknown*>(made)->Release(); }

HRESULT GetCategoriesFactory(void** made)
{
    // The factory handed out is released by ReleaseUnknown.
    return CoGetClassObject(CLSID_StdComponentCategoriesMgr, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, made);
}

HRESULT CreateCategoriesManager(void** made)
{
    return CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister, made);
}

// An object of this apartment, carried through a stream and taken out again.
HRESULT MarshalThroughStream(void** made)
{
    // The object is made with failures off, so only the marshalling allocations are swept here.
    ComPtr<ICatRegister> object;
    {
        const fa::NoFailures quiet;
        if (FAILED(CreateCategoriesManager(reinterpret_cast<void**>(object.GetAddressOf()))))
            return E_FAIL;
    }
    IStream* stream = nullptr;
    const HRESULT hr = CoMarshalInterThreadInterfaceInStream(IID_ICatRegister, object.Get(), &stream);
    // On failure no stream may exist. *made is cleared by hand because the unmarshal step that
    // would set it is skipped.
    if (FAILED(hr)) {
        EXPECT_EQ(nullptr, stream);
        *made = nullptr;  // nothing to take out
        return hr;
    }
    // Unmarshalling runs with failures off. Its own allocations are the ones the following row
    // sweeps.
    const fa::NoFailures quiet;  // the stream's own failures are swept by the row below
    return CoGetInterfaceAndReleaseStream(stream, IID_ICatRegister, made);
}

// This is the mirror of the function above: object and stream are set up quietly, and only
// CoGetInterfaceAndReleaseStream runs exposed.
HRESULT TakeOutOfStream(void** made)
{
    ComPtr<ICatRegister> object;
    IStream* stream = nullptr;
    {
        const fa::NoFailures quiet;
        if (FAILED(CreateCategoriesManager(reinterpret_cast<void**>(object.GetAddressOf()))) ||
            FAILED(CoMarshalInterThreadInterfaceInStream(IID_ICatRegister, object.Get(), &stream)))
            return E_FAIL;
    }
    return CoGetInterfaceAndReleaseStream(stream, IID_ICatRegister, made);
}

// A null HGLOBAL with TRUE makes the stream allocate its own memory and free it when released.
HRESULT MakeStream(void** made) { return CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(made)); }

// A value written into a bag: the bag is handed out where it took the value.
HRESULT WriteIntoBag(void** made)
{
    // The bag is created quietly, so Write is the only exposed step.
    ComPtr<IPropertyBag> bag;
    {
        const fa::NoFailures quiet;
        if (FAILED(SHCreatePropertyBagOnMemory(0, IID_IPropertyBag, reinterpret_cast<void**>(bag.GetAddressOf()))))
            return E_FAIL;
    }
    // The text is long enough that storing it must allocate.
    ScopedVariant value(u"a value long enough to be allocated");
    const HRESULT hr = bag->Write(u"Name", value.AsInput());
    const fa::NoFailures quiet;
    VARIANT read;
    VariantInit(&read);
    if (FAILED(hr)) {
        // A failed write must leave no partial value. The read answering E_INVALIDARG shows the
        // name is absent. The bag is released by its ComPtr.
        EXPECT_EQ(E_INVALIDARG, bag->Read(u"Name", &read, nullptr)) << "a write that failed left its value";
        *made = nullptr;
        return hr;
    }
    *made = bag.Detach();
    return hr;
}

void CheckBag(void* made)
{
    auto* bag = static_cast<IPropertyBag*>(made);
    VARIANT read;
    VariantInit(&read);
    // Reading the value back proves the write stored the whole text, not part of it.
    EXPECT_EQ(S_OK, bag->Read(u"Name", &read, nullptr));
    EXPECT_EQ(std::u16string(u"a value long enough to be allocated"), read.bstrVal);
    VariantClear(&read);
    bag->Release();
}

// A number changed to its text.
HRESULT NumberAsText(void** made)
{
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_R8;
    number.dblVal = 1234567.8901234;  // more digits than a string holds without allocating
    VARIANT text;
    VariantInit(&text);
    // The BSTR in text belongs to the caller on success and is freed by CheckText.
    const HRESULT hr = VariantChangeType(&text, &number, 0, VT_BSTR);
    *made = SUCCEEDED(hr) ? text.bstrVal : nullptr;
    return hr;
}

void CheckText(void* made)
{
    // The exact digits check that the conversion gave the whole text, not a shortened one.
    EXPECT_EQ(std::u16string(u"1234567.8901234"), static_cast<BSTR>(made));
    SysFreeString(static_cast<BSTR>(made));
}

const ComCall kComCalls[] = {
    {"CoGetClassObject", GetCategoriesFactory, ReleaseUnknown},
    {"CoCreateInstance", CreateCategoriesManager, ReleaseUnknown},
    {"CoMarshalInterThreadInterfaceInStream", MarshalThroughStream, ReleaseUnknown},
    {"CoGetInterfaceAndReleaseStream", TakeOutOfStream, ReleaseUnknown},
    {"CreateStreamOnHGlobal", MakeStream, ReleaseUnknown},
    {"IPropertyBag::Write", WriteIntoBag, CheckBag},
    {"VariantChangeType", NumberAsText, CheckText},
};

class ComFunctionFailure : public ::testing::Test {
protected:
    // Each test runs inside an apartment of its own.
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override
    {
        // Failing stops before CoUninitialize, so the teardown allocations are not failed.
        fa::StopFailing();
        CoUninitialize();
    }
};

TEST_F(ComFunctionFailure, AnswersOutOfMemoryOrTheWholeResult)
{
    for (const ComCall& row : kComCalls) {
        std::size_t failures = 0;
        // Each round fails the n-th allocation only. If a call allocates three times, rounds 1 to
        // 3 each see a failure, and round 4 sees none and ends the loop with failures at 3.
        for (std::size_t n = 1;; ++n) {
            void* made = reinterpret_cast<void*>(0x1);  // what the caller's [out] held before
            fa::FailNth(n);
            HRESULT hr = E_FAIL;
            try {
                hr = row.call(&made);
            } catch (const std::bad_alloc&) {
                fa::StopFailing();
                ADD_FAILURE() << row.name << " let std::bad_alloc out at allocation " << n;
                break;
            }
            fa::StopFailing();
            // Checks run with failures off, so the gtest messages and the read-back allocations
            // succeed.
            const fa::NoFailures quiet;
            if (hr == S_OK) {
                ASSERT_NE(nullptr, made) << row.name << " at allocation " << n;
                row.check(made);
            } else {
                EXPECT_EQ(E_OUTOFMEMORY, hr) << row.name << " at allocation " << n;
                EXPECT_EQ(nullptr, made) << row.name << " at allocation " << n;
            }
            // No armed failure fired, so this round ran past every allocation the call makes.
            if (!fa::Failed())
                break;
            ++failures;
        }
        // A row whose call never allocated would have swept nothing.
        EXPECT_GT(failures, 0u) << row.name << " allocates";
    }
}

// --- A property page's information ---------------------------------------------------------

const DialogTemplate kPageTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 276, 51, nullptr, 8, u"MS Sans Serif", {}, {}};

// A minimal page whose interface map lists IPropertyPage only. The ids 411, 413 and 412 are the
// strings registered below for title, help file and doc string.
class InfoPage : public PropertyPageBase {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<InfoPage, IPropertyPage>()};
        return map;
    }
    InfoPage() : PropertyPageBase(kPageTemplate, Module(), 411, 413, 412) {}
    // A constant handle that serves as the key the string table is registered under.
    static HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(0x7411); }
};

// The texts made before a later allocation failed are freed and none is handed out.
TEST_F(ComFunctionFailure, PageInformationLeavesNoTextBehind)
{
    static const StringTableEntry strings[] = {{411, u"Title"}, {412, u"Doc string"}, {413, u"Help file"}};
    // The texts are registered under the page's module handle so the page can look them up by id.
    RegisterStringTable(InfoPage::Module(), strings);
    ComObject<InfoPage>* page = nullptr;
    // The page is made once, outside the loop, so its creation is not swept.
    ASSERT_EQ(S_OK, ComObject<InfoPage>::CreateInstance(&page));
    std::size_t failures = 0;
    for (std::size_t n = 1;; ++n) {
        // Cleared each round, so the nullptr checks below see only what this call wrote.
        PROPPAGEINFO info{};
        fa::FailNth(n);
        HRESULT hr = E_FAIL;
        try {
            hr = page->GetPageInfo(&info);
        } catch (const std::bad_alloc&) {
            fa::StopFailing();
            ADD_FAILURE() << "GetPageInfo let std::bad_alloc out at allocation " << n;
            break;
        }
        fa::StopFailing();
        if (hr == S_OK) {
            EXPECT_EQ(std::u16string(u"Title"), info.pszTitle);
            EXPECT_EQ(std::u16string(u"Doc string"), info.pszDocString);
            EXPECT_EQ(std::u16string(u"Help file"), info.pszHelpFile);
            // On S_OK the three texts belong to the caller and are freed with CoTaskMemFree.
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        } else {
            EXPECT_EQ(E_OUTOFMEMORY, hr) << "allocation " << n;
            EXPECT_EQ(nullptr, info.pszTitle) << "allocation " << n;
            EXPECT_EQ(nullptr, info.pszDocString) << "allocation " << n;
            EXPECT_EQ(nullptr, info.pszHelpFile) << "allocation " << n;
        }
        if (!fa::Failed())
            break;
        ++failures;
    }
    EXPECT_GT(failures, 0u) << "the page's information allocates";
    // Drops the page, then removes its strings so later tests do not see them.
    page->Release();
    UnregisterStringTable(InfoPage::Module());
}

}  // namespace
