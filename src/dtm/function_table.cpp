#include "dtm/function_table.h"

#include <string>
#include <string_view>

#include "dtm/resource_text.h"
#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

// The classes of the two views the standard functions open.
constexpr CLSID kIconViewClass = MakeGuid("{72DF58C5-212B-4B19-BA59-2221C0D99729}");
constexpr CLSID kParametrizationClass = MakeGuid("{1D1721B4-204A-4A86-B106-B4D1A78A8FF4}");

constexpr ULONG kEveryPhase = 0xFFFFFFFF;
constexpr ULONG kObserver = 1;

constexpr FunctionEntry kFunctionTable[] = {
    {kStandardFunction, 10, 150, "Offline Parameterize", "Offline Parameterize", "Offline Parameterize Help",
     "Offline Parameterize Help", kFunctionEnabled, kObserver, kEveryPhase, 0, nullptr, &kIconViewClass,
     "NORVEL_K7140.IconView", 1, 1, nullptr, nullptr, nullptr},
    {kStandardFunction, 12, 149, "Online Parameterize", "Online Parameterize", "Online Parameterization Help", "",
     kFunctionEnabled, kObserver, kEveryPhase, 0, nullptr, &kParametrizationClass, "NORVEL_K7140.Parametrization", 1,
     1, nullptr, nullptr, nullptr},
    {kStandardFunction, 4, 1, "Settings for DTM", "Settings for DTM", "Settings for DTM Help", "Settings for DTM Help",
     kFunctionEnabled, kObserver, kEveryPhase, 0, nullptr, nullptr, "FdtGsd.GsdConfig", 0, 0, nullptr, nullptr,
     nullptr},
    {kFunctionTableEnd, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, nullptr,
     nullptr, nullptr},
};

std::u16string_view View(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

std::u16string Escaped(BSTR text) { return EscapedXmlText(View(text)); }
std::u16string Escaped(const char* ansi) { return ansi == nullptr ? std::u16string() : EscapedXmlText(AnsiToWide(ansi)); }

int Bit(BYTE flags, BYTE bit) { return (flags & bit) != 0 ? 1 : 0; }

std::u16string StatusElement(const FunctionEntry& entry)
{
    const BYTE flags = entry.statusFlags;
    return FormatWide(u"<Status \ttoggle =\"%d\" \tchecked =\"%d\" \tenabled =\"%d\" \thidden =\"%d\" \tseparator =\"%d\" />",
                      Bit(flags, kFunctionToggle), Bit(flags, kFunctionChecked), Bit(flags, kFunctionEnabled),
                      Bit(flags, kFunctionHidden), entry.kind == kFunctionSeparator ? 1 : 0);
}

// "<appId:ApplicationId .../>", or false for a number outside the table.
bool ApplicationIdElement(const FunctionEntry& entry, std::u16string* element)
{
    const char* name = ApplicationIdName(entry.applicationId);
    if (name == nullptr)
        return false;
    const std::u16string wide(name, name + std::char_traits<char>::length(name));
    *element = FormatWide(u"<appId:ApplicationId applicationId=\"%s\"/>", wide.c_str());
    return true;
}

std::u16string FunctionElement(const FunctionEntry& entry, BSTR label, BSTR name, BSTR help, int hasGui)
{
    return FormatWide(u"<Function \tlabel =\"%s\" \tfdt:name =\"%s\" \thelp =\"%s\" \thasGUI =\"%d\" \tfunctionId "
                      u"=\"%d\" \tprintable=\"%d\" \tresizable=\"%d\"> \t%s </Function>",
                      Escaped(label).c_str(), Escaped(name).c_str(), Escaped(help).c_str(), hasGui,
                      static_cast<int>(entry.functionId), entry.printable != 0 ? 1 : 0, entry.resizable != 0 ? 1 : 0,
                      StatusElement(entry).c_str());
}

// The document's path: its text, or its string resource; a resource that is missing gives
// the empty path (its number is no text to write).
std::u16string DocumentPath(const FunctionEntry& entry)
{
    ScopedBstr text;
    if (entry.documentPath == nullptr || FAILED(LoadTextOrStringResource(entry.documentPath, text.Receive())))
        return std::u16string();
    return EscapedXmlText(text.View());
}

std::u16string DocumentElement(const FunctionEntry& entry, BSTR label, BSTR help)
{
    // A document may name both the program that opens it and its type; both are written.
    std::u16string children;
    if (entry.openWithProgram != nullptr)
        children += FormatWide(u"<OpenWith programName=\"%s\" />", Escaped(entry.openWithProgram).c_str());
    if (entry.mimeType != nullptr)
        children += FormatWide(u"<MimeType mime-type=\"%s\" />", Escaped(entry.mimeType).c_str());
    return FormatWide(u"<Document \tlabel=\"%s\" \thelp=\"%s\" \tpath=\"%s\"> \t%s </Document>", Escaped(label).c_str(),
                      Escaped(help).c_str(), DocumentPath(entry).c_str(), children.c_str());
}

}  // namespace

std::vector<FunctionEntry> CopyFunctionTable()
{
    return std::vector<FunctionEntry>(std::begin(kFunctionTable), std::end(kFunctionTable));
}

bool IsFunctionListed(const FunctionEntry& entry, ULONG userRole, ULONG phase)
{
    return userRole >= entry.requiredUserRole && (entry.operationPhaseMask & phase) == phase && entry.hidden == 0;
}

HRESULT FindFunctionEntry(std::span<FunctionEntry> table, LONG functionId, FunctionEntry** entry)
{
    if (entry == nullptr)
        return E_POINTER;
    *entry = nullptr;
    for (FunctionEntry& candidate : table) {
        if (candidate.kind == kFunctionTableEnd)
            break;
        if (candidate.functionId == functionId) {
            *entry = &candidate;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT BuildFunctionElement(const FunctionEntry& entry, BSTR label, BSTR name, BSTR help, BSTR* element)
{
    if (element == nullptr)
        return E_POINTER;
    std::u16string text;
    std::u16string applicationId;
    switch (entry.kind) {
    case kFunctionWithoutUserInterface:
    case kFunctionSeparator:
        text = FunctionElement(entry, label, name, help, 0);
        break;
    case kFunctionWithUserInterface:
        text = FunctionElement(entry, label, name, help, 1);
        break;
    case kStandardFunction:
        if (!ApplicationIdElement(entry, &applicationId))
            return E_FAIL;
        text = FormatWide(u"<StandardFunction \tfdt:name =\"%s\" \thelp =\"%s\" \tfunctionId =\"%d\" "
                          u"\tprintableStandardFunction=\"%d\" \tresizableStandardFunction=\"%d\"> \t%s \t%s "
                          u"</StandardFunction>",
                          Escaped(name).c_str(), Escaped(help).c_str(), static_cast<int>(entry.functionId),
                          entry.printable != 0 ? 1 : 0, entry.resizable != 0 ? 1 : 0, StatusElement(entry).c_str(),
                          applicationId.c_str());
        break;
    case kFunctionDocument:
        text = DocumentElement(entry, label, help);
        break;
    case kFunctionGroupOpen:
        text = FormatWide(u"<Functions \tlabel=\"%s\" \tfdt:name=\"%s\" \thelp=\"%s\"> ", Escaped(label).c_str(),
                          Escaped(name).c_str(), Escaped(help).c_str());
        break;
    case kFunctionGroupClose:
        text = u"</Functions>";
        break;
    case kStandardFunctionGroupOpen:
        if (!ApplicationIdElement(entry, &applicationId))
            return E_FAIL;
        text = FormatWide(u"<StandardFunctions \tfdt:name=\"%s\" \thelp=\"%s\"> %s ", Escaped(name).c_str(),
                          Escaped(help).c_str(), applicationId.c_str());
        break;
    case kStandardFunctionGroupClose:
        text = u"</StandardFunctions>";
        break;
    default:
        return E_FAIL;
    }
    *element = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *element != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace k7140
