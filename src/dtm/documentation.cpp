// IDtmDocumentation: the printable documentation of a function.
#include <string>

#include "dataset/parameters_document.h"
#include "dtm/documentation_document.h"
#include "dtm/user_interface_part.h"
#include "interfaces/IPageCommands.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_boundary.h"
#include "platform/system/sync.h"
#include "xml/memory_failure.h"
#include "xml/module_folders.h"
#include "xml/user_message.h"
#include "xml/variant_display_text.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr char16_t kHeadTemplate[] =
    u"<?xml version=\"1.0\"?> <FDT \txmlns=\"x-schema:DTMDocumentationSchema.xml\" "
    u"\txmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" \txmlns:dtmi=\"x-schema:DTMInformationSchema.xml\" "
    u"\ttitle=\"Documentation\" \tfdt:classificationId=\"dtmSpecific\" fdt:manufacturerId=\"0\" "
    u"\tfdt:deviceTypeId=\"0\" \tfdt:date=\"%s\"> \t<fdt:VersionInformation name=\"K71.40\" vendor=\"NORVEL\" "
    u"\t\tversion=\"1.11\" date=\"2007-09-17\" descriptor=\"\"/> \t\t<DocumentVariables fdt:name=\"DTM Parameters\"> "
    u"\t\t\t<GraphicReference title=\"K71.40\" path=\"%s\"/> ";
constexpr char16_t kVariableTemplate[] = u"\t\t\t<DocumentVariable fdt:name=\"%s\" fdt:display=\"%s\" />";
constexpr char16_t kTail[] = u"\t\t</DocumentVariables> \t\t<DTMStyleForCompleteDocument/> \t<DTMSpecificXMLData/> </FDT> ";

// The host command of a view that answers the ids of the parameters it shows.
constexpr LONG kCommandShownParameters = 16;
constexpr UINT kDevicePictureMessage = 610;
constexpr char16_t kDevicePictureName[] = u"K7140PA_Device";
constexpr LONG kSavedWithDataSetField = 0x200;
// VariantToDisplayText's room: 260 characters and the terminator.
constexpr std::size_t kDisplayRoom = 261;

// A parameter's element: its name with its type name, and its value as text. A parameter
// whose information cannot be read is left out, but for want of memory (answered).
HRESULT AppendVariable(IParameterAccess* access, ULONG id, std::u16string* list)
{
    ScopedVariant value;
    ScopedBstr name;
    VARTYPE type = VT_EMPTY;
    if (access == nullptr)
        return S_OK;
    const HRESULT hr = access->GetParameterInfo(ScopedVariant(id), value.Receive(), name.Receive(), &type, nullptr,
                                                nullptr, nullptr, nullptr);
    if (FAILED(hr))
        return MemoryFailureOr(hr, S_OK);
    const std::string typeName = GetVariantTypeName(type);
    const std::u16string typedName =
        std::u16string(name.View()) + u" (" + std::u16string(typeName.begin(), typeName.end()) + u")";
    char display[kDisplayRoom];
    VariantToDisplayText(value.ptr(), display, sizeof display);
    *list += FormatWide(kVariableTemplate, EscapedXmlText(typedName).c_str(),
                        EscapedXmlText(AnsiToWide(display)).c_str());
    return S_OK;
}

// The parameters a view shows (its answer to command 16), in its order.
HRESULT AppendShownParameters(IPageCommands* view, IParameterAccess* access, std::u16string* list)
{
    ScopedVariant answer;
    HRESULT hr = view->ExecuteCommand(ScopedVariant(kCommandShownParameters), answer.Receive());
    if (FAILED(hr))
        return hr;
    if (answer.type() != (VT_ARRAY | VT_UI4) || answer.Get().parray == nullptr)
        return E_UNEXPECTED;
    SAFEARRAY* ids = answer.Get().parray;
    LONG lower = 0, upper = -1;
    if (FAILED(hr = SafeArrayGetLBound(ids, 1, &lower)) || FAILED(hr = SafeArrayGetUBound(ids, 1, &upper)))
        return hr;
    for (LONG i = lower; i <= upper; ++i) {
        ULONG id = 0;
        if (FAILED(hr = SafeArrayGetElement(ids, &i, &id)) || FAILED(hr = AppendVariable(access, id, list)))
            return hr;
    }
    return S_OK;
}

// Every parameter saved with the data set, in data-set order.
HRESULT AppendSavedParameters(IParameterAttributes* attributes, IParameterAccess* access, std::u16string* list)
{
    ScopedVariant count;
    HRESULT hr = attributes->GetParameterCount(count.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant number;
    if (FAILED(hr = VariantChangeType(number.Receive(), count.ptr(), 0, VT_UI4)))
        return hr;
    for (ULONG i = 0; i < number.Get().ulVal; ++i) {
        ScopedVariant id, saved, flag;
        if (FAILED(hr = attributes->GetParameterIdAt(ScopedVariant(i), id.Receive())) ||
            FAILED(hr = attributes->GetParameterAttribute(id.Get(), ScopedVariant(kSavedWithDataSetField), saved.Receive())) ||
            FAILED(hr = VariantChangeType(flag.Receive(), saved.ptr(), 0, VT_BOOL))) {
            if (IsMemoryFailure(hr))
                return hr;
            continue;
        }
        if (flag.Get().boolVal == VARIANT_FALSE)
            continue;
        ScopedVariant idNumber;
        hr = VariantChangeType(idNumber.Receive(), id.ptr(), 0, VT_UI4);
        if (SUCCEEDED(hr))
            hr = AppendVariable(access, idNumber.Get().ulVal, list);
        if (IsMemoryFailure(hr))
            return hr;
    }
    return S_OK;
}

// A new instance of the function's view, for its list of parameters; empty when the class is
// not registered or does not answer IPageCommands. A view that could not be made for want of
// memory is answered: the saved parameters are no stand-in for its list.
HRESULT NewView(const char* progId, ComPtr<IPageCommands>* view)
{
    CLSID clsid{};
    if (progId == nullptr)
        return S_OK;
    HRESULT hr = CLSIDFromProgID(AnsiToWide(progId).c_str(), &clsid);
    if (FAILED(hr))
        return MemoryFailureOr(hr, S_OK);
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                              CLSCTX_REMOTE_SERVER,
                          IID_PPV_ARGS(view->GetAddressOf()));
    return MemoryFailureOr(hr, S_OK);
}

}  // namespace

std::u16string DocumentationDate(const SYSTEMTIME& time)
{
    return FormatWide(u"%04d-%02d-%02d", static_cast<int>(time.wYear), static_cast<int>(time.wMonth),
                      static_cast<int>(time.wDay));
}

HRESULT UserInterfacePart::BuildDocumentationDocument(LONG functionId, BSTR* document)
{
    if (document == nullptr)
        return E_POINTER;
    *document = nullptr;
    FunctionEntry* found = nullptr;
    if (FAILED(FindFunctionEntry(functionTable_, functionId, &found)))
        return E_FAIL;
    const FunctionEntry entry = *found;
    if (entry.printable == 0) {
        *document = SysAllocString(u"");
        return *document != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    auto attributes = Query<IParameterAttributes>();
    auto access = Query<IParameterAccess>();
    if (attributes == nullptr || access == nullptr)
        return E_FAIL;

    std::u16string list = u" ";
    ComPtr<IPageCommands> view;
    HRESULT hr = NewView(entry.progId, &view);
    if (FAILED(hr))
        return hr;
    hr = view != nullptr ? AppendShownParameters(view.Get(), access.Get(), &list)
                         : AppendSavedParameters(attributes.Get(), access.Get(), &list);
    if (FAILED(hr))
        return hr;

    SYSTEMTIME now{};
    GetSystemTime(&now);
    ScopedBstr picture;
    if (IsMemoryFailure(hr = GetUserMessage(kDevicePictureMessage, picture.Receive(), Identity())))
        return hr;
    const std::u16string path =
        GetDocumentsFolder() + (picture.Length() > 0 ? std::u16string(picture.View()) : kDevicePictureName);
    const std::u16string text = FormatWide(kHeadTemplate, DocumentationDate(now).c_str(), EscapedXmlText(path).c_str()) +
                                list + kTail;
    *document = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *document != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT UserInterfacePart::GetDocumentation(BSTR functionCall, BSTR* document)
{
    return ComBoundary([&]() -> HRESULT {
        if (document == nullptr)
            return E_POINTER;
        *document = nullptr;
        const DtmMembers& m = Members();
        if (dtmState_ < 8 || dtmState_ > 12 || m.userLevel <= 1 || m.xmlHandler == nullptr ||
            m.xmlHandler->SchemaCache() == nullptr)
            return S_FALSE;
        LONG functionId = 0;
        const HRESULT read = ReadFunctionId(functionCall, u"FDT/FDTFunctionCall/@func:functionId", VT_I4, &functionId);
        if (IsMemoryFailure(read))
            return read;
        if (FAILED(read))
            return S_FALSE;
        const HRESULT built = BuildDocumentationDocument(functionId, document);
        if (IsMemoryFailure(built))
            return built;
        return SUCCEEDED(built) ? S_OK : S_FALSE;
    }, document);
}

}  // namespace k7140
