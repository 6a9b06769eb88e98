// The component categories manager's methods over two categories, with each of their
// allocations failing in turn: each answers E_OUTOFMEMORY with the registry as it was, in what
// the process sees and in the file, or S_OK with both categories done. One category written
// and the other not is neither.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "out_of_memory/failing_allocation.h"
#include "out_of_memory/registry_seen_and_stored.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_init.h"
#include "platform/com/com_ptr.h"
#include "platform/registry/component_categories.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "support/registry_test_file.h"

namespace {

namespace fa = failing_allocation;
using registry_detail::RegNode;
using registry_seen_and_stored::FileText;
using registry_seen_and_stored::Registry;

constexpr CLSID kClass = MakeGuid("{5B7E2C14-9A3D-4F60-8C21-7D4E1B9A6F03}");
CATID kCategories[] = {MakeGuid("{5B7E2C14-9A3D-4F60-8C21-7D4E1B9A6F11}"),
                       MakeGuid("{5B7E2C14-9A3D-4F60-8C21-7D4E1B9A6F12}")};

HRESULT RegisterBoth(ICatRegister* manager)
{
    CATEGORYINFO infos[2] = {{kCategories[0], 0x409, u"First category"}, {kCategories[1], 0x409, u"Second category"}};
    return manager->RegisterCategories(2, infos);
}

// A method that writes, and the one that takes its writing back. The required categories share
// the implemented ones' code.
struct CategoryRow {
    const char* add;
    const char* remove;
    std::function<HRESULT(ICatRegister*)> adding;
    std::function<HRESULT(ICatRegister*)> removing;
};

const CategoryRow kRows[] = {
    {"RegisterCategories", "UnRegisterCategories", RegisterBoth,
     [](ICatRegister* m) { return m->UnRegisterCategories(2, kCategories); }},
    {"RegisterClassImplCategories", "UnRegisterClassImplCategories",
     [](ICatRegister* m) { return m->RegisterClassImplCategories(kClass, 2, kCategories); },
     [](ICatRegister* m) { return m->UnRegisterClassImplCategories(kClass, 2, kCategories); }},
};

class ComponentCategoriesFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                         reinterpret_cast<void**>(manager_.GetAddressOf())));
        // Something of the class there already, which every call keeps.
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValue(HKEY_CLASSES_ROOT, u"CLSID\\{5B7E2C14-9A3D-4F60-8C21-7D4E1B9A6F03}",
                                                nullptr, REG_SZ, u"class", sizeof u"class"));
    }
    void TearDown() override
    {
        fa::StopFailing();
        manager_.Reset();
        CoUninitialize();
    }

    Registry Now()
    {
        const fa::NoFailures checking;
        Registry now;
        registry_detail::ReadRegistry([&](RegNode& root) -> LONG {
            now.seen = registry_detail::SerializeTree(root);
            return ERROR_SUCCESS;
        });
        RegNode stored;
        if (registry_detail::ParseTree(FileText(file_.Path()), stored))
            now.stored = registry_detail::SerializeTree(stored);
        return now;
    }

    // Makes the file hold `text` again, with a generation of its own, so that the process reads it.
    void StartFrom(const std::string& text)
    {
        static std::uint64_t generation = 1;
        RegNode tree;
        ASSERT_TRUE(registry_detail::ParseTree(text, tree));
        std::ofstream out(file_.Path() + ".start", std::ios::binary | std::ios::trunc);
        out << registry_detail::SerializeTree(tree, ++generation);
        out.close();
        ASSERT_EQ(0, std::rename((file_.Path() + ".start").c_str(), file_.Path().c_str()));
    }

    // Runs `call` from the file text `from` with each allocation failing in turn.
    void Sweep(const char* name, const std::string& from, const std::function<HRESULT(ICatRegister*)>& call)
    {
        StartFrom(from);
        const Registry before = Now();
        ASSERT_EQ(S_OK, call(manager_.Get())) << name;
        const Registry after = Now();
        ASSERT_NE(before, after) << name;
        std::size_t failures = 0;
        for (std::size_t n = 1;; ++n) {
            StartFrom(from);
            fa::FailNth(n);
            const HRESULT hr = call(manager_.Get());
            fa::StopFailing();
            if (hr == S_OK) {
                EXPECT_EQ(after, Now()) << name << ", allocation " << n << " failing";
            } else {
                EXPECT_EQ(E_OUTOFMEMORY, hr) << name << ", allocation " << n << " failing";
                EXPECT_EQ(before, Now()) << name << ", allocation " << n << " failing";
            }
            if (!fa::Failed())
                break;
            ++failures;
        }
        EXPECT_GT(failures, 0u) << name;
    }

    ScopedRegistryFile file_;
    ComPtr<ICatRegister> manager_;
};

TEST_F(ComponentCategoriesFailure, TwoCategoriesAreWrittenOrRemovedBothOrNeither)
{
    const std::string unregistered = FileText(file_.Path());
    for (const CategoryRow& row : kRows) {
        StartFrom(unregistered);
        ASSERT_EQ(S_OK, row.adding(manager_.Get())) << row.add;
        const std::string registered = FileText(file_.Path());
        Sweep(row.add, unregistered, row.adding);
        Sweep(row.remove, registered, row.removing);
    }
}

}  // namespace
