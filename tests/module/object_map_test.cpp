// The object map: fixed entries first, then the self-registered classes in the class
// table's order, whatever order their files registered in; one cached class object each.
#include <gtest/gtest.h>

#include "module/object_map.h"
#include "platform/com/class_factory.h"
#include "resources/class_table.h"

namespace {

struct IProbeView : IUnknown {
    static constexpr IID kIid = MakeGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}");
};

template <int N>
class ProbeView : public ComObjectRoot, public IProbeView {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<ProbeView, IProbeView>()};
        return map;
    }
    static void StartStop(BOOL starting) { started = starting != FALSE; }
    inline static bool started = false;
};

constexpr CLSID kIconView = MakeGuid("{72DF58C5-212B-4B19-BA59-2221C0D99729}");
constexpr CLSID kTableView = MakeGuid("{52ABDB81-E541-407F-B102-467BD6A7209D}");

const char16_t* NoDescription()
{
    return nullptr;
}

// Registered as the class files of the module do, IconView first: the map must still put
// TableView (row 3 of the class table) before IconView (row 55).
k7140::SelfRegisteredEntry iconViewEntry{{&kIconView, nullptr, &k7140::CreateObjectOf<ProbeView<1>>, &NoDescription,
                                          &k7140::NoCategories, &ProbeView<1>::StartStop}};
k7140::SelfRegisteredEntry tableViewEntry{{&kTableView, nullptr, &k7140::CreateObjectOf<ProbeView<2>>, &NoDescription,
                                           &k7140::NoCategories, &ProbeView<2>::StartStop}};
const bool registered = (k7140::RegisterSelfEntry(&iconViewEntry), k7140::RegisterSelfEntry(&tableViewEntry), true);

TEST(ObjectMapTest, FixedEntriesThenTheListedClassesInTableOrder)
{
    ASSERT_TRUE(registered);
    const auto map = k7140::ObjectMap();
    ASSERT_EQ(4u, map.size());
    EXPECT_EQ(MakeGuid("{9350914D-42F2-4F05-97F1-9BA86A57B4EE}"), *map[0].clsid);
    EXPECT_EQ(MakeGuid("{48853E41-25AE-4233-AA29-8B2AC198DEF9}"), *map[1].clsid);
    EXPECT_EQ(kTableView, *map[2].clsid);
    EXPECT_EQ(kIconView, *map[3].clsid);
    // Each class was told that the module started.
    EXPECT_TRUE(ProbeView<1>::started);
    EXPECT_TRUE(ProbeView<2>::started);
}

TEST(ObjectMapTest, OneCachedClassObjectPerClass)
{
    ComPtr<IClassFactory> first;
    ComPtr<IClassFactory> second;
    ASSERT_EQ(S_OK, k7140::GetModuleClassObject(kIconView, IID_PPV_ARGS(first.GetAddressOf())));
    ASSERT_EQ(S_OK, k7140::GetModuleClassObject(kIconView, IID_PPV_ARGS(second.GetAddressOf())));
    EXPECT_EQ(first.Get(), second.Get());
    ComPtr<IClassFactory> other;
    ASSERT_EQ(S_OK, k7140::GetModuleClassObject(kTableView, IID_PPV_ARGS(other.GetAddressOf())));
    EXPECT_NE(first.Get(), other.Get());

    ComPtr<IProbeView> view;
    EXPECT_EQ(S_OK, first->CreateInstance(nullptr, IID_PPV_ARGS(view.GetAddressOf())));
    ComPtr<IUnknown> outer;
    ASSERT_EQ(S_OK, first.As(&outer));
    void* aggregated = nullptr;
    EXPECT_EQ(CLASS_E_NOAGGREGATION, first->CreateInstance(outer.Get(), IID_IUnknown, &aggregated));

    ComPtr<IClassFactory> worker;
    ASSERT_EQ(S_OK, k7140::GetModuleClassObject(MakeGuid("{48853E41-25AE-4233-AA29-8B2AC198DEF9}"),
                                               IID_PPV_ARGS(worker.GetAddressOf())));
    // The worker, like the DTM, may be made inside an aggregating object.
    IUnknown* inner = nullptr;
    ASSERT_EQ(S_OK, worker->CreateInstance(outer.Get(), IID_IUnknown, reinterpret_cast<void**>(&inner)));
    ASSERT_NE(nullptr, inner);
    inner->Release();
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              k7140::GetModuleClassObject(MakeGuid("{0BADC1A5-0000-4000-8000-000000000001}"), IID_IClassFactory, &none));
    EXPECT_EQ(nullptr, none);
}

}  // namespace
