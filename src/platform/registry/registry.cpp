/*
 * Emulates the Win32 registry calls over an in-memory tree of RegNode keys, reached only through
 * ReadRegistry and WriteRegistry callbacks. A handle is either one of the three predefined roots
 * or a heap OpenKey that records a path and the rights asked for; it is listed in a mutex-guarded
 * set so that unknown or closed handles are refused. Each call turns its handle into a path,
 * checks the rights it needs and appends the subkey text, then does its whole lookup or change
 * inside one callback, setting changed when the tree was altered. HKEY_CLASSES_ROOT maps to
 * HKEY_LOCAL_MACHINE\SOFTWARE\Classes, and the paths of predefined keys count as existing even
 * when no node is stored for them.
 */
#include "platform/registry/registry.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"
#include "platform/system/function_boundary.h"

using registry_detail::KeyPath;
using registry_detail::ReadRegistry;
using registry_detail::RegNode;
using registry_detail::RegValue;
using registry_detail::WriteRegistry;

namespace {

// An open key: where it is and what its handle may do.
struct OpenKey {
    // Components from the root name down, e.g. {HKEY_LOCAL_MACHINE, SOFTWARE, Classes, X} for
    // HKEY_CLASSES_ROOT\X.
    KeyPath path;
    // The rights given when the handle was opened; OpenPath compares them bitwise with what each
    // call needs.
    REGSAM access = 0;
};

// A handle is valid only while its OpenKey pointer is in keys, so Resolve and RegCloseKey test
// membership under the mutex before touching it.
struct HandleTable {
    std::mutex mutex;
    std::unordered_set<OpenKey*> keys;
};

HandleTable& Handles()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static HandleTable table;
    return table;
}

// The root component of every stored path; HKEY_CLASSES_ROOT paths also start here, so keys
// written through either root are the same nodes.
const std::u16string kMachine = u"HKEY_LOCAL_MACHINE";
const std::u16string kUser = u"HKEY_CURRENT_USER";

// The path and rights behind a handle; false for a handle that is not open.
bool Resolve(HKEY key, KeyPath& path, REGSAM& access)
{
    // Predefined roots get full rights, below, and are never looked up in the table.
    if (key == HKEY_LOCAL_MACHINE) {
        path = {kMachine};
    } else if (key == HKEY_CURRENT_USER) {
        path = {kUser};
    } else if (key == HKEY_CLASSES_ROOT) {
        path = {kMachine, u"SOFTWARE", u"Classes"};
    } else {
        HandleTable& table = Handles();
        std::lock_guard<std::mutex> guard(table.mutex);
        // The cast pointer is dereferenced only after the membership check, and the path is copied
        // under the lock so a concurrent RegCloseKey cannot free it mid-copy.
        auto* open = reinterpret_cast<OpenKey*>(key);
        if (key == nullptr || table.keys.count(open) == 0)
            return false;
        path = open->path;
        access = open->access;
        return true;
    }
    access = KEY_ALL_ACCESS;
    return true;
}

// The path behind a handle that holds every right of needed.
LONG OpenPath(HKEY key, REGSAM needed, KeyPath& path)
{
    REGSAM access = 0;
    if (!Resolve(key, path, access))
        return ERROR_INVALID_HANDLE;
    // A needed of 0 only checks that the handle is open; e.g. a handle opened with KEY_READ asking
    // for KEY_SET_VALUE gets ERROR_ACCESS_DENIED.
    return (access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

bool IsPredefined(HKEY key)
{
    // These handles are not in the table; RegCloseKey accepts them without lookup.
    return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT;
}

// The root keys and HKEY_CLASSES_ROOT's place under the machine key always exist.
bool IsPredefinedPath(const KeyPath& path)
{
    // Any single-component path is a root name, e.g. {HKEY_CURRENT_USER}.
    if (path.size() == 1)
        return true;
    // Accepts {HKLM, SOFTWARE} and {HKLM, SOFTWARE, Classes}, names compared with SameName; {HKLM,
    // SOFTWARE, Foo} fails on the third component.
    return path.size() <= 3 && registry_detail::SameName(path[0], kMachine) &&
           registry_detail::SameName(path[1], u"SOFTWARE") && (path.size() == 2 || registry_detail::SameName(path[2], u"Classes"));
}

// Appends the components of a subkey text; false for an empty component ("a\\\\b").
bool AppendSubKey(KeyPath& path, LPCWSTR subKey)
{
    // A null subkey means the handle's own key.
    if (subKey == nullptr)
        return true;
    std::u16string_view text(subKey);
    // Trailing backslashes are dropped, so "a\\b\\" gives {a, b} and a text of only backslashes
    // means the key itself.
    while (!text.empty() && text.back() == u'\\')
        text.remove_suffix(1);
    if (text.empty())
        return true;
    // A leading or doubled backslash yields an empty part and fails, e.g. "\\a" or "a\\\\b".
    for (;;) {
        const std::size_t at = text.find(u'\\');
        const std::u16string_view part = text.substr(0, at);
        if (part.empty())
            return false;
        path.emplace_back(part);
        if (at == std::u16string_view::npos)
            return true;
        text.remove_prefix(at + 1);
    }
}

// Whether a key of this path may exist: no name longer than Windows allows, and no more
// levels below the root key.
bool WithinLimits(const KeyPath& path)
{
    // One more than the depth limit because path[0] is the root name, not a level.
    if (path.size() > registry_detail::kMaxKeyDepth + 1)
        return false;
    for (const std::u16string& name : path)
        if (name.size() > registry_detail::kMaxKeyNameLength)
            return false;
    return true;
}

// The stored key of a path; predefined keys are made on demand by writers only.
RegNode* FindKey(RegNode& root, const KeyPath& path)
{
    return registry_detail::FindPath(root, path);
}

RegNode* MakeKey(RegNode& root, const KeyPath& path, bool& created, bool& changed)
{
    // created is overwritten at each step, so it ends true only when the last component was added;
    // changed is only ever OR-ed, keeping whatever the caller already set. E.g. {HKLM, A, B} with
    // A stored and B absent gives created true.
    RegNode* node = &root;
    created = false;
    for (const std::u16string& name : path) {
        bool added = false;
        node = node->AddKey(name, &added);
        created = added;
        changed = changed || added;
    }
    return node;
}

HKEY NewHandle(KeyPath path, REGSAM access)
{
    // The unique_ptr frees the OpenKey if insert throws; after insertion ownership passes to the
    // handle and RegCloseKey deletes it.
    auto open = std::make_unique<OpenKey>(OpenKey{std::move(path), access});
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.keys.insert(open.get());
    return reinterpret_cast<HKEY>(open.release());
}

// A handle made before the key it opens, so that a key once made is always handed out: it is
// closed again unless Release hands it over.
class PendingHandle {
public:
    // Allocated before the write, so a failure here happens before any key is made; if the write
    // fails the destructor closes it again.
    PendingHandle(KeyPath path, REGSAM access) : key_(NewHandle(std::move(path), access)) {}
    ~PendingHandle()
    {
        if (key_ != nullptr)
            RegCloseKey(key_);
    }
    PendingHandle(const PendingHandle&) = delete;
    PendingHandle& operator=(const PendingHandle&) = delete;
    // The path the handle holds, for the write that makes its key.
    const KeyPath& Path() const { return reinterpret_cast<const OpenKey*>(key_)->path; }
    // After this the destructor does nothing and the caller owns the handle.
    HKEY Release()
    {
        HKEY key = key_;
        key_ = nullptr;
        return key;
    }

private:
    HKEY key_;
};

std::u16string_view ValueName(LPCWSTR name)
{
    // A null name maps to the empty name, the key's default value.
    return name == nullptr ? std::u16string_view() : std::u16string_view(name);
}

// A key of a handle that another handle deleted answers ERROR_KEY_DELETED.
LONG MissingKey(const KeyPath& path)
{
    // Predefined keys always exist, so their absence reads as not found; any other key behind an
    // open handle must have been deleted.
    return IsPredefinedPath(path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, HKEY* result)
{
    return StatusBoundary([&]() -> LONG {
        if (result == nullptr)
            return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        KeyPath path;
        // No right is needed to open; the new handle gets desired unchecked against the parent
        // handle's rights.
        if (const LONG opened = OpenPath(key, 0, path); opened != ERROR_SUCCESS)
            return opened;
        // base is the handle's own depth: if no component was appended and the key is missing, the
        // handle's key was deleted; a missing appended key is plain not found.
        const std::size_t base = path.size();
        if (!AppendSubKey(path, subKey))
            return ERROR_FILE_NOT_FOUND;
        const LONG found = ReadRegistry([&](RegNode& root) -> LONG {
            if (IsPredefinedPath(path) || FindKey(root, path) != nullptr)
                return ERROR_SUCCESS;
            return path.size() == base ? MissingKey(path) : ERROR_FILE_NOT_FOUND;
        });
        if (found != ERROR_SUCCESS)
            return found;
        *result = NewHandle(std::move(path), desired);
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM desired, void*, HKEY* result,
                    DWORD* disposition)
{
    return StatusBoundary([&]() -> LONG {
        if (result == nullptr)
            return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        KeyPath path;
        if (const LONG opened = OpenPath(key, KEY_CREATE_SUB_KEY, path); opened != ERROR_SUCCESS)
            return opened;
        // Kept as a copy because path is moved into the pending handle below.
        const KeyPath parent = path;
        // Malformed, too deep or too long paths fail before anything is written.
        if (!AppendSubKey(path, subKey) || !WithinLimits(path))
            return ERROR_INVALID_PARAMETER;
        PendingHandle handle(std::move(path), desired);
        bool created = false;
        const LONG made = WriteRegistry([&](RegNode& root, bool& changed) -> LONG {
            // The parent is rechecked inside the write: if another handle deleted it, nothing is
            // made.
            if (!IsPredefinedPath(parent) && FindKey(root, parent) == nullptr)
                return ERROR_KEY_DELETED;
            // handle.Path() is used since path itself was moved.
            MakeKey(root, handle.Path(), created, changed);
            return ERROR_SUCCESS;
        });
        // On failure the pending handle's destructor closes it.
        if (made != ERROR_SUCCESS)
            return made;
        if (disposition != nullptr)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = handle.Release();
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key)
{
    // Closing a predefined root is a no-op success.
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    HandleTable& table = Handles();
    auto* open = reinterpret_cast<OpenKey*>(key);
    {
        std::lock_guard<std::mutex> guard(table.mutex);
        // Erased under the lock, deleted outside it: once out of the set no other call can reach
        // the OpenKey.
        if (key == nullptr || table.keys.erase(open) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete open;
    return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, LPCWSTR subKey)
{
    return StatusBoundary([&]() -> LONG {
        // A null subkey is refused, but an empty or all-backslash text leaves path unchanged and
        // deletes the handle's own key.
        if (subKey == nullptr)
            return ERROR_INVALID_PARAMETER;
        KeyPath path;
        if (const LONG opened = OpenPath(key, 0, path); opened != ERROR_SUCCESS)
            return opened;
        if (!AppendSubKey(path, subKey))
            return ERROR_FILE_NOT_FOUND;
        // Roots and the SOFTWARE and Classes keys are never deleted; e.g. HKEY_CLASSES_ROOT with
        // "" resolves to {HKLM, SOFTWARE, Classes} and is denied.
        if (IsPredefinedPath(path))
            return ERROR_ACCESS_DENIED;
        return WriteRegistry([&](RegNode& root, bool& changed) -> LONG {
            // path has at least two components here, since every one-component path is predefined
            // and was refused above.
            KeyPath parentPath(path.begin(), path.end() - 1);
            RegNode* parent = FindKey(root, parentPath);
            RegNode* target = parent == nullptr ? nullptr : parent->FindKey(path.back());
            if (target == nullptr)
                return ERROR_FILE_NOT_FOUND;
            // Only a key without subkeys is removed; its values go with it.
            if (!target->Keys().empty())
                return ERROR_ACCESS_DENIED;
            parent->RemoveKey(path.back());
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteTree(HKEY key, LPCWSTR subKey)
{
    return StatusBoundary([&]() -> LONG {
        KeyPath path;
        if (const LONG opened = OpenPath(key, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, path);
            opened != ERROR_SUCCESS)
            return opened;
        const std::size_t base = path.size();
        if (!AppendSubKey(path, subKey))
            return ERROR_FILE_NOT_FOUND;
        return WriteRegistry([&](RegNode& root, bool& changed) -> LONG {
            RegNode* target = FindKey(root, path);
            // A missing predefined key has nothing to delete; a missing handle key was deleted; a
            // missing subkey is not found.
            if (target == nullptr)
                return IsPredefinedPath(path) ? ERROR_SUCCESS : path.size() == base ? MissingKey(path) : ERROR_FILE_NOT_FOUND;
            // The handle's own key and predefined keys stay, emptied; only an appended
            // non-predefined key is removed whole.
            if (path.size() == base || IsPredefinedPath(path)) {
                // The key itself stays; its subkeys and values go.
                changed = !target->Keys().empty() || !target->values.empty();
                target->RemoveAllKeys();
                // BeforeValuesChange runs before values are mutated, as at every values change in
                // this file.
                registry_detail::BeforeValuesChange(*target);
                target->values.clear();
                return ERROR_SUCCESS;
            }
            KeyPath parentPath(path.begin(), path.end() - 1);
            // The parent is known to exist because target was found beneath it.
            FindKey(root, parentPath)->RemoveKey(path.back());
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, DWORD* cchName, DWORD*, LPWSTR, DWORD*, FILETIME* lastWriteTime)
{
    return StatusBoundary([&]() -> LONG {
        if (name == nullptr || cchName == nullptr)
            return ERROR_INVALID_PARAMETER;
        KeyPath path;
        if (const LONG opened = OpenPath(key, KEY_ENUMERATE_SUB_KEYS, path); opened != ERROR_SUCCESS)
            return opened;
        return ReadRegistry([&](RegNode& root) -> LONG {
            RegNode* node = FindKey(root, path);
            if (node == nullptr)
                return IsPredefinedPath(path) ? ERROR_NO_MORE_ITEMS : MissingKey(path);
            if (index >= node->Keys().size())
                return ERROR_NO_MORE_ITEMS;
            const std::u16string& found = node->Keys()[index]->name;
            // On input *cchName counts characters including the terminator; on success it is set
            // without it. "Foo" needs at least 4 and returns 3; on ERROR_MORE_DATA it is left
            // unchanged.
            if (found.size() + 1 > *cchName)
                return ERROR_MORE_DATA;
            std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(char16_t));
            *cchName = static_cast<DWORD>(found.size());
            if (lastWriteTime != nullptr)
                *lastWriteTime = FILETIME{};
            return ERROR_SUCCESS;
        });
    });
}

LONG RegQueryInfoKey(HKEY key, LPWSTR, DWORD*, DWORD*, DWORD* subKeys, DWORD*, DWORD*, DWORD* values, DWORD*, DWORD*,
                     DWORD*, FILETIME*)
{
    return StatusBoundary([&]() -> LONG {
        KeyPath path;
        if (const LONG opened = OpenPath(key, KEY_QUERY_VALUE, path); opened != ERROR_SUCCESS)
            return opened;
        return ReadRegistry([&](RegNode& root) -> LONG {
            RegNode* node = FindKey(root, path);
            // A predefined key with no node reports zero subkeys and values; the other out
            // parameters are not written.
            if (node == nullptr && !IsPredefinedPath(path))
                return MissingKey(path);
            if (subKeys != nullptr)
                *subKeys = node == nullptr ? 0 : static_cast<DWORD>(node->Keys().size());
            if (values != nullptr)
                *values = node == nullptr ? 0 : static_cast<DWORD>(node->values.size());
            return ERROR_SUCCESS;
        });
    });
}

LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* cbData)
{
    return StatusBoundary([&]() -> LONG {
        if (data != nullptr && cbData == nullptr)
            return ERROR_INVALID_PARAMETER;
        KeyPath path;
        if (const LONG opened = OpenPath(key, KEY_QUERY_VALUE, path); opened != ERROR_SUCCESS)
            return opened;
        return ReadRegistry([&](RegNode& root) -> LONG {
            RegNode* node = FindKey(root, path);
            if (node == nullptr)
                return IsPredefinedPath(path) ? ERROR_FILE_NOT_FOUND : MissingKey(path);
            // A null name looks up the default value.
            const RegValue* value = node->FindValue(ValueName(valueName));
            if (value == nullptr)
                return ERROR_FILE_NOT_FOUND;
            if (type != nullptr)
                *type = value->type;
            const auto size = static_cast<DWORD>(value->data.size());
            // With no size pointer only the type is reported.
            if (cbData == nullptr)
                return ERROR_SUCCESS;
            // A null data with cbData is a size query; a too-small buffer gets the needed size,
            // e.g. an 8-byte value with *cbData 4 sets 8 and returns ERROR_MORE_DATA.
            if (data != nullptr && *cbData < size) {
                *cbData = size;
                return ERROR_MORE_DATA;
            }
            if (data != nullptr && size > 0)
                std::memcpy(data, value->data.data(), size);
            *cbData = size;
            return ERROR_SUCCESS;
        });
    });
}

// Opens subKey and reads the whole value into a vector in one step; no rights are checked on the
// handle.
LONG RegReadValueBytes(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD* type, std::vector<BYTE>* data)
{
    return StatusBoundary([&]() -> LONG {
        if (type == nullptr || data == nullptr)
            return ERROR_INVALID_PARAMETER;
        KeyPath path;
        if (const LONG opened = OpenPath(key, 0, path); opened != ERROR_SUCCESS)
            return opened;
        const std::size_t base = path.size();
        if (!AppendSubKey(path, subKey))
            return ERROR_FILE_NOT_FOUND;
        // The key, the value and its bytes in one read of the registry, as opening the key and
        // querying the value would find them.
        return ReadRegistry([&](RegNode& root) -> LONG {
            RegNode* node = FindKey(root, path);
            if (node == nullptr) {
                if (!IsPredefinedPath(path))
                    return path.size() == base ? MissingKey(path) : ERROR_FILE_NOT_FOUND;
                return ERROR_FILE_NOT_FOUND;
            }
            const RegValue* value = node->FindValue(ValueName(valueName));
            if (value == nullptr)
                return ERROR_FILE_NOT_FOUND;
            *type = value->type;
            *data = value->data;
            return ERROR_SUCCESS;
        });
    });
}

namespace {

// The checks of a value RegSetValueEx makes before it writes anything.
LONG CheckValue(LPCWSTR valueName, DWORD type, const BYTE* data, DWORD cbData)
{
    // data may be null only for an empty value.
    if (data == nullptr && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    // A REG_DWORD must be exactly 4 bytes, and string types an even count of bytes for UTF-16
    // units; no terminator is required.
    if (type == REG_DWORD && cbData != sizeof(DWORD))
        return ERROR_INVALID_PARAMETER;
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && cbData % sizeof(char16_t) != 0)
        return ERROR_INVALID_PARAMETER;
    if (ValueName(valueName).size() > registry_detail::kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// Sets a value of a key in the tree, inside a write.
void SetValueOf(RegNode& node, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD cbData, bool& changed)
{
    // When data is null cbData is 0 here, giving an empty vector.
    std::vector<BYTE> bytes(data, data + cbData);
    RegValue* value = node.FindValue(ValueName(valueName));
    // Rewriting an identical type and bytes neither calls the hook nor sets changed.
    if (value == nullptr || value->type != type || value->data != bytes)
        registry_detail::BeforeValuesChange(node);
    if (value == nullptr) {
        node.values.push_back(RegValue{std::u16string(ValueName(valueName)), type, std::move(bytes)});
        changed = true;
    } else if (value->type != type || value->data != bytes) {
        value->type = type;
        value->data = std::move(bytes);
        changed = true;
    }
}

}  // namespace

LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData)
{
    return StatusBoundary([&]() -> LONG {
        // The value is checked before the handle, so a bad value is reported even for an invalid
        // handle.
        if (const LONG checked = CheckValue(valueName, type, data, cbData); checked != ERROR_SUCCESS)
            return checked;
        KeyPath path;
        if (const LONG opened = OpenPath(key, KEY_SET_VALUE, path); opened != ERROR_SUCCESS)
            return opened;
        return WriteRegistry([&](RegNode& root, bool& changed) -> LONG {
            RegNode* node = FindKey(root, path);
            if (node == nullptr) {
                // A missing predefined key is made on demand, e.g. the first value under
                // HKEY_CLASSES_ROOT creates the HKLM\SOFTWARE\Classes nodes.
                if (!IsPredefinedPath(path))
                    return MissingKey(path);
                bool created = false;
                node = MakeKey(root, path, created, changed);
            }
            SetValueOf(*node, valueName, type, data, cbData, changed);
            return ERROR_SUCCESS;
        });
    });
}

LONG RegSetKeyValue(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const void* data, DWORD cbData)
{
    return StatusBoundary([&]() -> LONG {
        const auto* bytes = static_cast<const BYTE*>(data);
        if (const LONG checked = CheckValue(valueName, type, bytes, cbData); checked != ERROR_SUCCESS)
            return checked;
        KeyPath path;
        // The handle needs KEY_CREATE_SUB_KEY, not KEY_SET_VALUE, because the key may be created.
        if (const LONG opened = OpenPath(key, KEY_CREATE_SUB_KEY, path); opened != ERROR_SUCCESS)
            return opened;
        const KeyPath parent = path;
        if (!AppendSubKey(path, subKey) || !WithinLimits(path))
            return ERROR_INVALID_PARAMETER;
        // The key and its value in one write: a failure part way leaves neither.
        return WriteRegistry([&](RegNode& root, bool& changed) -> LONG {
            // As in RegCreateKeyEx, a parent deleted by another handle fails the write before
            // anything is made.
            if (!IsPredefinedPath(parent) && FindKey(root, parent) == nullptr)
                return ERROR_KEY_DELETED;
            bool created = false;
            RegNode* node = MakeKey(root, path, created, changed);
            SetValueOf(*node, valueName, type, bytes, cbData, changed);
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteValue(HKEY key, LPCWSTR valueName)
{
    return StatusBoundary([&]() -> LONG {
        KeyPath path;
        if (const LONG opened = OpenPath(key, KEY_SET_VALUE, path); opened != ERROR_SUCCESS)
            return opened;
        return WriteRegistry([&](RegNode& root, bool& changed) -> LONG {
            RegNode* node = FindKey(root, path);
            if (node == nullptr)
                return IsPredefinedPath(path) ? ERROR_FILE_NOT_FOUND : MissingKey(path);
            // Names compare with SameName; only the first matching value is erased.
            for (auto it = node->values.begin(); it != node->values.end(); ++it) {
                if (registry_detail::SameName(it->name, ValueName(valueName))) {
                    registry_detail::BeforeValuesChange(*node);
                    node->values.erase(it);
                    changed = true;
                    return ERROR_SUCCESS;
                }
            }
            return ERROR_FILE_NOT_FOUND;
        });
    });
}
