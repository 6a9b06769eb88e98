// A registry write that runs out of memory part way, at each of its allocations in turn,
// answers ERROR_NOT_ENOUGH_MEMORY and leaves the registry as it was before that write, or inside transactions as it was before
// the outermost began, with that transaction refused: never part of a change, neither in
// what the process sees nor in the file, nor in what the next write saves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "out_of_memory/failing_allocation.h"
#include "out_of_memory/registry_seen_and_stored.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/scoped_hkey.h"
#include "support/registry_test_file.h"

namespace {

using failing_allocation::FailNth;
using failing_allocation::NoFailures;
using registry_detail::RegNode;
using registry_seen_and_stored::FileText;
using registry_seen_and_stored::Registry;

const char16_t* const kBase = u"Software\\K7140Test";

LONG SetText(HKEY key, const char16_t* name, const char16_t* text)
{
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>((std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t)));
}

// The keys the writes start from, below HKEY_CURRENT_USER\Software\K7140Test: eight subkeys, so
// that a ninth makes the key find its subkeys through an index; Kc with a subkey of its own.
void WriteStartingKeys()
{
    const char16_t* const keys[] = {u"Ka", u"Kb", u"Kc\\Sub", u"Kc\\Sub2", u"S0", u"S1", u"S2", u"S3", u"S4"};
    for (const char16_t* name : keys) {
        ScopedHkey key;
        const std::u16string path = std::u16string(kBase) + u"\\" + name;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                key.Receive(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS, SetText(key.Get(), u"v", name));
    }
}

// HKEY_CURRENT_USER as its file's text; the keys elsewhere are left out, so that a write there
// does not change what is compared.
std::string UserKeysText(RegNode& root)
{
    RegNode* user = registry_detail::FindPath(root, {u"HKEY_CURRENT_USER"});
    return user == nullptr ? std::string() : registry_detail::SerializeTree(*user);
}

Registry Now(const std::string& path)
{
    const NoFailures checking;
    Registry now;
    const LONG read = registry_detail::ReadRegistry([&](RegNode& root) -> LONG {
        now.seen = UserKeysText(root);
        return ERROR_SUCCESS;
    });
    EXPECT_EQ(ERROR_SUCCESS, read);
    RegNode stored;
    EXPECT_TRUE(registry_detail::ParseTree(FileText(path), stored));
    now.stored = UserKeysText(stored);
    return now;
}

// One write each, on the keys above: the probe that found the faults. Each answers the code of
// the call that failed, or of its write.
using Write = std::function<LONG()>;

LONG OnKey(const char16_t* subKey, const std::function<LONG(HKEY)>& write)
{
    ScopedHkey key;
    std::u16string path;
    {
        const NoFailures own;  // the test's own text: only the registry's allocations fail
        path = std::u16string(kBase) + (subKey[0] != u'\0' ? u"\\" : u"") + subKey;
    }
    const LONG opened = RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, key.Receive());
    return opened == ERROR_SUCCESS ? write(key.Get()) : opened;
}

const Write kValueBelowKc = [] { return OnKey(u"Kc\\Sub", [](HKEY key) { return SetText(key, u"w", u"below Kc"); }); };
const Write kDeleteTreeKc = [] { return OnKey(u"", [](HKEY key) { return RegDeleteTree(key, u"Kc"); }); };
const Write kDeepKey = [] {
    return OnKey(u"", [](HKEY key) {
        ScopedHkey made;
        return RegCreateKeyEx(key, u"D1\\D2\\D3\\D4", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, made.Receive(),
                              nullptr);
    });
};
const Write kSetValue = [] { return OnKey(u"Ka", [](HKEY key) { return SetText(key, u"x", u"set"); }); };
const Write kDeleteValue = [] { return OnKey(u"Ka", [](HKEY key) { return RegDeleteValue(key, u"x"); }); };
const Write kDeleteKey = [] { return OnKey(u"", [](HKEY key) { return RegDeleteKey(key, u"Kb"); }); };
const Write kEmptyBase = [] { return OnKey(u"", [](HKEY key) { return RegDeleteTree(key, nullptr); }); };
// Keys made two levels down with a value, in one call: Ka is there, N1 and N2 are not.
const Write kKeyWithValue = [] {
    return OnKey(u"", [](HKEY key) {
        static const char16_t text[] = u"made with its keys";
        return RegSetKeyValue(key, u"Ka\\N1\\N2", u"n", REG_SZ, text, sizeof text);
    });
};

// A write's answer; a write that lets std::bad_alloc out fails the test and counts as refused.
LONG Answer(const Write& write, std::size_t k)
{
    try {
        return write();
    } catch (const std::bad_alloc&) {
        ADD_FAILURE() << "write " << k << " let std::bad_alloc out instead of answering ERROR_NOT_ENOUGH_MEMORY";
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// How the writes run: each alone, or inside transactions that end without Commit, or whose
// outermost commits; the last goes on past a write that failed, and must then be refused.
enum class Transactions {
    None,
    OutermostOnly,
    Nested,
    NestedGivenBackOutermostCommits,
    OutermostCommits,
    OutermostGoesOnAndCommits
};

struct Case {
    std::string name;
    std::vector<Write> writes;
    Transactions transactions;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Where a run ended: after how many writes, and whether Commit said the file took them.
struct Outcome {
    std::size_t writesDone = 0;
    bool refused = false;               // a write answered ERROR_NOT_ENOUGH_MEMORY, or a transaction could not begin
    std::optional<std::size_t> caught;  // the write refused, where the run went on
    std::optional<LONG> committed;
};

// Runs the writes until one is refused for want of memory; false then, and the run ends there
// as a caller ends on a failure.
bool RunWrites(const std::vector<Write>& writes, std::size_t from, std::size_t to, Outcome& outcome)
{
    for (std::size_t i = from; i < to; ++i) {
        if (Answer(writes[i], i) == ERROR_NOT_ENOUGH_MEMORY) {
            outcome.refused = true;
            return false;
        }
        outcome.writesDone = i + 1;
    }
    return true;
}

Outcome RunCase(const Case& c)
{
    Outcome outcome;
    const std::size_t all = c.writes.size();
    try {
        switch (c.transactions) {
        case Transactions::None:
            break;
        case Transactions::OutermostOnly: {
            RegistryTransaction outermost;
            RunWrites(c.writes, 0, all, outcome);
            break;
        }
        case Transactions::Nested: {
            RegistryTransaction outermost;
            if (!RunWrites(c.writes, 0, 1, outcome))
                break;
            RegistryTransaction nested;
            RunWrites(c.writes, 1, all, outcome);
            break;
        }
        case Transactions::NestedGivenBackOutermostCommits: {
            RegistryTransaction outermost;
            if (!RunWrites(c.writes, 0, 1, outcome))
                break;
            bool done = false;
            {
                RegistryTransaction nested;
                done = RunWrites(c.writes, 1, all, outcome);
            }
            if (done)
                outcome.committed = outermost.Commit();
            break;
        }
        case Transactions::OutermostCommits: {
            RegistryTransaction outermost;
            if (RunWrites(c.writes, 0, all, outcome))
                outcome.committed = outermost.Commit();
            break;
        }
        case Transactions::OutermostGoesOnAndCommits: {
            RegistryTransaction outermost;
            for (std::size_t k = 0; k < all; ++k)
                if (Answer(c.writes[k], k) == ERROR_NOT_ENOUGH_MEMORY)
                    outcome.caught = k;
            outcome.committed = outermost.Commit();
            break;
        }
        }
    } catch (const std::bad_alloc&) {
        // A transaction that could not begin (RegistryTransaction is no exported function).
        outcome.refused = true;
    }
    return outcome;
}

// What the registry must be after a run that ended so: `before[k]` is the registry before the
// kth write (and before[writes] after all of them).
Registry Expected(const Case& c, const Outcome& outcome, const std::vector<Registry>& before)
{
    switch (c.transactions) {
    case Transactions::None:
        return before[outcome.writesDone];
    case Transactions::OutermostOnly:
    case Transactions::Nested:
        return before[0];
    case Transactions::NestedGivenBackOutermostCommits:
        return outcome.committed == ERROR_SUCCESS ? before[1] : before[0];
    case Transactions::OutermostCommits:
    case Transactions::OutermostGoesOnAndCommits:
        return outcome.committed == ERROR_SUCCESS ? before.back() : before[0];
    }
    return {};
}

// A write run alone, as the kth.
Outcome RunAlone(const Write& write, std::size_t k)
{
    Outcome outcome;
    outcome.writesDone = k;
    if (Answer(write, k) == ERROR_NOT_ENOUGH_MEMORY)
        outcome.refused = true;
    else
        outcome.writesDone = k + 1;
    return outcome;
}

    // Another thread is not kept waiting by a transaction that a failure left open. The thread
    // is let go, so that a registry left locked fails the test rather than hanging it.
bool AnotherThreadReads()
    {
        auto answer = std::make_shared<std::promise<LONG>>();
        std::future<LONG> read = answer->get_future();
        std::thread([answer] {
            DWORD subKeys = 0;
            answer->set_value(RegQueryInfoKey(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr));
        }).detach();
        return read.wait_for(std::chrono::seconds(60)) == std::future_status::ready && read.get() == ERROR_SUCCESS;
    }

// The new files a save writes beside the registry's file that are still there.
std::string LeftNewFiles(const std::string& path)
{
    const std::filesystem::path registry(path);
    const std::string prefix = registry.filename().string() + ".new.";
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(registry.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            left += entry.path().filename().string() + "\n";
    return left;
}

class RegistryWriteFailure : public ::testing::TestWithParam<Case> {
protected:
    // Makes the file hold `text`, with a generation of its own, so that the process reads it
    // again.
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

    // A write elsewhere, after the run: it saves whatever the process holds.
    void WriteElsewhere()
    {
        const std::u16string text(1, static_cast<char16_t>(u'a' + elsewhere_++ % 26));
        ASSERT_EQ(ERROR_SUCCESS, SetText(HKEY_LOCAL_MACHINE, u"K7140Elsewhere", text.c_str()));
    }

    // The registry after all the writes but the kth, from `start`.
    Registry AllWritesBut(std::size_t k, const std::vector<Write>& writes, const std::string& start)
    {
        StartFrom(start);
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (i != k)
                Answer(writes[i], i);
        return Now(file_.Path());
    }

    ScopedRegistryFile file_;
    unsigned elsewhere_ = 0;
};

TEST_P(RegistryWriteFailure, LeavesTheRegistryAsBeforeTheWriteOrTheOutermostTransaction)
{
    const Case& c = GetParam();
    WriteStartingKeys();

    // The registry before each write and after the last, from a run without failures: as the
    // test compares it, and as the file held it.
    std::vector<Registry> before;
    std::vector<std::string> files;
    for (std::size_t k = 0;; ++k) {
        before.push_back(Now(file_.Path()));
        files.push_back(FileText(file_.Path()));
        if (k == c.writes.size())
            break;
        Answer(c.writes[k], k);
    }
    ASSERT_NE(before.front(), before.back()) << "the writes change nothing";
    // Where a write refused had changed nothing, a transaction that goes on commits the others.
    std::vector<Registry> allBut;
    if (c.transactions == Transactions::OutermostGoesOnAndCommits)
        for (std::size_t k = 0; k < c.writes.size(); ++k)
            allBut.push_back(AllWritesBut(k, c.writes, files.front()));

    // A write alone fails at each of its allocations in turn, from the registry before it;
    // writes in transactions fail so from the registry before the outermost, which the
    // transactions' start and end are part of.
    const bool alone = c.transactions == Transactions::None;
    std::size_t failures = 0;
    for (std::size_t first = 0; first < (alone ? c.writes.size() : 1); ++first) {
        for (std::size_t n = 1;; ++n) {
            StartFrom(files[first]);
            FailNth(n);
            const Outcome outcome = alone ? RunAlone(c.writes[first], first) : RunCase(c);
            failing_allocation::StopFailing();
            Registry expected = Expected(c, outcome, before);
            if (!failing_allocation::Failed()) {
                // Every allocation of the run has failed once; this run went through.
                EXPECT_FALSE(outcome.refused);
                EXPECT_EQ(expected, Now(file_.Path()));
                break;
            }
            ++failures;
            if (outcome.caught && outcome.committed == ERROR_SUCCESS) {
                // The write refused changed nothing, so the transaction went on without it.
                expected = allBut[*outcome.caught];
            }
            // What the process holds, the next write saves: it must hold no part of the run
            // that failed.
            WriteElsewhere();
            ASSERT_EQ(expected, Now(file_.Path()))
                << c.name << ": allocation " << n << " failed after " << outcome.writesDone
                << " writes; then a write elsewhere saved";
        }
    }
    EXPECT_GT(failures, c.writes.size()) << "each write allocates";
    EXPECT_EQ("", LeftNewFiles(file_.Path())) << "a save that failed left its new file";
}

const std::vector<Write> kProbe = {kValueBelowKc, kDeleteTreeKc, kDeepKey, kSetValue, kDeleteValue, kDeleteKey,
                                   kEmptyBase};
const std::vector<Write> kDeepKeyFirst = {kDeepKey, kValueBelowKc, kDeleteTreeKc, kSetValue, kDeleteValue, kDeleteKey,
                                          kEmptyBase};
const std::vector<Write> kWithoutValueBelowKc = {kDeleteTreeKc, kDeepKey, kSetValue, kDeleteValue, kDeleteKey};
// A key made below Ka with its value, in one call.
const std::vector<Write> kKeyWithValueAfterValue = {kSetValue, kKeyWithValue};

std::vector<Case> Cases()
{
    // A sequence runs every way, or (for its time) alone, nested, and in an outermost that
    // goes on past its failure: where a write that left part of its change shows.
    struct Sequence {
        const char* name;
        const std::vector<Write>* writes;
        bool everyWay;
    };
    const Sequence sequences[] = {
        {"Probe", &kProbe, true},
        {"DeepKeyFirst", &kDeepKeyFirst, true},
        {"WithoutValueBelowKc", &kWithoutValueBelowKc, true},
        {"KeyWithValueAfterValue", &kKeyWithValueAfterValue, false},
    };
    const std::pair<const char*, Transactions> ways[] = {
        {"Alone", Transactions::None},
        {"InOutermostOnly", Transactions::OutermostOnly},
        {"InNested", Transactions::Nested},
        {"InNestedGivenBackOutermostCommits", Transactions::NestedGivenBackOutermostCommits},
        {"InOutermostThatCommits", Transactions::OutermostCommits},
        {"InOutermostThatGoesOnAndCommits", Transactions::OutermostGoesOnAndCommits},
    };
    const auto everyWayOnly = [](Transactions way) {
        return way != Transactions::None && way != Transactions::Nested &&
               way != Transactions::OutermostGoesOnAndCommits;
    };
    std::vector<Case> cases;
    for (const Sequence& sequence : sequences)
        for (const auto& [way, transactions] : ways)
            if (sequence.everyWay || !everyWayOnly(transactions))
                cases.push_back({std::string(sequence.name) + way, *sequence.writes, transactions});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writes, RegistryWriteFailure, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A key added where memory runs out is neither listed nor found, and every other key still
// is: in a key of a few subkeys, of eight (the ninth makes it index them) and of many.
TEST(RegistryKeyFailure, AKeyThatCouldNotBeAddedIsNeitherListedNorFound)
{
    for (const std::size_t before : {2, 8, 12}) {
        for (std::size_t n = 1;; ++n) {
            RegNode key;
            std::vector<std::u16string> names;
            for (std::size_t i = 0; i < before; ++i)
                key.AddKey(names.emplace_back(u"K" + std::u16string(1, static_cast<char16_t>(u'a' + i))), nullptr);
            FailNth(n);
            bool threw = false;
            try {
                key.AddKey(u"New", nullptr);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            failing_allocation::StopFailing();
            const bool reached = failing_allocation::Failed();
            ASSERT_EQ(threw ? before : before + 1, key.Keys().size()) << before << " keys, allocation " << n;
            for (const std::u16string& name : names)
                ASSERT_NE(nullptr, key.FindKey(name)) << before << " keys, allocation " << n;
            ASSERT_EQ(!threw, key.FindKey(u"NEW") != nullptr) << before << " keys, allocation " << n;
            bool created = false;
            key.AddKey(u"new", &created);
            ASSERT_EQ(threw, created) << before << " keys, allocation " << n;
            ASSERT_EQ(before + 1, key.Keys().size()) << before << " keys, allocation " << n;
            if (!reached)
                break;
        }
    }
}

// Transactions begun and ended, nested three deep, with each allocation failing in turn: none
// is left open, holding the registry from other threads or taking the next write into it. Each
// failure runs in a process of its own, forked from one that has begun no transaction, since a
// transaction keeps the room it made for nesting: a failing allocation the first nested
// transaction of a process makes would otherwise be reached by one run only, if any.
TEST(RegistryTransactionStartFailure, ATransactionThatCouldNotBeginOrEndLeavesNoneOpen)
{
    const ScopedRegistryFile file;
    enum Status { kFailedAndSound = 0, kUnsound = 1, kReachedNoFailure = 2 };
    for (std::size_t n = 1;; ++n) {
        const pid_t child = ::fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            FailNth(n);
            try {
                RegistryTransaction outermost;
                RegistryTransaction nested;
                RegistryTransaction deeper;
            } catch (const std::bad_alloc&) {
            }
            failing_allocation::StopFailing();
            int status = failing_allocation::Failed() ? kFailedAndSound : kReachedNoFailure;
            if (!AnotherThreadReads() || SetText(HKEY_CURRENT_USER, u"after", u"saved") != ERROR_SUCCESS ||
                FileText(file.Path()).find("V\tafter\t") == std::string::npos)
                status = kUnsound;
            ::_exit(status);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << "allocation " << n << " ended the process";
        ASSERT_NE(kUnsound, WEXITSTATUS(status))
            << "allocation " << n << " left a transaction open: another thread waits, or the next write is not saved";
        if (WEXITSTATUS(status) == kReachedNoFailure)
            break;
    }
}

}  // namespace
