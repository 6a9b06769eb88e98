#include "lib/channels_demo.h"

#include <string>
#include <vector>

#include "channels/process_channel_control.h"
#include "interfaces/IChannelObject.h"
#include "interfaces/IDtm.h"
#include "interfaces/IDtmChannel.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IModuleConfiguration.h"
#include "lib/configured_dtm.h"
#include "lib/dtm_life.h"
#include "platform/automation/code_page.h"
#include "platform/automation/enum_variant.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"

namespace frame {
namespace {

// The default two "Analog Input (AI) short" modules and a third module with one value.
constexpr char16_t kThreeModules[] =
    u"<ModuleList>"
    u"<Module moduleId=\"2\" name=\"Analog Input (AI) short\" slot=\"0\" config=\"94\"><ChannelList>"
    u"<DPChannel tag=\"AI_IN_Value\" dataType=\"float\" signalType=\"input\"><DpAddress bitLength=\"32\"/></DPChannel>"
    u"<DPChannel tag=\"AI_IN_Status\" dataType=\"byte\" signalType=\"input\"><DpAddress bitLength=\"8\"/></DPChannel>"
    u"</ChannelList></Module>"
    u"<Module moduleId=\"2\" name=\"Analog Input (AI) short\" slot=\"1\" config=\"94\"><ChannelList>"
    u"<DPChannel tag=\"AI_IN_Value\" dataType=\"float\" signalType=\"input\"><DpAddress bitLength=\"32\"/></DPChannel>"
    u"<DPChannel tag=\"AI_IN_Status\" dataType=\"byte\" signalType=\"input\"><DpAddress bitLength=\"8\"/></DPChannel>"
    u"</ChannelList></Module>"
    u"<Module moduleId=\"4\" name=\"Totalizer &amp; status\" slot=\"2\" config=\"41\"><ChannelList>"
    u"<DPChannel tag=\"TOT_Value\" dataType=\"float\" signalType=\"input\"><DpAddress bitLength=\"32\"/></DPChannel>"
    u"</ChannelList></Module>"
    u"</ModuleList>";

bool Step(const std::string& what, HRESULT hr)
{
    DemoLine((SUCCEEDED(hr) ? "  ok    " : "  FAILED ") + what + ": " + HresultText(hr));
    return SUCCEEDED(hr);
}

// A channel of the DTM's collection: its name (through the frame's own control) and object.
struct Channel {
    std::u16string name;
    ComPtr<IFdtChannel> channel;
};

std::vector<Channel> Channels(IUnknown* dtm)
{
    std::vector<Channel> channels;
    ComPtr<IFdtChannelCollection> collection;
    auto fdt = AskFor<IDtmChannel>(dtm);
    if (!fdt || fdt->GetChannels(collection.GetAddressOf()) != S_OK || !collection)
        return channels;
    ComPtr<IUnknown> unknown;
    collection->get__NewEnum(unknown.GetAddressOf());
    auto items = AskFor<IEnumVARIANT>(unknown.Get());
    for (;;) {
        ScopedVariant item;
        ULONG fetched = 0;
        if (!items || items->Next(1, item.Receive(), &fetched) != S_OK || item.type() != VT_DISPATCH)
            break;
        Channel entry;
        entry.channel = AskFor<IFdtChannel>(item.Get().pdispVal);
        ScopedBstr name;
        if (auto control = AskFor<IProcessChannelControl>(item.Get().pdispVal))
            control->GetName(name.Receive());
        entry.name.assign(name.View());
        channels.push_back(std::move(entry));
    }
    return channels;
}

std::string Names(const std::vector<Channel>& channels)
{
    std::string text;
    for (const Channel& channel : channels)
        text += (text.empty() ? "" : ", ") + WideToUtf8(channel.name);
    return text;
}

ComPtr<IUnknown> Object(const std::vector<Channel>& channels, const std::u16string& name)
{
    for (const Channel& channel : channels)
        if (channel.name == name)
            return AskFor<IUnknown>(channel.channel.Get());
    return nullptr;
}

// Lists the channels with their parameter documents, which the frame checks.
bool ListChannels(IUnknown* dtm, CallLog& log, DocumentChecker& checker)
{
    const std::vector<Channel> channels = Channels(dtm);
    DemoLine("  IDtmChannel::GetChannels: " + std::to_string(channels.size()) + " channel(s)");
    bool valid = !channels.empty();
    for (const Channel& channel : channels) {
        ScopedBstr document;
        const HRESULT hr = channel.channel ? channel.channel->GetChannelParameters(nullptr, nullptr, document.Receive())
                                           : E_NOINTERFACE;
        RecordedCall call;
        call.interfaceName = "IFdtChannel";
        call.method = "GetChannelParameters";
        call.text.assign(document.View());
        call.arguments = {ArgumentText(document.Get())};
        const DocumentCheck check = checker.Check(call.text);
        call.carriesDocument = true;
        call.documentError = check.ErrorText();
        call.documentSchema = check.rootNamespace;
        const std::u16string& text = call.text;
        const std::size_t tag = text.find(u"fdt:tag=\"");
        const std::size_t address = text.find(u"<DpAddress ");
        DemoLine("    " + WideToUtf8(channel.name) + ": " + HresultText(hr) + ", " +
                 (tag == std::u16string::npos ? std::string("no tag")
                                              : WideToUtf8(text.substr(tag, text.find(u'"', tag + 9) + 1 - tag))) +
                 ", " +
                 (address == std::u16string::npos ? std::string("no address")
                                                  : WideToUtf8(text.substr(address + 11, text.find(u"/>", address) - address - 11))) +
                 (check.Valid() ? " - valid" : " - INVALID: " + check.ErrorText()));
        valid = valid && hr == S_OK && check.Valid();
        log.Record(std::move(call));
    }
    return valid;
}

// Saves the DTM's project stream; the frame then gets its change document.
HRESULT SaveProject(IUnknown* dtm, ComPtr<IStream>* stream)
{
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream->ReleaseAndGetAddressOf());
    auto persist = AskFor<IPersistStreamInit>(dtm);
    if (SUCCEEDED(hr))
        hr = persist ? persist->Save(stream->Get(), TRUE) : E_NOINTERFACE;
    DispatchUntilQuiet();
    return hr == S_OK ? S_OK : (FAILED(hr) ? hr : E_FAIL);
}

// The last change document the DTM sent and the channel collection in it.
std::u16string LastChangeDocument(const CallLog& log)
{
    const auto changes = log.CallsOf("OnParameterChanged");
    return changes.empty() ? std::u16string() : changes.back().text;
}

void ShowCollection(const std::u16string& document)
{
    const std::size_t start = document.find(u"<ChannelCollection>");
    const std::size_t end = document.find(u"</ChannelCollection>");
    if (start == std::u16string::npos || end == std::u16string::npos) {
        DemoLine("  the change document holds no channel collection");
        return;
    }
    std::size_t channels = 0;
    for (std::size_t at = document.find(u"<Channel name", start); at < end; at = document.find(u"<Channel name", at + 1))
        ++channels;
    const std::u16string first = document.substr(start, document.find(u"\r\n", start) - start);
    DemoLine("  its ChannelCollection holds " + std::to_string(channels) + " channel(s), the first: " + WideToUtf8(first) +
             " ...");
}

// A DTM that the frame loads from a project stream: Load, Environment, Config.
class LoadedDtm {
public:
    LoadedDtm(IStream* project, const std::u16string& systemTag, FrameSettings settings)
    {
        ComObject<FrameContainer>* container = nullptr;
        hr_ = ComObject<FrameContainer>::CreateInstance(&container, log_, std::move(settings));
        if (FAILED(hr_))
            return;
        container_.Attach(static_cast<IFdtContainer*>(container));
        CLSID clsid{};
        hr_ = CLSIDFromProgID(kDtmProgId, &clsid);
        if (SUCCEEDED(hr_))
            hr_ = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dtm_.GetAddressOf()));
        auto persist = AskFor<IPersistStreamInit>(dtm_.Get());
        project->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        if (SUCCEEDED(hr_))
            hr_ = persist ? persist->Load(project) : E_NOINTERFACE;
        VARIANT_BOOL ok = hr_ == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
        const ScopedBstr tag(systemTag), user(UserInformationDocument(u"planningEngineer"));
        if (ok == VARIANT_TRUE)
            hr_ = dtm_->Environment(tag.Get(), container_.Get(), &ok);
        if (SUCCEEDED(hr_) && ok == VARIANT_TRUE)
            hr_ = dtm_->Config(user.Get(), &ok);
        hr_ = FAILED(hr_) ? hr_ : (ok == VARIANT_TRUE ? S_OK : E_FAIL);
        DispatchUntilQuiet();
    }
    ~LoadedDtm()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (dtm_)
            dtm_->PrepareToRelease(&ok);
        dtm_.Reset();
        DispatchUntilQuiet();
    }
    HRESULT Loaded() const { return hr_; }
    IDtm* Dtm() const { return dtm_.Get(); }
    const std::shared_ptr<CallLog>& Log() const { return log_; }

private:
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
    ComPtr<IFdtContainer> container_;
    ComPtr<IDtm> dtm_;
    HRESULT hr_ = E_FAIL;
};

void Keep(DemoContext& context, const CallLog& log)
{
    const auto calls = log.Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), calls.begin(), calls.end());
}

}  // namespace

bool ShowChannels(DemoContext& context)
{
    DocumentChecker checker;
    FrameSettings settings = FrameSession::DefaultSettings();
    ConfiguredDtm dtm(u"TT 301", u"planningEngineer", settings);
    if (!Step("a DTM configured by a planning engineer (state 8)", dtm.Configured()))
        return false;
    bool asExpected = ListChannels(dtm.Dtm(), *dtm.Log(), checker);

    ComPtr<IStream> project;
    asExpected = Step("project saved (IPersistStreamInit::Save)", SaveProject(dtm.Dtm(), &project)) && asExpected;
    ShowCollection(LastChangeDocument(*dtm.Log()));

    // A configuration tool sets three modules while a child DTM hangs under the first channel.
    dtm.Settings().childDtms[u"TT 301/ChannelId_M0_C0"] = {u"TT 401"};
    const ComPtr<IUnknown> kept = Object(Channels(dtm.Dtm()), u"ChannelId_M0_C0");
    auto modules = AskFor<IModuleConfiguration>(dtm.Dtm());
    const ScopedBstr configuration(kThreeModules);
    asExpected = Step("three modules set by a configuration tool (IModuleConfiguration::SetModuleConfiguration)",
                      modules ? modules->SetModuleConfiguration(configuration.Get()) : E_NOINTERFACE) &&
                 asExpected;
    const std::vector<Channel> rebuilt = Channels(dtm.Dtm());
    const bool keptObject = Object(rebuilt, u"ChannelId_M0_C0").Get() == kept.Get();
    DemoLine("  the channels now: " + Names(rebuilt));
    DemoLine(std::string("  ChannelId_M0_C0, under which the child DTM TT 401 hangs, ") +
             (keptObject ? "kept its channel object" : "LOST its channel object"));
    asExpected = ListChannels(dtm.Dtm(), *dtm.Log(), checker) && keptObject && rebuilt.size() == 5 && asExpected;

    asExpected = Step("project saved again", SaveProject(dtm.Dtm(), &project)) && asExpected;
    const std::u16string change = LastChangeDocument(*dtm.Log());
    ShowCollection(change);

    {
        // Its frame's user answers Yes when asked.
        FrameSettings answering = FrameSession::DefaultSettings();
        answering.dialogButton = u"buttonYes";
        LoadedDtm loaded(project.Get(), u"TT 303", answering);
        asExpected = Step("the project loaded into a new DTM (Load, Environment, Config)", loaded.Loaded()) && asExpected;
        const std::vector<Channel> channels = Channels(loaded.Dtm());
        DemoLine("  its channels: " + Names(channels));
        asExpected = asExpected && channels.size() == 5 && channels.back().name == u"ChannelId_M2_C0";

        // The frame hands the change document of the first DTM to a second one.
        ConfiguredDtm second(u"TT 302", u"planningEngineer", settings);
        auto events = AskFor<IFdtEvents>(second.Dtm());
        const ScopedBstr tag(u"TT 301"), document(change);
        const HRESULT told = events ? events->OnParameterChanged(tag.Get(), document.Get()) : E_NOINTERFACE;
        const std::vector<Channel> taken = Channels(second.Dtm());
        DemoLine("  IFdtEvents::OnParameterChanged of a second DTM with that document -> " + HresultText(told) +
                 "; its channels: " + Names(taken));
        asExpected = asExpected && told == S_OK && Names(taken) == Names(rebuilt);
        Keep(context, *second.Log());

        // Released while the third module's channel has an open connection: the channel is told
        // to close it (9990) and ends the request from a thread of its own.
        auto control = AskFor<IProcessChannelControl>(Object(channels, u"ChannelId_M2_C0").Get());
        if (control) {
            control->SetActiveConnections(1, VT_UI4);
            control->SetCloseBehaviour(CloseBehaviour::AfterDelay, 50);
        }
        VARIANT_BOOL released = VARIANT_FALSE;
        const HRESULT hr = loaded.Dtm()->PrepareToRelease(&released);
        ScopedBstr calls;
        ScopedVariant connections;
        if (control) {
            control->GetCalls(calls.Receive());
            AskFor<IChannelObject>(control.Get())->GetActiveConnections(connections.Receive());
        }
        const bool closed = std::u16string(calls.View()).find(u"Execute 9990") != std::u16string::npos &&
                            connections.type() == VT_UI4 && connections.Get().ulVal == 0;
        const auto asked = loaded.Log()->CallsOf("UserDialog");
        const bool question = asked.size() == 1 && asked[0].text.find(u"active connections") != std::u16string::npos;
        DemoLine(std::string("  the DTM asked the frame's user through IFdtDialog::UserDialog whether to end the "
                             "connections: ") +
                 (question ? "asked, the user answered Yes" : "NOT asked"));
        DemoLine("  IDtm::PrepareToRelease with an open connection on ChannelId_M2_C0 -> " + HresultText(hr) +
                 (released == VARIANT_TRUE ? ", TRUE" : ", FALSE") + "; the channel " +
                 (closed ? "was told to close it (9990) and closed it" : "was NOT told to close it"));
        asExpected = asExpected && hr == S_OK && released == VARIANT_TRUE && closed && question;
        Keep(context, *loaded.Log());
    }
    Keep(context, *dtm.Log());
    return asExpected;
}

}  // namespace frame
