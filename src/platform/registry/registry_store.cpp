#include "platform/registry/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <random>

#include "platform/com/hresult.h"

namespace registry_detail {

namespace {

char16_t FoldCase(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    // Latin-1 small letters à..þ except the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 32);
    return c;
}

std::u16string FoldedName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = FoldCase(c);
    return folded;
}

constexpr char kHeader[] = "K7140 registry 1";

// The lock that serialises writers of one registry file across processes.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};


// Names are kept as printable ASCII; anything else, and the characters the format uses,
// is written as % followed by four hexadecimal digits of the UTF-16 unit.
void AppendEscaped(std::string& out, std::u16string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char16_t c : text) {
        if (c > 0x20 && c < 0x7F && c != u'%' && c != u'\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            for (int shift = 12; shift >= 0; shift -= 4)
                out.push_back(hex[(c >> shift) & 0xF]);
        }
    }
}

// What the registry functions can name: at most 255 characters, none a backslash or a NUL.
bool IsKeyName(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxKeyNameLength)
        return false;
    for (char16_t c : name)
        if (c == u'\\' || c == u'\0')
            return false;
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
            continue;
        }
        if (i + 4 >= text.size())
            return false;
        unsigned value = 0;
        for (int k = 1; k <= 4; ++k) {
            const int d = HexValue(text[i + k]);
            if (d < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(d);
        }
        out.push_back(static_cast<char16_t>(value));
        i += 4;
    }
    return true;
}

void AppendValueLine(std::string& out, const RegValue& value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "V\t";
    AppendEscaped(out, value.name);
    out += "\t" + std::to_string(value.type) + "\t";
    for (BYTE b : value.data) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 0xF]);
    }
    out.push_back('\n');
}

// Writes the keys below root in depth-first order, without recursion. A key that has
// subkeys and no values gets no line: its first subkey's line makes it in the same place.
// Where the text of a tree goes, a piece at a time; false when it could not take one.
using TextSink = std::function<bool(std::string_view)>;

// Hands the text over in pieces of about this size, so that a large registry is never
// held as one text beside its tree.
constexpr std::size_t kSinkPiece = 1 << 16;

bool SerializeKeys(const RegNode& root, std::string& out, const TextSink& sink)
{
    struct Level {
        const RegNode* node;
        std::size_t next;      // the subkey to write next
        std::size_t pathMark;  // the length of the path text above this key
    };
    std::string path;
    std::vector<Level> levels{{&root, 0, 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.node->Keys().size()) {
            path.resize(level.pathMark);
            levels.pop_back();
            continue;
        }
        const RegNode& key = *level.node->Keys()[level.next++];
        const std::size_t mark = path.size();
        if (!path.empty())
            path.push_back('\\');
        AppendEscaped(path, key.name);
        if (!key.values.empty() || key.Keys().empty()) {
            out += "K\t";
            out += path;
            out.push_back('\n');
            for (const RegValue& value : key.values)
                AppendValueLine(out, value);
            if (out.size() >= kSinkPiece) {
                if (!sink(out))
                    return false;
                out.clear();
            }
        }
        levels.push_back({&key, 0, mark});
    }
    return out.empty() || sink(out);
}

// The text of a tree, handed to sink in pieces.
bool WriteTree(const RegNode& root, std::uint64_t generation, const TextSink& sink)
{
    std::string out = std::string(kHeader) + "\n";
    if (generation != 0) {
        char line[32];
        std::snprintf(line, sizeof(line), "G\t%016llx\n", static_cast<unsigned long long>(generation));
        out += line;
    }
    out.reserve(kSinkPiece + 1024);
    return SerializeKeys(root, out, sink);
}

std::vector<std::string_view> SplitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        fields.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return fields;
        start = at + 1;
    }
}

// What stat tells of a file: the best a reader can compare for a file without a generation.
struct FileLook {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileLook& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileLook LookOf(const struct stat& st)
{
    return FileLook{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// What a change inside nested transactions did, to be taken back in reverse order when one
// of them ends without Commit. A taken-back step finds the keys it names where the steps
// after it left them, since those were taken back first; a key taken out stays here, so no
// step names a key that is gone.
struct UndoStep {
    enum class Kind { KeyAdded, KeyRemoved, AllKeysRemoved, ValuesChanged };
    UndoStep(Kind stepKind, RegNode* changedNode) : kind(stepKind), node(changedNode) {}

    Kind kind;
    RegNode* node;                                    // the key whose subkeys or values changed
    const RegNode* added = nullptr;                   // KeyAdded: the subkey it made
    std::unique_ptr<RegNode> removed;                 // KeyRemoved: the subkey taken out
    std::size_t position = 0;                         // KeyRemoved: its place among the others
    std::vector<std::unique_ptr<RegNode>> allRemoved;  // AllKeysRemoved
    std::vector<RegValue> values;                     // ValuesChanged: the values before
};

// The steps of the open nested transactions, oldest first; written only while a write runs
// inside one of them with the file locked (`recording`).
struct Journal {
    std::vector<UndoStep> steps;
    bool recording = false;
};

Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

// A step that cannot be recorded throws out of the write, which then gives the transaction
// up (WriteRegistry): its journal goes, and no step is taken back that names a key freed with it.
void Record(UndoStep step)
{
    Journal& journal = TheJournal();
    if (journal.recording)
        journal.steps.push_back(std::move(step));
}

// Takes back the steps from `from` on, newest first.
void TakeBack(std::size_t from)
{
    Journal& journal = TheJournal();
    while (journal.steps.size() > from) {
        UndoStep step = std::move(journal.steps.back());
        journal.steps.pop_back();
        switch (step.kind) {
        case UndoStep::Kind::KeyAdded: {
            std::size_t position = 0;
            step.node->TakeKey(step.added, &position);
            break;
        }
        case UndoStep::Kind::KeyRemoved:
            step.node->PutKey(std::move(step.removed), step.position);
            break;
        case UndoStep::Kind::AllKeysRemoved:
            step.node->PutAllKeys(std::move(step.allRemoved));
            break;
        case UndoStep::Kind::ValuesChanged:
            step.node->values = std::move(step.values);
            break;
        }
    }
}

// The cache of the tree and what the file looked like when it was loaded or saved.
struct Cache {
    std::recursive_mutex mutex;
    std::string path;
    bool loaded = false;
    // The generation written into the file by its last save: a file's inode, size and time
    // can come back alike for other contents, its generation does not.
    std::uint64_t generation = 0;
    // For a file without a generation (written by hand or by an older writer): what the
    // file looked like when it was read; the next write gives it a generation.
    FileLook look;
    RegNode root;
    // An open lookup holds the mutex; its first read checks the file, the others do not.
    int lookupDepth = 0;
    bool lookupChecked = false;
    // An open transaction holds the mutex and the file lock and saves once at its end.
    int transactionDepth = 0;
    bool transactionDirty = false;
    std::unique_ptr<FileLock> transactionLock;
    // A change was refused because the outermost transaction could not lock the file: its
    // Commit must not answer that the file took the changes.
    bool transactionRefused = false;
    // For each nested transaction, innermost last: where its steps begin in the journal. A
    // registration opens a nested transaction for each class and each script; a copy of the
    // whole tree for each of them, to give back, cost every registration more than all else
    // it does, where the steps of a change are a few values or keys.
    struct NestedTransaction {
        bool keepsSteps = false;  // the file is locked, so the tree holds the transaction's changes
        bool dirtyAtStart = false;
        std::size_t firstStep = 0;
    };
    std::vector<NestedTransaction> nested;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// A change inside a transaction threw part way, or taking one back did: the tree holds part
// of it. The transaction goes on as one whose file could not be locked: the tree is read
// again from the file, the journal goes (so no step names a key of the dropped tree), later
// changes are refused, and the outermost's Commit answers that the file took nothing.
void GiveUpTransaction(Cache& cache) noexcept
{
    TheJournal().steps.clear();
    for (Cache::NestedTransaction& nested : cache.nested)
        nested.keepsSteps = false;
    cache.transactionLock.reset();
    cache.transactionDirty = false;
    cache.transactionRefused = true;
    cache.loaded = false;
}

// The generation on the second line of a registry file ("G", tab, 16 hex digits); 0 when
// the file has none.
std::uint64_t ReadGeneration(std::string_view text)
{
    const std::size_t first = text.find('\n');
    if (first == std::string_view::npos || text.substr(first + 1, 2) != "G\t")
        return 0;
    std::uint64_t value = 0;
    for (std::size_t i = first + 3; i < text.size() && text[i] != '\n'; ++i) {
        const int d = HexValue(text[i]);
        if (d < 0)
            return 0;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
}

std::uint64_t NewGeneration()
{
    // Seeded again in a forked child: it must not repeat its parent's numbers, or two
    // writers would stamp different contents with one generation and lose each other's keys.
    static std::mt19937_64 random;
    static pid_t seededFor = 0;
    if (seededFor != ::getpid()) {
        seededFor = ::getpid();
        random.seed(std::random_device{}() ^ (static_cast<std::uint64_t>(seededFor) << 32));
    }
    std::uint64_t value = 0;
    while (value == 0)
        value = random();
    return value;
}

// Brings the cache in line with the file; false when the file exists but cannot be read.
// Only the head of the file is read while its generation is the one the cache holds.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int Descriptor() const { return fd_; }

private:
    int fd_;
};

std::atomic<std::uint64_t> fileReads{0};
std::atomic<std::uint64_t> fileChecks{0};

// The whole of an open file from its start; false when it cannot be read.
bool ReadAll(int fd, std::size_t expected, std::string& text)
{
    text.clear();
    text.reserve(expected);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof(buffer), static_cast<off_t>(text.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// Brings the cache in line with the file; false when the file exists but cannot be read.
// Only the head of the file is read while it is the one the cache holds: the same
// generation, or for a file without one, the same look.
bool Refresh(Cache& cache)
{
    const std::string path = RegistryFilePath();
    if (path != cache.path) {
        cache.path = path;
        cache.loaded = false;
    }
    fileChecks.fetch_add(1, std::memory_order_relaxed);
    const ReadOnlyFile file(path);
    const int fd = file.Descriptor();
    if (fd < 0) {
        if (errno != ENOENT)
            return false;  // there, but not readable
        cache.root = RegNode{};
        cache.generation = 0;
        cache.look = {};
        cache.loaded = true;
        return true;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const FileLook look = LookOf(st);
    char head[64];
    const ssize_t got = ::pread(fd, head, sizeof(head), 0);
    if (got < 0)
        return false;
    const std::uint64_t generation = ReadGeneration(std::string_view(head, static_cast<std::size_t>(got)));
    if (cache.loaded && generation == cache.generation && (generation != 0 || look == cache.look))
        return true;
    std::string text;
    RegNode root;
    fileReads.fetch_add(1, std::memory_order_relaxed);
    if (!ReadAll(fd, static_cast<std::size_t>(st.st_size), text) || !ParseTree(text, root))
        return false;
    cache.root = std::move(root);
    cache.generation = generation;
    cache.look = look;
    cache.loaded = true;
    return true;
}

// Writes all of text to fd; false on an error or a full medium.
bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The new file a save writes beside the registry's: closed and removed on every way out,
// a throw included, unless it took the registry's place.
class NewFile {
public:
    explicit NewFile(const std::string& path)
        : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
    }
    ~NewFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (opened_ && !replaced_)
            std::remove(path_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int Descriptor() const { return fd_; }
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool Replace(const std::string& target)
    {
        replaced_ = std::rename(path_.c_str(), target.c_str()) == 0;
        return replaced_;
    }

private:
    std::string path_;
    int fd_;
    bool opened_ = fd_ >= 0;
    bool replaced_ = false;
};

bool Save(Cache& cache)
{
    static std::atomic<unsigned> counter{0};
    const std::uint64_t generation = NewGeneration();
    NewFile file(cache.path + ".new." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)));
    const int fd = file.Descriptor();
    if (fd < 0)
        return false;
    const bool written = WriteTree(cache.root, generation, [fd](std::string_view piece) { return WriteAll(fd, piece); });
    if (!file.Close() || !written || !file.Replace(cache.path))
        return false;
    cache.generation = generation;
    cache.look = {};
    return true;
}

}  // namespace

bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

RegNode::~RegNode()
{
    // Each freed key hands its subkeys to this list first, so no destructor goes deeper. Where
    // the list cannot grow, the key frees its subkeys itself, a level deeper: a tree is at most
    // as deep as Windows allows.
    std::vector<std::unique_ptr<RegNode>> pending = std::move(keys_);
    while (!pending.empty()) {
        std::unique_ptr<RegNode> key = std::move(pending.back());
        pending.pop_back();
        const std::size_t needed = pending.size() + key->keys_.size();
        if (needed > pending.capacity()) {
            try {
                pending.reserve(std::max(needed, pending.capacity() * 2));
            } catch (const std::bad_alloc&) {
                continue;
            }
        }
        for (auto& sub : key->keys_)
            pending.push_back(std::move(sub));
        key->keys_.clear();
    }
}

RegNode* RegNode::FindKey(std::u16string_view keyName) const
{
    if (index_.empty()) {
        for (const auto& key : keys_)
            if (SameName(key->name, keyName))
                return key.get();
        return nullptr;
    }
    const auto found = index_.find(FoldedName(keyName));
    return found == index_.end() ? nullptr : found->second;
}

RegNode* RegNode::AddKey(std::u16string_view keyName, bool* created)
{
    RegNode* found = FindKey(keyName);
    if (created != nullptr)
        *created = found == nullptr;
    if (found != nullptr)
        return found;
    // All that can fail comes before the key is listed: a failure leaves this key as it was, its
    // subkeys each listed and found by name.
    auto key = std::make_unique<RegNode>();
    key->name = keyName;
    RegNode* added = key.get();
    MakeRoomForKey();
    if (!index_.empty())
        index_.emplace(FoldedName(keyName), added);
    else if (keys_.size() + 1 > kKeysWithoutIndex)
        index_ = IndexOf(keys_, added);
    keys_.push_back(std::move(key));
    UndoStep step(UndoStep::Kind::KeyAdded, this);
    step.added = added;
    Record(std::move(step));
    return added;
}

bool RegNode::RemoveKey(std::u16string_view keyName)
{
    const RegNode* target = FindKey(keyName);
    if (target == nullptr)
        return false;
    UndoStep step(UndoStep::Kind::KeyRemoved, this);
    step.removed = TakeKey(target, &step.position);
    Record(std::move(step));
    return true;
}

void RegNode::RemoveAllKeys()
{
    UndoStep step(UndoStep::Kind::AllKeysRemoved, this);
    step.allRemoved = TakeAllKeys();
    Record(std::move(step));
}

std::unique_ptr<RegNode> RegNode::TakeKey(const RegNode* key, std::size_t* position)
{
    // From the last: a key taken back after it was added is the last one.
    for (std::size_t i = keys_.size(); i-- > 0;) {
        if (keys_[i].get() == key) {
            // The folded name is made before anything changes.
            if (!index_.empty())
                index_.erase(FoldedName(key->name));
            *position = i;
            std::unique_ptr<RegNode> taken = std::move(keys_[i]);
            keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
            return taken;
        }
    }
    return nullptr;
}

void RegNode::PutKey(std::unique_ptr<RegNode> key, std::size_t position)
{
    RegNode* put = key.get();
    MakeRoomForKey();
    if (!index_.empty())
        index_.emplace(FoldedName(put->name), put);
    else if (keys_.size() + 1 > kKeysWithoutIndex)
        index_ = IndexOf(keys_, put);
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(std::min(position, keys_.size())), std::move(key));
}

std::vector<std::unique_ptr<RegNode>> RegNode::TakeAllKeys()
{
    index_.clear();
    return std::move(keys_);
}

void RegNode::PutAllKeys(std::vector<std::unique_ptr<RegNode>> keys)
{
    Index index = keys.size() > kKeysWithoutIndex ? IndexOf(keys, nullptr) : Index{};
    keys_ = std::move(keys);
    index_ = std::move(index);
}

void RegNode::MakeRoomForKey()
{
    if (keys_.size() == keys_.capacity())
        keys_.reserve(keys_.empty() ? 1 : keys_.size() * 2);
}

RegNode::Index RegNode::IndexOf(const std::vector<std::unique_ptr<RegNode>>& keys, RegNode* extra)
{
    Index index;
    index.reserve(keys.size() + 1);
    for (const auto& each : keys)
        index.emplace(FoldedName(each->name), each.get());
    if (extra != nullptr)
        index.emplace(FoldedName(extra->name), extra);
    return index;
}

void BeforeValuesChange(RegNode& node)
{
    if (!TheJournal().recording)
        return;
    UndoStep step(UndoStep::Kind::ValuesChanged, &node);
    step.values = node.values;
    Record(std::move(step));
}

RegNode RegNode::Copy() const
{
    RegNode copy;
    copy.name = name;
    copy.values = values;
    // Each key still to copy, beside the copy that takes its subkeys. The subkeys' names are
    // distinct already, so they are appended without a lookup.
    std::vector<std::pair<const RegNode*, RegNode*>> pending{{this, &copy}};
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        target->keys_.reserve(source->keys_.size());
        for (const auto& key : source->keys_) {
            auto added = std::make_unique<RegNode>();
            added->name = key->name;
            added->values = key->values;
            pending.emplace_back(key.get(), added.get());
            target->keys_.push_back(std::move(added));
        }
        if (!source->index_.empty()) {
            target->index_.reserve(target->keys_.size());
            for (const auto& each : target->keys_)
                target->index_.emplace(FoldedName(each->name), each.get());
        }
    }
    return copy;
}

RegValue* RegNode::FindValue(std::u16string_view valueName)
{
    for (RegValue& value : values)
        if (SameName(value.name, valueName))
            return &value;
    return nullptr;
}

RegNode* FindPath(RegNode& root, const KeyPath& path)
{
    RegNode* node = &root;
    for (const std::u16string& name : path) {
        node = node->FindKey(name);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

std::string RegistryFilePath()
{
    const char* configured = std::getenv("K7140_REGISTRY");
    if (configured != nullptr && *configured != '\0')
        return configured;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/share/k7140-dtm/registry";
}

std::string SerializeTree(const RegNode& root, std::uint64_t generation)
{
    std::string text;
    WriteTree(root, generation, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

bool ParseTree(std::string_view text, RegNode& root)
{
    root = RegNode{};
    const std::size_t headerEnd = text.find('\n');
    if (text.substr(0, headerEnd) != kHeader)
        return text.empty();  // an empty file is an empty registry
    RegNode* current = nullptr;
    std::u16string name;
    std::vector<std::string_view> previousParts;  // the path of the last key line
    std::vector<RegNode*> previousNodes;          // its keys, level by level
    std::size_t i = 0;
    for (std::size_t start = headerEnd; start != std::string_view::npos && start < text.size();) {
        ++i;
        const std::size_t end = text.find('\n', start + 1);
        const std::string_view line = text.substr(start + 1, end == std::string_view::npos ? std::string_view::npos
                                                                                           : end - start - 1);
        start = end;
        if (line.empty())
            continue;
        const std::vector<std::string_view> fields = SplitFields(line, '\t');
        if (fields[0] == "G" && fields.size() == 2 && i == 1)
            continue;  // the generation, see Refresh
        if (fields[0] == "K" && fields.size() == 2) {
            // The root key, then at most 512 levels below it.
            std::vector<std::string_view> parts = SplitFields(fields[1], '\\');
            if (parts.size() > kMaxKeyDepth + 1)
                return false;
            // Lines come in tree order: the keys this line shares with the one before are
            // taken from it rather than looked up again.
            std::size_t shared = 0;
            while (shared < parts.size() && shared < previousParts.size() && parts[shared] == previousParts[shared])
                ++shared;
            previousNodes.resize(shared);
            current = shared == 0 ? &root : previousNodes.back();
            for (std::size_t k = shared; k < parts.size(); ++k) {
                if (parts[k].empty() || !Unescape(parts[k], name) || !IsKeyName(name))
                    return false;
                current = current->AddKey(name, nullptr);
                previousNodes.push_back(current);
            }
            previousParts = std::move(parts);
        } else if (fields[0] == "V" && fields.size() == 4 && current != nullptr) {
            RegValue value;
            if (!Unescape(fields[1], value.name) || value.name.size() > kMaxValueNameLength)
                return false;
            value.type = static_cast<DWORD>(std::strtoul(std::string(fields[2]).c_str(), nullptr, 10));
            if (fields[3].size() % 2 != 0)
                return false;
            value.data.reserve(fields[3].size() / 2);
            for (std::size_t k = 0; k < fields[3].size(); k += 2) {
                const int high = HexValue(fields[3][k]);
                const int low = HexValue(fields[3][k + 1]);
                if (high < 0 || low < 0)
                    return false;
                value.data.push_back(static_cast<BYTE>(high * 16 + low));
            }
            current->values.push_back(std::move(value));
        } else {
            return false;
        }
    }
    return true;
}

std::uint64_t FileReadCount()
{
    return fileReads.load(std::memory_order_relaxed);
}

std::uint64_t FileCheckCount()
{
    return fileChecks.load(std::memory_order_relaxed);
}

LONG ReadRegistry(const std::function<LONG(RegNode& root)>& operation)
{
    Cache& cache = TheCache();
    std::lock_guard<std::recursive_mutex> guard(cache.mutex);
    // Inside a transaction the tree holds changes the file does not have yet; the lock
    // keeps every other writer out, so the tree is the registry. Inside a lookup the file
    // was checked by its first read.
    const bool inTransaction = cache.transactionDepth > 0 && cache.transactionLock;
    const bool checked = cache.lookupDepth > 0 && cache.lookupChecked && cache.loaded;
    if (!inTransaction && !checked) {
        if (!Refresh(cache))
            return ERROR_CANTREAD;
        cache.lookupChecked = cache.lookupDepth > 0;
    }
    return operation(cache.root);
}

LONG WriteRegistry(const std::function<LONG(RegNode& root, bool& changed)>& operation)
{
    Cache& cache = TheCache();
    std::lock_guard<std::recursive_mutex> guard(cache.mutex);
    if (cache.transactionDepth > 0) {
        if (!cache.transactionLock) {
            // The file is not locked, so no change can reach it; one that changes nothing (a
            // key that is gone already) is no failure.
            RegNode tree;
            bool changed = false;
            LONG result = ERROR_CANTWRITE;
            if (Refresh(cache)) {
                tree = cache.root.Copy();
                result = operation(tree, changed);
            }
            if (result == ERROR_CANTWRITE || (result == ERROR_SUCCESS && changed)) {
                cache.transactionRefused = true;
                return ERROR_CANTWRITE;
            }
            return result;
        }
        // Recording ends with the operation, also when it throws.
        struct Recording {
            explicit Recording(bool on) { TheJournal().recording = on; }
            ~Recording() { TheJournal().recording = false; }
            Recording(const Recording&) = delete;
            Recording& operator=(const Recording&) = delete;
        } recording(!cache.nested.empty() && cache.nested.back().keepsSteps);
        bool changed = false;
        LONG result = ERROR_SUCCESS;
        try {
            result = operation(cache.root, changed);
        } catch (...) {
            GiveUpTransaction(cache);
            throw;
        }
        cache.transactionDirty = cache.transactionDirty || (result == ERROR_SUCCESS && changed);
        return result;
    }
    const std::string path = RegistryFilePath();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    FileLock lock(path);
    if (!lock.Held())
        return ERROR_CANTWRITE;
    if (!Refresh(cache))
        return ERROR_CANTREAD;
    bool changed = false;
    try {
        const LONG result = operation(cache.root, changed);
        if (result == ERROR_SUCCESS && changed && !Save(cache)) {
            cache.loaded = false;  // the tree holds a change the file does not: read it again
            return ERROR_CANTWRITE;
        }
        return result;
    } catch (...) {
        // The tree may hold part of the change, and the file none of it.
        cache.loaded = false;
        throw;
    }
}

}  // namespace registry_detail

RegistryLookup::RegistryLookup()
{
    registry_detail::Cache& cache = registry_detail::TheCache();
    cache.mutex.lock();
    if (cache.lookupDepth++ == 0)
        cache.lookupChecked = false;
}

RegistryLookup::~RegistryLookup()
{
    registry_detail::Cache& cache = registry_detail::TheCache();
    --cache.lookupDepth;
    cache.mutex.unlock();
}

RegistryTransaction::RegistryTransaction()
{
    using namespace registry_detail;
    Cache& cache = TheCache();
    // Held until the destructor; a throw before the transaction has begun gives it back, with
    // nothing changed.
    std::unique_lock<std::recursive_mutex> held(cache.mutex);
    if (cache.transactionDepth > 0) {
        cache.nested.push_back({cache.transactionLock != nullptr, cache.transactionDirty, TheJournal().steps.size()});
        ++cache.transactionDepth;
        held.release();
        return;
    }
    const std::string path = RegistryFilePath();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    auto lock = std::make_unique<FileLock>(path);
    if (lock->Held() && Refresh(cache))
        cache.transactionLock = std::move(lock);
    cache.transactionDirty = false;
    cache.transactionRefused = false;
    cache.transactionDepth = 1;
    held.release();
}

namespace registry_detail {
namespace {

// Writes the changes an outermost transaction holds; false when the file did not take them
// (the tree is then read again from the file).
bool SaveTransaction(Cache& cache)
{
    if (!cache.transactionDirty || !cache.transactionLock)
        return true;
    // A save that throws leaves the transaction's changes unsaved: its end drops them.
    const bool saved = Save(cache);
    cache.transactionDirty = false;
    if (saved)
        return true;
    cache.loaded = false;
    return false;
}

}  // namespace
}  // namespace registry_detail

LONG RegistryTransaction::Commit()
{
    using namespace registry_detail;
    Cache& cache = TheCache();
    committed_ = true;
    if (cache.transactionDepth > 1)
        return ERROR_SUCCESS;
    return SaveTransaction(cache) && !cache.transactionRefused ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

RegistryTransaction::~RegistryTransaction()
{
    using namespace registry_detail;
    Cache& cache = TheCache();
    if (--cache.transactionDepth > 0) {
        const Cache::NestedTransaction ended = cache.nested.back();
        cache.nested.pop_back();
        if (!committed_ && ended.keepsSteps) {
            try {
                TakeBack(ended.firstStep);
                cache.transactionDirty = ended.dirtyAtStart;
            } catch (...) {
                GiveUpTransaction(cache);
            }
        } else if (cache.nested.empty()) {
            // Only the outermost transaction is left, and it gives back by reading the file.
            TheJournal().steps.clear();
        }
    } else {
        // What was never written is dropped: the tree is read again from the file.
        if (cache.transactionDirty) {
            cache.transactionDirty = false;
            cache.loaded = false;
        }
        cache.transactionLock.reset();
        TheJournal().steps.clear();
    }
    cache.mutex.unlock();
}
