#include <gtest/gtest.h>

#include "platform/com/com_object.h"

namespace {

struct IFirst : IUnknown {
    static constexpr IID kIid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
    virtual int First() = 0;
};
struct ISecond : IUnknown {
    static constexpr IID kIid = MakeGuid("{11111111-2222-3333-4444-666666666666}");
    virtual int Second() = 0;
};
struct INotImplemented : IUnknown {
    static constexpr IID kIid = MakeGuid("{11111111-2222-3333-4444-777777777777}");
};

class Sample : public ComObjectRoot, public IFirst, public ISecond {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<Sample, IFirst>(), InterfaceEntry<Sample, ISecond>()};
        return map;
    }
    int First() override { return 1; }
    int Second() override { return 2; }
    HRESULT FinalConstruct() { return failConstruct ? E_OUTOFMEMORY : S_OK; }
    inline static bool failConstruct = false;
};

TEST(GuidTest, ParsesBracedTextAtCompileTime)
{
    constexpr GUID g = MakeGuid("{CE6184E4-3487-4976-8772-6CA65AEC8AE7}");
    static_assert(g.Data1 == 0xCE6184E4 && g.Data2 == 0x3487 && g.Data3 == 0x4976);
    static_assert(g.Data4[0] == 0x87 && g.Data4[1] == 0x72 && g.Data4[7] == 0xE7);
    static_assert(MakeGuid("CE6184E4-3487-4976-8772-6CA65AEC8AE7") == g);
    EXPECT_FALSE(g == GUID_NULL);
}

TEST(ComObjectTest, QueryInterfaceGivesOneIdentityAndCountsReferences)
{
    const LONG before = ModuleLockCount().load();
    ComPtr<IFirst> first;
    ASSERT_EQ(S_OK, ComObject<Sample>::CreateInstance(IID_PPV_ARGS(first.GetAddressOf())));
    EXPECT_EQ(before + 1, ModuleLockCount().load());
    EXPECT_EQ(1, first->First());

    ComPtr<ISecond> second;
    ASSERT_EQ(S_OK, first.As(&second));
    EXPECT_EQ(2, second->Second());

    ComPtr<IUnknown> fromFirst, fromSecond;
    ASSERT_EQ(S_OK, first.As(&fromFirst));
    ASSERT_EQ(S_OK, second.As(&fromSecond));
    EXPECT_EQ(fromFirst.Get(), fromSecond.Get());
    EXPECT_EQ(static_cast<void*>(fromFirst.Get()), static_cast<void*>(first.Get()));

    ComPtr<INotImplemented> missing;
    EXPECT_EQ(E_NOINTERFACE, first.As(&missing));
    EXPECT_EQ(nullptr, missing.Get());
    EXPECT_EQ(E_POINTER, first->QueryInterface(IFirst::kIid, nullptr));

    first.Reset();
    second.Reset();
    fromFirst.Reset();
    fromSecond.Reset();
    EXPECT_EQ(before, ModuleLockCount().load());
}

TEST(ComObjectTest, FailedFinalConstructFreesTheObject)
{
    const LONG before = ModuleLockCount().load();
    Sample::failConstruct = true;
    ComPtr<IFirst> first;
    EXPECT_EQ(E_OUTOFMEMORY, ComObject<Sample>::CreateInstance(IID_PPV_ARGS(first.GetAddressOf())));
    Sample::failConstruct = false;
    EXPECT_EQ(nullptr, first.Get());
    EXPECT_EQ(before, ModuleLockCount().load());
}

// An entry looked up when it is asked for answers with what the lookup gives: another
// object's interface, or E_NOINTERFACE when there is none to give.
class Borrower : public ComObjectRoot, public IFirst {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<Borrower, IFirst>(),
            {&ISecond::kIid, nullptr, [](void* object, void** out) -> HRESULT {
                 IUnknown* lender = static_cast<Borrower*>(object)->lender;
                 return lender != nullptr ? lender->QueryInterface(ISecond::kIid, out) : E_NOINTERFACE;
             }},
        };
        return map;
    }
    int First() override { return 3; }
    IUnknown* lender = nullptr;
};

TEST(ComObjectTest, EntryLookedUpAtQueryTime)
{
    ComObject<Sample>* sample = nullptr;
    ComObject<Borrower>* borrower = nullptr;
    ASSERT_EQ(S_OK, ComObject<Sample>::CreateInstance(&sample));
    ASSERT_EQ(S_OK, ComObject<Borrower>::CreateInstance(&borrower));
    void* second = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, borrower->QueryInterface(ISecond::kIid, &second));
    EXPECT_EQ(nullptr, second);
    borrower->lender = static_cast<IFirst*>(sample);
    ASSERT_EQ(S_OK, borrower->QueryInterface(ISecond::kIid, &second));
    EXPECT_EQ(2, static_cast<ISecond*>(second)->Second());
    EXPECT_EQ(1u, static_cast<ISecond*>(second)->Release());  // the reference was the lender's
    borrower->Release();
    sample->Release();
}

}  // namespace
