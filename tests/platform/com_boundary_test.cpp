// The boundary of interface methods and callbacks: no exception leaves it, a failure leaves
// the out-parameters empty, what the body put there is freed (LeakSanitizer sees a leak) and
// what the caller left there is not (ASan sees a bad free).
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/automation/bstr.h"
#include "platform/automation/safearray.h"
#include "platform/automation/variant.h"
#include "platform/com/com_aggregation.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_object.h"
#include "platform/ui/window_types.h"

namespace {

struct IProbe : IUnknown {
    static constexpr IID kIid = MakeGuid("{6B1F33A0-5C2D-4E8F-9A71-0D3C2B4E5F61}");
};

class Probe : public ComObjectRoot, public IProbe {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<Probe, IProbe>()};
        return map;
    }
    HRESULT FinalConstruct()
    {
        ++constructs;
        if (throwInConstruct)
            throw std::bad_alloc();
        return S_OK;
    }
    void FinalRelease()
    {
        ++releases;
        if (throwInRelease)
            throw std::runtime_error("release");
    }
    inline static bool throwInConstruct = false;
    inline static bool throwInRelease = false;
    inline static int constructs = 0;
    inline static int releases = 0;
};

enum class Ending { Answers, ThrowsBadAlloc, ThrowsOther };

// A method with one out-parameter of each kind the DTM's interfaces hand out.
HRESULT Method(Ending ending, BSTR* text, VARIANT* value, IUnknown** object, SAFEARRAY** array, LONG* count,
               VARIANT_BOOL* done, HWND* window)
{
    return ComBoundary(
        [&]() -> HRESULT {
            *text = SysAllocString(u"made");
            VariantInit(value);
            value->vt = VT_BSTR;
            value->bstrVal = SysAllocString(u"value");
            ComObject<Probe>* probe = nullptr;
            EXPECT_EQ(S_OK, ComObject<Probe>::CreateInstance(&probe));
            *object = static_cast<IProbe*>(probe);
            *array = SafeArrayCreateVector(VT_UI1, 0, 4);
            *count = 7;
            *done = VARIANT_TRUE;
            *window = reinterpret_cast<HWND>(0x50);
            if (ending == Ending::ThrowsBadAlloc)
                throw std::bad_alloc();
            if (ending == Ending::ThrowsOther)
                throw std::runtime_error("other");
            return S_OK;
        },
        text, value, object, array, count, done, window);
}

TEST(ComBoundary, AnExceptionAnswersAFailureAndEmptiesTheOutParameters)
{
    const struct {
        Ending ending;
        HRESULT answer;
    } cases[] = {{Ending::Answers, S_OK}, {Ending::ThrowsBadAlloc, E_OUTOFMEMORY}, {Ending::ThrowsOther, E_UNEXPECTED}};
    for (const auto& c : cases) {
        const LONG locks = ModuleLockCount().load();
        // What the caller hands in as [out] is not the method's to free.
        BSTR text = reinterpret_cast<BSTR>(0x10);
        VARIANT value;
        value.vt = VT_BSTR;
        value.bstrVal = reinterpret_cast<BSTR>(0x20);
        IUnknown* object = reinterpret_cast<IUnknown*>(0x30);
        SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(0x40);
        LONG count = -1;
        VARIANT_BOOL done = VARIANT_TRUE;
        HWND window = reinterpret_cast<HWND>(0x60);
        EXPECT_EQ(c.answer, Method(c.ending, &text, &value, &object, &array, &count, &done, &window));
        if (c.ending == Ending::Answers) {
            EXPECT_EQ(std::u16string_view(u"made"), std::u16string_view(text));
            EXPECT_EQ(7, count);
            SysFreeString(text);
            VariantClear(&value);
            object->Release();
            SafeArrayDestroy(array);
        } else {
            EXPECT_EQ(nullptr, text);
            EXPECT_EQ(VT_EMPTY, value.vt);
            EXPECT_EQ(nullptr, object);
            EXPECT_EQ(nullptr, array);
            EXPECT_EQ(0, count);
            EXPECT_EQ(VARIANT_FALSE, done);
            EXPECT_EQ(nullptr, window);
        }
        EXPECT_EQ(locks, ModuleLockCount().load());
    }
}

TEST(ComBoundary, AMethodWhoseFailuresAnswerOneCodeAnswersItForAnException)
{
    EXPECT_EQ(S_FALSE, ComBoundaryAnswering(S_FALSE, []() -> HRESULT { throw std::bad_alloc(); }));
    EXPECT_EQ(S_FALSE, ComBoundaryAnswering(S_FALSE, []() -> HRESULT { throw std::logic_error("x"); }));
    EXPECT_EQ(E_FAIL, ComBoundaryAnswering(S_FALSE, [] { return E_FAIL; }));
    EXPECT_EQ(-1, CallbackBoundary(-1, []() -> int { throw std::bad_alloc(); }));
    bool ran = false;
    CallbackBoundary([&] {
        ran = true;
        throw 1;
    });
    EXPECT_TRUE(ran);
}

// A final construction that throws is a failed one: the object runs its final release, is
// freed (ASan would see the leak) and the creation answers the failure.
TEST(ComBoundary, AThrownFinalConstructionReleasesAndFreesTheObject)
{
    const LONG locks = ModuleLockCount().load();
    Probe::throwInConstruct = true;
    Probe::releases = 0;
    ComPtr<IProbe> probe;
    EXPECT_EQ(E_OUTOFMEMORY, ComObject<Probe>::CreateInstance(IID_PPV_ARGS(probe.GetAddressOf())));
    EXPECT_EQ(nullptr, probe.Get());
    EXPECT_EQ(1, Probe::releases);
    EXPECT_EQ(locks, ModuleLockCount().load());

    struct Outer : IUnknown {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } outer;
    IUnknown* inner = nullptr;
    EXPECT_EQ(E_OUTOFMEMORY, ComAggObject<Probe>::CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    EXPECT_EQ(nullptr, inner);
    EXPECT_EQ(2, Probe::releases);
    EXPECT_EQ(locks, ModuleLockCount().load());
    Probe::throwInConstruct = false;

    // A final release that throws still lets the object go.
    Probe::throwInRelease = true;
    ASSERT_EQ(S_OK, ComObject<Probe>::CreateInstance(IID_PPV_ARGS(probe.GetAddressOf())));
    probe.Reset();
    EXPECT_EQ(locks, ModuleLockCount().load());
    Probe::throwInRelease = false;
}

}  // namespace
