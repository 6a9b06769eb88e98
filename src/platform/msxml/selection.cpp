#include "platform/msxml/selection.h"

#include <unordered_map>

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "platform/msxml/dom_internal.h"
#include "platform/msxml/libxml_session.h"
#include "platform/msxml/utf_text.h"

namespace msxml {
namespace {

bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

enum class Token { None, Operand, Operator, OpenOrSep, At, Axis };

std::size_t SkipSpace(std::string_view q, std::size_t i)
{
    while (i < q.size() && IsSpace(q[i])) ++i;
    return i;
}

}  // namespace

bool RewriteQuery(std::string_view q, std::string* out)
{
    out->clear();
    out->reserve(q.size() * 2);
    // What the previous token was decides whether a name or "*" is an operator (XPath's
    // disambiguation rule) or a name test.
    Token previous = Token::None;
    std::size_t i = 0;
    while (i < q.size()) {
        const char c = q[i];
        if (IsSpace(c)) {
            out->push_back(c);
            ++i;
            continue;
        }
        const bool operatorContext = previous == Token::Operand;
        if (c == '"' || c == '\'') {
            const std::size_t end = q.find(c, i + 1);
            if (end == std::string_view::npos)
                return false;
            out->append(q.substr(i, end - i + 1));
            i = end + 1;
            previous = Token::Operand;
            continue;
        }
        if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < q.size() && q[i + 1] >= '0' && q[i + 1] <= '9')) {
            while (i < q.size() && ((q[i] >= '0' && q[i] <= '9') || q[i] == '.')) out->push_back(q[i++]);
            previous = Token::Operand;
            continue;
        }
        if (c == '*' && !operatorContext) {
            out->push_back('*');
            ++i;
            previous = Token::Operand;
            continue;
        }
        if (c == '$') {
            out->push_back(c);
            ++i;
            while (i < q.size() && (IsNameChar(static_cast<unsigned char>(q[i])) || q[i] == ':')) out->push_back(q[i++]);
            previous = Token::Operand;
            continue;
        }
        if (IsNameStart(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < q.size() && IsNameChar(static_cast<unsigned char>(q[end]))) ++end;
            std::string_view local = q.substr(i, end - i);
            std::string_view prefix;
            bool anyLocal = false;
            if (end + 1 < q.size() && q[end] == ':' && q[end + 1] != ':') {
                if (q[end + 1] == '*') {
                    prefix = local;
                    anyLocal = true;
                    end += 2;
                } else if (IsNameStart(static_cast<unsigned char>(q[end + 1]))) {
                    prefix = local;
                    std::size_t localEnd = end + 1;
                    while (localEnd < q.size() && IsNameChar(static_cast<unsigned char>(q[localEnd]))) ++localEnd;
                    local = q.substr(end + 1, localEnd - end - 1);
                    end = localEnd;
                }
            }
            const std::string_view written = q.substr(i, end - i);
            if (operatorContext && prefix.empty()) {
                // "and", "or", "div", "mod"
                out->append(written);
                previous = Token::Operator;
                i = end;
                continue;
            }
            const std::size_t after = SkipSpace(q, end);
            if (after < q.size() && q[after] == '(') {
                out->append(written);  // a function or a node type test
                previous = Token::OpenOrSep;
                i = end;
                continue;
            }
            if (after + 1 < q.size() && q[after] == ':' && q[after + 1] == ':') {
                out->append(written);
                out->append("::");
                previous = Token::Axis;
                i = after + 2;
                continue;
            }
            if (anyLocal) {
                out->append("*[starts-with(name(),'");
                out->append(prefix);
                out->append(":')]");
            } else {
                out->append("*[name()='");
                out->append(written);
                out->append("']");
            }
            previous = Token::Operand;
            i = end;
            continue;
        }
        // Punctuation and operators.
        if (c == '/' || c == '|' || c == '+' || c == '=' || c == '<' || c == '>' || c == '!' || c == '-' ||
            (c == '*' && operatorContext)) {
            out->push_back(c);
            ++i;
            if (i < q.size() && ((c == '/' && q[i] == '/') || (q[i] == '=' && (c == '!' || c == '<' || c == '>'))))
                out->push_back(q[i++]);
            previous = Token::Operator;
            continue;
        }
        if (c == '@') {
            out->push_back(c);
            ++i;
            previous = Token::At;
            continue;
        }
        if (c == '(' || c == '[' || c == ',') {
            out->push_back(c);
            ++i;
            previous = Token::OpenOrSep;
            continue;
        }
        if (c == ')' || c == ']' || c == '.') {
            out->push_back(c);
            ++i;
            if (c == '.' && i < q.size() && q[i] == '.')
                out->push_back(q[i++]);
            previous = Token::Operand;
            continue;
        }
        return false;
    }
    return true;
}

namespace {

// Compiled queries of this thread, by query text; libxml2 compiles once per query.
class QueryCache {
public:
    // Null with *failure E_FAIL for a broken query, E_OUTOFMEMORY where compiling it ran out
    // of memory: libxml2 then may answer an expression with parts left out, which would select
    // other nodes for as long as it was kept.
    xmlXPathCompExpr* Get(std::u16string_view query, HRESULT* failure)
    {
        *failure = E_FAIL;
        auto it = entries_.find(std::u16string(query));
        if (it != entries_.end())
            return it->second.get();
        std::string rewritten;
        if (!RewriteQuery(Utf16ToUtf8(query), &rewritten))
            return nullptr;
        const XmlRefusalWatch watch;
        XPathCompExprHolder compiled(xmlXPathCompile(AsXmlChars(rewritten.c_str())));
        if (watch.Refused()) {
            *failure = E_OUTOFMEMORY;
            return nullptr;
        }
        if (!compiled)
            return nullptr;
        if (entries_.size() >= kLimit)
            entries_.clear();
        return entries_.emplace(std::u16string(query), std::move(compiled)).first->second.get();
    }

private:
    static constexpr std::size_t kLimit = 1024;
    std::unordered_map<std::u16string, XPathCompExprHolder> entries_;
};

}  // namespace

HRESULT SelectXmlNodes(xmlNode* context, BSTR query, bool firstOnly, std::vector<xmlNode*>* out)
{
    EnsureLibxml();
    out->clear();
    // One evaluation context per thread, pointed at each query's node: making one registers
    // every XPath function anew, which cost more than most queries themselves. Where memory ran
    // out, libxml2 answers none, or one that lacks functions it could not register, and an
    // evaluation answers a node set with nodes left out: a selection during which libxml2's
    // allocator refused anything fails, and the thread's next query makes a context anew.
    thread_local XPathContextHolder xpath;
    const XmlRefusalWatch watch;
    if (!xpath)
        xpath.reset(xmlXPathNewContext(nullptr));
    if (!xpath || watch.Refused()) {
        xpath.reset();
        return E_OUTOFMEMORY;
    }
    thread_local QueryCache cache;
    HRESULT failure = E_FAIL;
    xmlXPathCompExpr* compiled = cache.Get(BstrView(query), &failure);
    if (compiled == nullptr) {
        if (failure == E_OUTOFMEMORY)
            xpath.reset();
        return failure;
    }
    xpath->doc = context->doc;
    xpath->node = context;
    const XPathObjectHolder result(xmlXPathCompiledEval(compiled, xpath.get()));
    if (watch.Refused()) {
        xpath.reset();
        return E_OUTOFMEMORY;
    }
    if (!result || result->type != XPATH_NODESET) {
        xpath.reset();
        return E_FAIL;  // a broken query, or one that does not yield nodes
    }
    if (result->nodesetval == nullptr)
        return S_OK;
    out->reserve(firstOnly ? 1 : static_cast<std::size_t>(result->nodesetval->nodeNr));
    for (int k = 0; k < result->nodesetval->nodeNr; ++k) {
        xmlNode* node = result->nodesetval->nodeTab[k];
        if (node->type == XML_NAMESPACE_DECL)
            continue;
        out->push_back(node);
        if (firstOnly)
            break;
    }
    return S_OK;
}

}  // namespace msxml
