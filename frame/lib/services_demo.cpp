#include "lib/services_demo.h"

#include "interfaces/IDtm.h"
#include "interfaces/IDtmDiagnosis.h"
#include "interfaces/IDtmDocumentation.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IDtmInformation.h"
#include "interfaces/IParameterAccess.h"
#include "lib/configured_dtm.h"
#include "lib/dtm_life.h"
#include "lib/frame_project.h"
#include "lib/frame_session.h"
#include "lib/project_file.h"
#include "lib/user_interface_host.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/persist/hglobal_stream.h"

namespace frame {
namespace {

std::string Result(HRESULT hr, VARIANT_BOOL result)
{
    return HresultText(hr) + (result == VARIANT_TRUE ? ", TRUE" : ", FALSE");
}

std::string Checked(const DocumentCheck& check)
{
    if (!check.Valid())
        return "INVALID: " + check.ErrorText();
    return check.rootNamespace.empty() ? "well-formed" : "valid against " + check.rootNamespace;
}

LONG CountOf(const std::u16string& document, const char16_t* query)
{
    ComPtr<IXMLDOMDocument2> parsed;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ComPtr<IXMLDOMNodeList> nodes;
    LONG count = 0;
    if (SUCCEEDED(CreateDOMDocument(IID_PPV_ARGS(parsed.GetAddressOf()))) &&
        SUCCEEDED(parsed->loadXML(ScopedBstr(document), &loaded)) && loaded == VARIANT_TRUE &&
        SUCCEEDED(parsed->selectNodes(ScopedBstr(query), nodes.GetAddressOf())))
        nodes->get_length(&count);
    return count;
}

bool ShowInformation(ConfiguredDtm& d)
{
    ScopedBstr information;
    const HRESULT hr = d.As<IDtmInformation>()->GetInformation(information.Receive());
    const DocumentCheck check = d.Frame().CheckReturnedDocument("IDtmInformation", "GetInformation", information.Get());
    const std::u16string text(information.View());
    DemoLine("    IDtmInformation::GetInformation() -> " + HresultText(hr) + ", " + Checked(check));
    DemoLine("      one device type (" + std::to_string(CountOf(text, u"//fdt:DtmDeviceType")) + ") carrying its GSD text in " +
             std::to_string(CountOf(text, u"//fdt:DtmDeviceType[contains(@deviceTypeInformation, 'EndSlotDefinition')]")) +
             " attribute, " + std::to_string(CountOf(text, u"//fdt:LanguageId")) + " language(s), and its icon");
    return hr == S_OK && check.Valid();
}

bool ShowCompare(ConfiguredDtm& first, ConfiguredDtm& second)
{
    auto diagnosis = first.As<IDtmDiagnosis>();
    VARIANT_BOOL valid = VARIANT_FALSE, partner = VARIANT_FALSE, equal = VARIANT_FALSE, differ = VARIANT_TRUE,
                 released = VARIANT_FALSE;
    const HRESULT verified = diagnosis->Verify(&valid);
    DemoLine("    IDtmDiagnosis::Verify() -> " + Result(verified, valid));
    const ScopedBstr tag(second.Tag());
    const HRESULT init = diagnosis->InitCompare(tag.Get(), &partner);
    DemoLine("    IDtmDiagnosis::InitCompare(\"" + WideToUtf8(second.Tag()) + "\") -> " + Result(init, partner) +
             " (the frame's topology handed out the other DTM)");
    const HRESULT same = diagnosis->Compare(&equal);
    DemoLine("    IDtmDiagnosis::Compare() -> " + Result(same, equal) + " (two new data sets)");
    const HRESULT changed = second.As<IParameterAccess>()->SetParameterValue(ScopedVariant(static_cast<ULONG>(1)),
                                                                              ScopedVariant(u"TT 202 renamed"));
    const HRESULT other = diagnosis->Compare(&differ);
    DemoLine("    IDtmDiagnosis::Compare() -> " + Result(other, differ) + " (after the other DTM's tag changed)");
    const HRESULT release = diagnosis->ReleaseCompare(&released);
    DemoLine("    IDtmDiagnosis::ReleaseCompare() -> " + Result(release, released));
    return verified == S_OK && valid == VARIANT_TRUE && init == S_OK && partner == VARIANT_TRUE && same == S_OK &&
           equal == VARIANT_TRUE && changed == S_OK && other == S_OK && differ == VARIANT_FALSE && release == S_OK &&
           released == VARIANT_TRUE;
}

// Exports the first DTM's values into a stream and imports them into a new DTM.
bool ShowExportImport(ConfiguredDtm& source, DemoContext& context)
{
    ULONG changed = 0;
    ChangePersistedValues(source.Dtm(), &changed);
    // Changed one by one, the values are judged again as a whole, as an import judges them.
    VARIANT_BOOL configured = VARIANT_FALSE;
    source.As<IDtm>()->Config(ScopedBstr(UserInformationDocument(u"planningEngineer")), &configured);
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    VARIANT_BOOL exported = VARIANT_FALSE;
    const HRESULT hr = source.As<IDtmImportExport>()->Export(stream.Get(), &exported);
    std::vector<char> bytes;
    StreamBytes(stream.Get(), &bytes);
    const ScopedBstr text(AnsiToWide(bytes.size() > 4 ? std::string(bytes.begin() + 4, bytes.end()) : std::string()));
    const DocumentCheck check = source.Frame().CheckReturnedDocument("IDtmImportExport", "Export", text.Get());
    DemoLine("    IDtmImportExport::Export(stream) -> " + Result(hr, exported) + ", " + std::to_string(changed) +
             " changed values in " + std::to_string(bytes.size()) + " bytes, the text " + Checked(check));

    ConfiguredDtm target(u"TT 203", u"planningEngineer", HostingSettings());
    bool agree = target.Configured() == S_OK;
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    const std::size_t saveRequests = target.Log()->CallsOf("SaveRequest").size();  // Config asked once already
    VARIANT_BOOL imported = VARIANT_FALSE;
    const HRESULT in = target.As<IDtmImportExport>()->Import(stream.Get(), &imported);
    ValueComparison comparison;
    ComparePersistedValues(source.Dtm(), target.Dtm(), &comparison);
    agree = agree && in == S_OK && imported == VARIANT_TRUE && comparison.compared > 0 && comparison.differing.empty();
    DemoLine("    IDtmImportExport::Import(stream) into a new DTM -> " + Result(in, imported) + "; " +
             std::to_string(comparison.compared) + " persisted values compared, " +
             std::to_string(comparison.differing.size()) + " differ; the DTM asked the frame to save it " +
             std::to_string(target.Log()->CallsOf("SaveRequest").size() - saveRequests) + " time(s)");
    const auto calls = target.Log()->Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), calls.begin(), calls.end());
    return hr == S_OK && exported == VARIANT_TRUE && check.Valid() && agree;
}

bool ShowDocumentation(ConfiguredDtm& d)
{
    ScopedBstr document;
    const HRESULT hr = d.As<IDtmDocumentation>()->GetDocumentation(
        ScopedBstr(UserInterfaceHost::FunctionCall(150)), document.Receive());
    const DocumentCheck check = d.Frame().CheckReturnedDocument("IDtmDocumentation", "GetDocumentation", document.Get());
    DemoLine("    IDtmDocumentation::GetDocumentation(function call of 150) -> " + HresultText(hr) + ", " +
             Checked(check) + ", " + std::to_string(CountOf(std::u16string(document.View()), u"//DocumentVariable")) +
             " parameters documented");
    return hr == S_OK && check.Valid();
}

}  // namespace

bool ShowDescriptionDiagnosisAndDocuments(DemoContext& context)
{
    auto project = std::make_shared<FrameProject>();
    bool asExpected = false;
    {
        ConfiguredDtm first(u"TT 201", u"planningEngineer", HostingSettings(project));
        ConfiguredDtm second(u"TT 202", u"planningEngineer", HostingSettings(project));
        asExpected = first.Configured() == S_OK && second.Configured() == S_OK;
        DemoLine("  two new DTMs in the configured state (8), TT 201 and TT 202: " +
                 std::string(asExpected ? "ok" : "FAILED"));
        asExpected = asExpected && ShowInformation(first);
        asExpected = asExpected && ShowCompare(first, second);
        asExpected = asExpected && ShowExportImport(first, context);
        asExpected = asExpected && ShowDocumentation(first);
        DemoLine("    the frame received " + std::to_string(first.Log()->CallsOf("OnAuditTrailEvent").size()) +
                 " audit-trail entries of TT 201's changed values");
        for (const ConfiguredDtm* d : {&first, &second}) {
            const auto calls = d->Log()->Calls();
            context.recordedElsewhere.insert(context.recordedElsewhere.end(), calls.begin(), calls.end());
        }
    }
    return asExpected;
}

}  // namespace frame
