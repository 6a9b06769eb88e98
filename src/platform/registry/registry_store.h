// The registry's tree and its file: loaded when the file changed since it was last seen,
// and written to a new file that replaces the old one under a lock all processes share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/wintypes.h"

namespace registry_detail {

struct RegValue {
    std::u16string name;  // empty for the default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Windows' limits: a key name of 255 characters, a value name of 16,383, and a key 512
// levels below its root key. Nothing beyond them is created, and a file that holds more
// is damaged.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;
inline constexpr std::size_t kMaxKeyDepth = 512;

struct RegNode {
    std::u16string name;
    std::vector<RegValue> values;

    RegNode() = default;
    RegNode(RegNode&&) = default;
    RegNode& operator=(RegNode&&) = default;
    // Frees the subtree without recursion: its depth is the file's to decide.
    ~RegNode();

    // The subkeys in creation order.
    const std::vector<std::unique_ptr<RegNode>>& Keys() const { return keys_; }
    RegNode* FindKey(std::u16string_view keyName) const;
    // Finds or appends a subkey; created tells which.
    RegNode* AddKey(std::u16string_view keyName, bool* created);
    bool RemoveKey(std::u16string_view keyName);
    void RemoveAllKeys();
    RegValue* FindValue(std::u16string_view valueName);
    // A copy of the subtree, made without recursion.
    RegNode Copy() const;

    // For taking back what a nested transaction changed (registry_store.cpp): a subkey taken
    // out with its place among the others, and put back there.
    std::unique_ptr<RegNode> TakeKey(const RegNode* key, std::size_t* position);
    void PutKey(std::unique_ptr<RegNode> key, std::size_t position);
    std::vector<std::unique_ptr<RegNode>> TakeAllKeys();
    void PutAllKeys(std::vector<std::unique_ptr<RegNode>> keys);

private:
    // A few subkeys are found by walking them; beyond that, through the index.
    static constexpr std::size_t kKeysWithoutIndex = 8;

    using Index = std::unordered_map<std::u16string, RegNode*>;

    std::vector<std::unique_ptr<RegNode>> keys_;
    // The subkeys by their case-folded names, so that a lookup in a key with many does not
    // walk them all; empty while the key has few.
    Index index_;

    // Room for one more subkey, so that listing it cannot fail.
    void MakeRoomForKey();
    // An index of keys, and of extra when it is given, built aside.
    static Index IndexOf(const std::vector<std::unique_ptr<RegNode>>& keys, RegNode* extra);
};

// Called by a write before it changes a key's values, so that a nested transaction can take
// the change back.
void BeforeValuesChange(RegNode& node);

// Case-insensitive comparison of key and value names (ASCII and Latin-1 letters).
bool SameName(std::u16string_view a, std::u16string_view b);

using KeyPath = std::vector<std::u16string>;

// Follows a path from the root; null when a key on the way does not exist.
RegNode* FindPath(RegNode& root, const KeyPath& path);

// The file the registry lives in: K7140_REGISTRY, else ~/.local/share/k7140-dtm/registry.
std::string RegistryFilePath();

// Runs an operation on the registry's tree, reloaded first when the file changed. A writer
// holds the file lock from the reload to the save; the tree is saved when the operation
// succeeds and says it changed something. A file that cannot be written gives
// ERROR_CANTWRITE; one that cannot be read, ERROR_CANTREAD.
LONG ReadRegistry(const std::function<LONG(RegNode& root)>& operation);
LONG WriteRegistry(const std::function<LONG(RegNode& root, bool& changed)>& operation);

// The text form of a tree (used for the file; exposed for tests). Both take time in
// proportion to the text: a key that has subkeys and no values has no line of its own,
// since its first subkey's line makes it, so a deep chain of keys is one line.
std::string SerializeTree(const RegNode& root, std::uint64_t generation = 0);
// False for a text that is not a registry file or breaks Windows' limits (a damaged file).
bool ParseTree(std::string_view text, RegNode& root);
// How many times this process has read a registry file whole, and how many times it has
// looked at the file to learn whether it changed (exposed for tests and benchmarks).
std::uint64_t FileReadCount();
std::uint64_t FileCheckCount();

}  // namespace registry_detail

// Makes the registry reads of one thread's scope one look at the file: the first read checks
// whether the file changed, and the others of the scope read the tree that check left. A
// lookup of several keys (a ProgID, its CurVer, the class it names) so sees one state of the
// registry. Other threads of the process wait for the scope's end.
class RegistryLookup {
public:
    RegistryLookup();
    ~RegistryLookup();
    RegistryLookup(const RegistryLookup&) = delete;
    RegistryLookup& operator=(const RegistryLookup&) = delete;
};

// Makes the registry changes of one thread's scope one change of the file, as a registry
// transaction does: the file is locked from the start of the outermost transaction, and its
// changes reach the file only through Commit. Other threads of the process wait for it.
//
// A transaction that ends without Commit takes its changes back, a nested one as well as
// the outermost. Commit of a nested transaction hands its changes to the one around it
// (ERROR_SUCCESS); Commit of the outermost writes them and says whether the file took them.
class RegistryTransaction {
public:
    RegistryTransaction();
    ~RegistryTransaction();
    LONG Commit();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

private:
    bool committed_ = false;
};
