/*
 * Runs registration scripts: text naming root keys, nested key blocks, default values and named
 * values, where %name% is replaced from the object's replacement list. Run tokenizes and parses
 * the whole script into a ScriptRoot and ScriptKey tree before touching the registry, so a syntax
 * error changes nothing. RegisterKey then applies the tree, or UnregisterKey removes it, inside
 * one RegistryTransaction that is committed only when every root key succeeded. The NoRemove,
 * ForceRemove and Delete flags change what each pass does to a key.
 */
#include "platform/registry/registrar.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/com/com_boundary.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/registry_text.h"
#include "platform/registry/scoped_hkey.h"

namespace {

// type picks which field is written: text for REG_SZ, number for REG_DWORD.
struct ScriptValue {
    DWORD type = REG_SZ;
    std::u16string text;  // REG_SZ
    DWORD number = 0;     // REG_DWORD
};

struct ScriptKey {
    // Register: ForceRemove deletes the key's tree before recreating it, and Delete only deletes
    // it. Unregister: ForceRemove deletes the tree, Delete is skipped, and NoRemove visits the
    // children but keeps the key and its values.
    enum class Flag { None, NoRemove, ForceRemove, Delete };
    Flag flag = Flag::None;
    std::u16string name;
    // Absent when the script gives no "= type data" after the key name, so the default value is
    // not written.
    std::optional<ScriptValue> defaultValue;
    // Filled only by val lines inside this key's block.
    std::vector<std::pair<std::u16string, ScriptValue>> values;
    std::vector<ScriptKey> keys;
};

struct ScriptRoot {
    HKEY root = nullptr;
    std::vector<ScriptKey> keys;
};

// quoted keeps a quoted '{', '}', '=' or 'val' from being read as syntax.
struct Token {
    std::u16string text;
    bool quoted = false;
};

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Splits the script into blank-separated tokens and quoted texts.
bool Tokenize(std::u16string_view script, std::vector<Token>& tokens)
{
    std::size_t i = 0;
    while (i < script.size()) {
        if (IsBlank(script[i])) {
            ++i;
            continue;
        }
        Token token;
        if (script[i] == u'\'') {
            token.quoted = true;
            ++i;
            for (;;) {
                if (i >= script.size())
                    return false;
                if (script[i] == u'\'') {
                    if (i + 1 < script.size() && script[i + 1] == u'\'') {
                        token.text.push_back(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text.push_back(script[i++]);
            }
        } else {
            while (i < script.size() && !IsBlank(script[i]))
                token.text.push_back(script[i++]);
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

class Parser {
public:
    // replacements_ is held by reference, so the list must outlive the parser.
    Parser(std::vector<Token> tokens, const std::vector<std::pair<std::u16string, std::u16string>>& replacements)
        : tokens_(std::move(tokens)), replacements_(replacements)
    {
    }

    // Each root is a root-key name, then '{', then keys up to its '}'. Keys at root level get no
    // value list, so a val there is read as a key named val.
    bool ParseScript(std::vector<ScriptRoot>& roots)
    {
        while (position_ < tokens_.size()) {
            ScriptRoot root;
            const Token* name = Next();
            if (name == nullptr || name->quoted || !RootKey(name->text, root.root))
                return false;
            if (!Expect(u"{") || !ParseKeys(root.keys, nullptr))
                return false;
            roots.push_back(std::move(root));
        }
        return true;
    }

private:
    // Next consumes a token and Peek does not; both return NULL at the end.
    const Token* Next() { return position_ < tokens_.size() ? &tokens_[position_++] : nullptr; }
    const Token* Peek() const { return position_ < tokens_.size() ? &tokens_[position_] : nullptr; }
    bool PeekIs(std::u16string_view text) const
    {
        const Token* t = Peek();
        return t != nullptr && !t->quoted && t->text == text;
    }
    bool Expect(std::u16string_view text)
    {
        if (!PeekIs(text))
            return false;
        ++position_;
        return true;
    }

    // Only these three roots are accepted; any other name fails the script.
    static bool RootKey(const std::u16string& name, HKEY& key)
    {
        using registry_detail::SameName;
        if (SameName(name, u"HKCR") || SameName(name, u"HKEY_CLASSES_ROOT"))
            key = HKEY_CLASSES_ROOT;
        else if (SameName(name, u"HKLM") || SameName(name, u"HKEY_LOCAL_MACHINE"))
            key = HKEY_LOCAL_MACHINE;
        else if (SameName(name, u"HKCU") || SameName(name, u"HKEY_CURRENT_USER"))
            key = HKEY_CURRENT_USER;
        else
            return false;
        return true;
    }

    // Puts the replacements into one token's text.
    bool Replace(const std::u16string& text, std::u16string& out) const
    {
        out.clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'%') {
                out.push_back(text[i]);
                continue;
            }
            const std::size_t end = text.find(u'%', i + 1);
            if (end == std::u16string::npos)
                return false;
            const std::u16string_view key(text.data() + i + 1, end - i - 1);
            if (key.empty()) {
                out.push_back(u'%');
            } else {
                bool found = false;
                for (const auto& [name, item] : replacements_) {
                    // The first match wins, so of duplicate names the earliest added is used.
                    if (registry_detail::SameName(name, key)) {
                        out += item;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    return false;
            }
            // Skips to the closing '%'; the loop's ++i moves past it.
            i = end;
        }
        return true;
    }

    // A type token then a data token; the data goes through Replace, so a replacement can supply a
    // number.
    bool ParseValue(ScriptValue& value)
    {
        const Token* type = Next();
        const Token* data = Next();
        if (type == nullptr || data == nullptr || type->quoted)
            return false;
        std::u16string text;
        if (!Replace(data->text, text))
            return false;
        if (type->text == u"s") {
            value.type = REG_SZ;
            value.text = std::move(text);
            return true;
        }
        if (type->text == u"d") {
            std::string narrow(text.begin(), text.end());
            char* end = nullptr;
            // Base 0 follows the prefix: "0x10" is 16, "010" is 8 and "16" is 16.
            const unsigned long number = std::strtoul(narrow.c_str(), &end, 0);
            // Rejects empty text, trailing characters and values above 32 bits.
            if (narrow.empty() || end == nullptr || *end != '\0' || number > 0xFFFFFFFFul)
                return false;
            value.type = REG_DWORD;
            value.number = static_cast<DWORD>(number);
            return true;
        }
        return false;
    }

    // Keys up to the closing brace of the block.
    bool ParseKeys(std::vector<ScriptKey>& keys, std::vector<std::pair<std::u16string, ScriptValue>>* values)
    {
        for (;;) {
            const Token* token = Peek();
            if (token == nullptr)
                return false;
            if (!token->quoted && token->text == u"}") {
                ++position_;
                return true;
            }
            // val is a keyword only unquoted and only where the block belongs to a key.
            if (!token->quoted && token->text == u"val" && values != nullptr) {
                ++position_;
                const Token* name = Next();
                if (name == nullptr)
                    return false;
                std::u16string valueName;
                ScriptValue value;
                if (!Replace(name->text, valueName) || !Expect(u"=") || !ParseValue(value))
                    return false;
                values->emplace_back(std::move(valueName), std::move(value));
                continue;
            }
            ScriptKey key;
            if (!ParseKey(key))
                return false;
            keys.push_back(std::move(key));
        }
    }

    bool ParseKey(ScriptKey& key)
    {
        const Token* token = Next();
        if (token == nullptr)
            return false;
        // Flag words count only unquoted and in this exact case; a quoted 'Delete' is a key name.
        if (!token->quoted) {
            if (token->text == u"NoRemove")
                key.flag = ScriptKey::Flag::NoRemove;
            else if (token->text == u"ForceRemove")
                key.flag = ScriptKey::Flag::ForceRemove;
            else if (token->text == u"Delete")
                key.flag = ScriptKey::Flag::Delete;
            if (key.flag != ScriptKey::Flag::None)
                token = Next();
        }
        if (token == nullptr || (!token->quoted && (token->text == u"{" || token->text == u"}" || token->text == u"=")))
            return false;
        // A name must be one non-empty level without a backslash; deeper paths need nested blocks.
        if (!Replace(token->text, key.name) || key.name.empty() || key.name.find(u'\\') != std::u16string::npos)
            return false;
        // For example, "Name = s 'text'" sets the key's default value.
        if (Expect(u"=")) {
            ScriptValue value;
            if (!ParseValue(value))
                return false;
            key.defaultValue = std::move(value);
        }
        if (Expect(u"{"))
            return ParseKeys(key.keys, &key.values);
        return true;
    }

    std::vector<Token> tokens_;
    std::size_t position_ = 0;
    const std::vector<std::pair<std::u16string, std::u16string>>& replacements_;
};

// For REG_SZ the byte count includes the terminating NUL, so "abc" is written as 8 bytes.
LONG SetValue(HKEY key, const std::u16string& name, const ScriptValue& value)
{
    if (value.type == REG_DWORD)
        return RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.number), sizeof(DWORD));
    return RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                         static_cast<DWORD>((value.text.size() + 1) * sizeof(char16_t)));
}

// Order: removal for ForceRemove or Delete, then create or open, then the default value, the named
// values and the children depth-first. It stops at the first failure, and a key already missing is
// not a failure.
LONG RegisterKey(HKEY parent, const ScriptKey& key)
{
    if (key.flag == ScriptKey::Flag::ForceRemove || key.flag == ScriptKey::Flag::Delete) {
        const LONG removed = RegDeleteTree(parent, key.name.c_str());
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND)
            return removed;
        if (key.flag == ScriptKey::Flag::Delete)
            return ERROR_SUCCESS;
    }
    ScopedHkey opened;
    LONG result = RegCreateKeyEx(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                 opened.Receive(), nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    // An empty value name writes the key's default value.
    if (key.defaultValue && (result = SetValue(opened.Get(), u"", *key.defaultValue)) != ERROR_SUCCESS)
        return result;
    for (const auto& [name, value] : key.values)
        if ((result = SetValue(opened.Get(), name, value)) != ERROR_SUCCESS)
            return result;
    for (const ScriptKey& child : key.keys)
        if ((result = RegisterKey(opened.Get(), child)) != ERROR_SUCCESS)
            return result;
    return ERROR_SUCCESS;
}

// Unregistering never stops at a key or value that is not there; it stops where memory runs
// out (ERROR_NOT_ENOUGH_MEMORY), so that the script's transaction ends uncommitted.
LONG UnregisterKey(HKEY parent, const ScriptKey& key)
{
    constexpr LONG kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;
    if (key.flag == ScriptKey::Flag::Delete)
        return ERROR_SUCCESS;
    if (key.flag == ScriptKey::Flag::ForceRemove)
        return RegDeleteTree(parent, key.name.c_str()) == kOutOfMemory ? kOutOfMemory : ERROR_SUCCESS;
    {
        ScopedHkey opened;
        const LONG open = RegOpenKeyEx(parent, key.name.c_str(), 0, KEY_ALL_ACCESS, opened.Receive());
        if (open != ERROR_SUCCESS)
            return open == kOutOfMemory ? kOutOfMemory : ERROR_SUCCESS;
        // Children go first, so their removal can empty the key before its subkeys are counted.
        for (const ScriptKey& child : key.keys)
            if (UnregisterKey(opened.Get(), child) == kOutOfMemory)
                return kOutOfMemory;
        if (key.flag == ScriptKey::Flag::NoRemove)
            return ERROR_SUCCESS;
        for (const auto& value : key.values)
            if (RegDeleteValue(opened.Get(), value.first.c_str()) == kOutOfMemory)
                return kOutOfMemory;
        // A key still holding subkeys the script did not remove is kept; one with other values but
        // no subkeys is deleted.
        DWORD subKeys = 0;
        const LONG counted = RegQueryInfoKey(opened.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr);
        if (counted != ERROR_SUCCESS || subKeys != 0)
            return counted == kOutOfMemory ? kOutOfMemory : ERROR_SUCCESS;
    }
    return RegDeleteKey(parent, key.name.c_str()) == kOutOfMemory ? kOutOfMemory : ERROR_SUCCESS;
}

}  // namespace

// Entries are appended and duplicates kept; Replace uses the first match, so after adding X as 1
// and then as 2, %X% gives 1.
HRESULT CRegObject::AddReplacement(LPCOLESTR key, LPCOLESTR item)
{
    return ComBoundary([&]() -> HRESULT {
        if (key == nullptr || item == nullptr)
            return E_INVALIDARG;
        replacements_.emplace_back(key, item);
        return S_OK;
    });
}

HRESULT CRegObject::ClearReplacements()
{
    // Affects scripts run after this call; a parser holds a reference to the list only while it
    // runs.
    replacements_.clear();
    return S_OK;
}

HRESULT CRegObject::StringRegister(LPCOLESTR script)
{
    return Run(script, true);
}

HRESULT CRegObject::StringUnregister(LPCOLESTR script)
{
    return Run(script, false);
}

// Tokenizer or parser failures return DISP_E_EXCEPTION before any registry change. A return before
// Commit leaves the transaction uncommitted. When unregistering, only lack of memory gets past
// UnregisterKey as a failure.
HRESULT CRegObject::Run(LPCOLESTR script, bool doRegister)
{
    return ComBoundary([&]() -> HRESULT {
        if (script == nullptr)
            return E_INVALIDARG;
        std::vector<Token> tokens;
        if (!Tokenize(script, tokens))
            return DISP_E_EXCEPTION;
        std::vector<ScriptRoot> roots;
        Parser parser(std::move(tokens), replacements_);
        if (!parser.ParseScript(roots))
            return DISP_E_EXCEPTION;
        // One script is one change of the registry file.
        RegistryTransaction transaction;
        for (const ScriptRoot& root : roots) {
            for (const ScriptKey& key : root.keys) {
                // The roots are applied in script order, and each root's keys in order.
                const LONG result = doRegister ? RegisterKey(root.root, key) : UnregisterKey(root.root, key);
                if (result != ERROR_SUCCESS)
                    return RegistryHresult(result);
            }
        }
        // Every key succeeded; the transaction's own commit result decides the answer.
        const LONG written = transaction.Commit();
        return written == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(written);
    });
}
