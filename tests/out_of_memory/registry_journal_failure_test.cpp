// A nested transaction's write whose step cannot be recorded. The journal of steps keeps the
// room it made, so it grows only while a process records more steps than ever before, and an
// allocation failing there is reached only in a process whose journal has not grown yet: a sweep
// run in one process grows it whole in its first run that goes through, or whose failure
// something caught. Each failure here runs in a process of its own, forked from one that has
// recorded no step (the suite runs in a process of its own).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "out_of_memory/failing_allocation.h"
#include "out_of_memory/registry_seen_and_stored.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"
#include "platform/registry/scoped_hkey.h"
#include "support/registry_test_file.h"

namespace {

using failing_allocation::FailNth;
using failing_allocation::NoFailures;
using registry_detail::RegNode;
using registry_seen_and_stored::FileText;
using registry_seen_and_stored::Registry;

const char16_t* const kBase = u"Software\\K7140Journal";

std::u16string Below(const char16_t* subKey)
{
    return std::u16string(kBase) + u"\\" + subKey;
}

Registry Now(const std::string& path)
{
    const NoFailures checking;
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

// The base key with nine subkeys, so that it finds them through its index; Kc has two of its own.
void WriteStartingKeys()
{
    for (const char16_t* name : {u"Ka", u"Kb", u"Kc\\Sub", u"Kc\\Sub2", u"S0", u"S1", u"S2", u"S3", u"S4"})
        ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CURRENT_USER, Below(name).c_str(), u"v", name));
}

// After a first write that records the values of Kc\Sub, the writes that may fail: they record
// their steps where the journal is full (the second, third and fifth step), and each takes out
// a key that a step before it names or holds, or makes one (with its value, in one call).
// false where one was refused for want of memory: the caller goes no further.
bool WritesThatMayFail(HKEY base)
{
    const auto done = [](LONG answer) { return answer != ERROR_NOT_ENOUGH_MEMORY; };
    if (!done(RegDeleteTree(base, u"Kc")))
        return false;
    ScopedHkey made;
    if (!done(RegCreateKeyEx(base, u"D1\\D2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, made.Receive(), nullptr)))
        return false;
    const DWORD one = 1;
    if (!done(RegSetKeyValue(base, u"D1\\D3", u"n", REG_DWORD, &one, sizeof one)))
        return false;
    return done(RegDeleteTree(base, nullptr));  // D1 goes, which the steps that made D2 and D3 name
}

struct Run {
    bool refused = false;
    LONG committed = ERROR_SUCCESS;
};

enum Status { kFailedAndSound = 0, kUnsound = 1, kReachedNoFailure = 2 };

// The writes inside a nested transaction, with allocation n of those that may fail failing.
// The caller takes the failure and goes on, through the handle it opened before and in a
// nested transaction it begins after, which it commits; the nested transaction around them ends
// without Commit, and the outermost commits a change of its own.
Run RunTransactions(std::size_t n)
{
    Run run;
    RegistryTransaction outermost;
    {
        RegistryTransaction nested;
        ScopedHkey base;
        RegCreateKeyEx(HKEY_CURRENT_USER, kBase, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, base.Receive(), nullptr);
        RegWriteText(HKEY_CURRENT_USER, Below(u"Kc\\Sub").c_str(), u"w", u"below Kc");
        FailNth(n);
        try {
            run.refused = !WritesThatMayFail(base.Get());
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "allocation %zu: a write let std::bad_alloc out\n", n);
            std::_Exit(kUnsound);
        }
        failing_allocation::StopFailing();
        RegWriteText(base.Get(), nullptr, u"after", u"went on");
        RegistryTransaction begunAfter;
        RegWriteText(HKEY_CURRENT_USER, Below(u"BegunAfter").c_str(), nullptr, u"x");
        begunAfter.Commit();
    }
    RegWriteText(HKEY_CURRENT_USER, Below(u"Outermost").c_str(), nullptr, u"kept");
    run.committed = outermost.Commit();
    return run;
}

// In the forked process: the registry must then be as before the outermost, or, where Commit
// took the changes, as before with the outermost's own change (a write refused before it
// changed anything does not refuse the transaction).
Status RunInChild(std::size_t n, const std::string& path, const Registry& before, const Registry& committed)
{
    const Run run = RunTransactions(n);
    const Registry& expected = run.committed == ERROR_SUCCESS ? committed : before;
    const Registry now = Now(path);
    if (now == expected && (run.committed == ERROR_SUCCESS || (run.committed == ERROR_CANTWRITE && run.refused)))
        return failing_allocation::Failed() ? kFailedAndSound : kReachedNoFailure;
    std::fprintf(stderr,
                 "allocation %zu %s; Commit answered %ld\nexpected:\n%s\nseen:\n%s\n"
                 "in the file:\n%s\n",
                 n, run.refused ? "was refused" : "went through", static_cast<long>(run.committed),
                 expected.stored.c_str(), now.seen.c_str(), now.stored.c_str());
    return kUnsound;
}

TEST(RegistryJournalFailure, LeavesTheRegistryAsBeforeTheOutermostOrAsItCommitted)
{
    const ScopedRegistryFile file;
    WriteStartingKeys();
    const std::string start = FileText(file.Path());
    const Registry before = Now(file.Path());
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CURRENT_USER, Below(u"Outermost").c_str(), nullptr, u"kept"));
    const Registry committed = Now(file.Path());
    const auto putBack = [&] {
        std::ofstream out(file.Path() + ".start", std::ios::binary | std::ios::trunc);
        out << start;
        out.close();
        return std::rename((file.Path() + ".start").c_str(), file.Path().c_str()) == 0;
    };
    // The forked processes begin from the starting file, as this one has read it.
    ASSERT_TRUE(putBack());
    ASSERT_EQ(before, Now(file.Path()));
    for (std::size_t n = 1;; ++n) {
        ASSERT_TRUE(putBack());
        const pid_t child = ::fork();
        ASSERT_NE(-1, child);
        if (child == 0)
            ::_exit(RunInChild(n, file.Path(), before, committed));
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << "allocation " << n << " ended the process";
        ASSERT_NE(kUnsound, WEXITSTATUS(status)) << "allocation " << n << ": see above";
        if (WEXITSTATUS(status) == kReachedNoFailure)
            break;
    }
}

}  // namespace
