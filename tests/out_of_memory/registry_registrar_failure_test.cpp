// A registration script run with each of its allocations failing in turn: the registrar
// answers E_OUTOFMEMORY and leaves the registry as it was, in what the process sees and in the
// file, or answers S_OK with the whole script done. Unregistering goes on past keys that are
// not there, but not past memory that ran out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "out_of_memory/failing_allocation.h"
#include "out_of_memory/registry_seen_and_stored.h"
#include "platform/registry/registrar.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "support/registry_test_file.h"

namespace {

namespace fa = failing_allocation;
using registry_detail::RegNode;
using registry_seen_and_stored::FileText;
using registry_seen_and_stored::Registry;

constexpr char16_t kScript[] =
    u"HKCR\n"
    u"{\n"
    u"    K7140Test.Registered.1 = s 'A class registered for the sweep'\n"
    u"    {\n"
    u"        CLSID = s '{6F1D3B52-0C4E-4A51-9B7D-2E8C1A4F5D60}'\n"
    u"    }\n"
    u"    NoRemove CLSID\n"
    u"    {\n"
    u"        ForceRemove {6F1D3B52-0C4E-4A51-9B7D-2E8C1A4F5D60} = s 'A class registered for the sweep'\n"
    u"        {\n"
    u"            InprocServer32 = s '%MODULE%'\n"
    u"            {\n"
    u"                val ThreadingModel = s 'Apartment'\n"
    u"            }\n"
    u"        }\n"
    u"    }\n"
    u"}\n";

Registry Now(const std::string& path)
{
    const fa::NoFailures checking;
    Registry now;
    registry_detail::ReadRegistry([&](RegNode& root) -> LONG {
        now.seen = registry_detail::SerializeTree(root);
        return ERROR_SUCCESS;
    });
    RegNode stored;
    if (registry_detail::ParseTree(FileText(path), stored))
        now.stored = registry_detail::SerializeTree(stored);
    return now;
}

class RegistrarFailure : public ::testing::Test {
protected:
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

    ScopedRegistryFile file_;
};

TEST_F(RegistrarFailure, AScriptAnswersOutOfMemoryWithNothingChangedOrIsDoneWhole)
{
    // Some keys of the classes root already there, which unregistering keeps.
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValue(HKEY_CLASSES_ROOT, u"CLSID\\{0A0A0A0A-0000-0000-0000-000000000001}",
                                            nullptr, REG_SZ, u"other", sizeof u"other"));
    const std::string unregistered = FileText(file_.Path());
    const Registry before = Now(file_.Path());
    {
        CRegObject registrar;
        registrar.AddReplacement(u"MODULE", u"/opt/k7140/lib/a-module-path-long-enough-to-allocate.so");
        ASSERT_EQ(S_OK, registrar.StringRegister(kScript));
    }
    const std::string registered = FileText(file_.Path());
    const Registry after = Now(file_.Path());
    ASSERT_NE(before, after);

    for (const bool doRegister : {true, false}) {
        const Registry& from = doRegister ? before : after;
        const Registry& to = doRegister ? after : before;
        std::size_t failures = 0;
        for (std::size_t n = 1;; ++n) {
            StartFrom(doRegister ? unregistered : registered);
            ASSERT_EQ(from, Now(file_.Path()));
            HRESULT hr = E_FAIL;
            {
                // The registrar is made outside the failure; only the script's run fails.
                CRegObject registrar;
                {
                    const fa::NoFailures quiet;
                    registrar.AddReplacement(u"MODULE", u"/opt/k7140/lib/a-module-path-long-enough-to-allocate.so");
                }
                fa::FailNth(n);
                hr = doRegister ? registrar.StringRegister(kScript) : registrar.StringUnregister(kScript);
                fa::StopFailing();
            }
            const char* const way = doRegister ? "registering" : "unregistering";
            if (hr == S_OK) {
                EXPECT_EQ(to, Now(file_.Path())) << way << ", allocation " << n << " failing";
            } else {
                EXPECT_EQ(E_OUTOFMEMORY, hr) << way << ", allocation " << n << " failing";
                EXPECT_EQ(from, Now(file_.Path())) << way << ", allocation " << n << " failing";
            }
            if (!fa::Failed())
                break;
            ++failures;
        }
        EXPECT_GT(failures, 0u);
    }
}

}  // namespace
