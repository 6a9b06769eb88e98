// IModuleConfiguration: the device's module configuration (parameter 103), the process
// channels rebuilt from it, and the channel topology of the parameter document.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/data_set_update.h"
#include "dtm/diagnostic_reporter.h"
#include "dtm/dtm_base.h"
#include "dtm/process_channels.h"
#include "interfaces/IChannelModule.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/channel_classes.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/format_bstr.h"
#include "xml/memory_failure.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr LONG kModuleConfigId = 103;
// The channel document's bit position and length are 16-bit unsigned numbers.
constexpr LONG kMaxBitNumber = 0xFFFF;

constexpr const OLECHAR* kReferenceTemplate = u"<fdt:ChannelReference idref = \"%s\" />";
constexpr const OLECHAR* kReferencesTemplate = u"<fdt:ChannelReferences> %s </fdt:ChannelReferences>";
constexpr std::u16string_view kReferenceWrapperStart = u"<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
constexpr std::u16string_view kReferenceWrapperEnd = u"</FDT>";
constexpr const OLECHAR* kModuleStartTemplate =
    u"\t<InternalChannel fdt:readAccess=\"1\" fdt:writeAccess=\"0\">\n\t\t<Module moduleId=\"%d\" "
    u"moduleTypeId=\"%d\" slot=\"%d\" configurationData=\"%s\">\n\t\t\t<fdt:VersionInformation\n\t\t\t  "
    u"name=\"%s\"\n\t\t\t  vendor=\"Norvel\"\n\t\t\t  version=\"1.11\"\n\t\t\t  date=\"2007-09-17\"\n\t\t\t/>"
    u"\n\t\t\t\t<fdt:ChannelReferences>\n%s\n";
constexpr std::u16string_view kModuleEnd = u"\t\t\t\t</fdt:ChannelReferences>\n\t\t</Module>\n\t</InternalChannel>\n";
constexpr const OLECHAR* kTopologyTemplate =
    u"\t<InternalTopology fdt:readAccess=\"1\" fdt:writeAccess=\"0\">\n%s\n\t</InternalTopology>\n";

// One DP channel of a module as the configuration gives it.
struct DpChannel {
    std::u16string tag;  // empty: the channel gets its default tag
    std::u16string dataType;
    std::u16string signalType;
    LONG bitLength = 0;
};

// The text of the node that xpath selects below node; found false when there is none or it
// cannot be read. Only a failure for memory is answered.
HRESULT ReadOptionalText(std::u16string* text, bool* found, IXMLDOMNode* node, const OLECHAR* xpath)
{
    *found = false;
    text->clear();
    if (node == nullptr || xpath == nullptr || *xpath == 0)
        return S_OK;
    const ScopedBstr query(xpath);
    if (query.Get() == nullptr)
        return E_OUTOFMEMORY;
    ComPtr<IXMLDOMNode> selected;
    HRESULT hr = node->selectSingleNode(query.Get(), selected.GetAddressOf());
    if (FAILED(hr) || selected == nullptr)
        return MemoryFailureOr(hr, S_OK);
    ScopedBstr value;
    if (FAILED(hr = selected->get_text(value.Receive())))
        return MemoryFailureOr(hr, S_OK);
    text->assign(value.View());
    *found = true;
    return S_OK;
}

// A whole decimal integer of 32 bits, as written (an optional minus and digits only).
bool ParseInteger(std::u16string_view text, LONG* value)
{
    bool negative = false;
    if (!text.empty() && text.front() == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10)
        return false;
    long long number = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    number = negative ? -number : number;
    if (number < -2147483648LL || number > 2147483647LL)
        return false;
    *value = static_cast<LONG>(number);
    return true;
}

// Pairs of hexadecimal digits, as a bin.hex value holds them.
bool IsHexPairs(std::u16string_view text)
{
    if (text.size() % 2 != 0)
        return false;
    for (const char16_t c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// The nodes of xpath below node, in document order.
HRESULT SelectAll(IXMLDOMNode* node, const OLECHAR* xpath, std::vector<ComPtr<IXMLDOMNode>>* nodes)
{
    const ScopedBstr query(xpath);
    return CollectXmlNodes(node, query.Get(), nodes);
}

// The DP channels of every module, read and checked whole before anything changes: a
// bitLength that is no integer (or that the channel document cannot hold), a @config that is
// not hexadecimal pairs and a @moduleId that is not a non-negative integer are reported.
HRESULT ReadModuleConfiguration(DtmMembers& m, IXMLDOMDocument2* document, std::vector<std::vector<DpChannel>>* modules)
{
    std::vector<ComPtr<IXMLDOMNode>> moduleNodes;
    HRESULT hr = SelectAll(document, u"//Module", &moduleNodes);
    if (FAILED(hr))
        return hr;
    LONG positions[2] = {0, 0};  // input channels and all others are counted apart
    for (std::size_t mi = 0; mi < moduleNodes.size(); ++mi) {
        IXMLDOMNode* module = moduleNodes[mi].Get();
        std::u16string text;
        bool found = false;
        LONG number = 0;
        if (FAILED(hr = ReadOptionalText(&text, &found, module, u"@moduleId")))
            return hr;
        if (found && (!ParseInteger(text, &number) || number < 0)) {
            ReportMessage(m, "SetModuleConfiguration: the moduleId of module %d is not a non-negative integer",
                          static_cast<int>(mi));
            return E_INVALIDARG;
        }
        if (FAILED(hr = ReadOptionalText(&text, &found, module, u"@config")))
            return hr;
        if (found && !IsHexPairs(text)) {
            ReportMessage(m, "SetModuleConfiguration: the config of module %d is not hexadecimal", static_cast<int>(mi));
            return E_INVALIDARG;
        }
        std::vector<ComPtr<IXMLDOMNode>> channelNodes;
        hr = SelectAll(module, u"ChannelList/DPChannel", &channelNodes);
        if (FAILED(hr))
            return hr;
        std::vector<DpChannel> channels;
        for (std::size_t ci = 0; ci < channelNodes.size(); ++ci) {
            DpChannel channel;
            IXMLDOMNode* node = channelNodes[ci].Get();
            if (FAILED(hr = ReadOptionalText(&channel.tag, &found, node, u"@tag")) ||
                FAILED(hr = ReadOptionalText(&channel.dataType, &found, node, u"@dataType")) ||
                FAILED(hr = ReadOptionalText(&channel.signalType, &found, node, u"@signalType")) ||
                FAILED(hr = ReadOptionalText(&text, &found, node, u"DpAddress/@bitLength")))
                return hr;
            LONG& position = positions[channel.signalType == u"input" ? 0 : 1];
            if (found && (!ParseInteger(text, &channel.bitLength) || channel.bitLength < 0 ||
                          channel.bitLength > kMaxBitNumber || position + channel.bitLength > kMaxBitNumber)) {
                ReportMessage(m, "SetModuleConfiguration: the bitLength of channel %d of module %d is not a bit count",
                              static_cast<int>(ci), static_cast<int>(mi));
                return E_INVALIDARG;
            }
            position += channel.bitLength;
            channels.push_back(std::move(channel));
        }
        modules->push_back(std::move(channels));
    }
    return S_OK;
}

// A module of the configuration as the topology writes it. A moduleTypeId that is no
// non-negative integer is 0 and a configuration that is not hexadecimal pairs empty, so that
// the document keeps to its ui4 and bin.hex types; the texts are escaped.
struct ModuleFacts {
    LONG typeId = 0;
    std::u16string configuration;
    std::u16string name;
};

HRESULT ReadModuleFacts(IXMLDOMNode* module, ModuleFacts* facts)
{
    std::u16string value;
    bool found = false;
    HRESULT hr = ReadOptionalText(&value, &found, module, u"@moduleId");
    if (FAILED(hr))
        return hr;
    if (!found || !ParseInteger(value, &facts->typeId) || facts->typeId < 0)
        facts->typeId = 0;
    if (FAILED(hr = ReadOptionalText(&value, &found, module, u"@config")))
        return hr;
    if (IsHexPairs(value))
        facts->configuration = EscapedXmlText(value);
    if (FAILED(hr = ReadOptionalText(&value, &found, module, u"@name")))
        return hr;
    facts->name = EscapedXmlText(value);
    return S_OK;
}

// The modules of the configuration value, when it is XML that loads; *failed tells a text
// that was loaded and did not load (the handler has reported why). Only a failure for memory
// is answered: the topology cannot be built then.
HRESULT ConfiguredModules(DtmMembers& m, const VARIANT& value, std::vector<ModuleFacts>* modules, bool* failed)
{
    *failed = false;
    modules->clear();
    if (value.vt != VT_BSTR || SysStringLen(value.bstrVal) == 0 || value.bstrVal[0] != u'<' || m.xmlHandler == nullptr)
        return S_OK;
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = m.xmlHandler->LoadXMLDocument(value.bstrVal, document.GetAddressOf(), &loaded);
    if (IsMemoryFailure(hr))
        return hr;
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        *failed = true;
        return S_OK;
    }
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    hr = SelectAll(document.Get(), u"//Module", &nodes);
    if (FAILED(hr))
        return MemoryFailureOr(hr, S_OK);
    for (const ComPtr<IXMLDOMNode>& node : nodes) {
        ModuleFacts facts;
        if (FAILED(hr = ReadModuleFacts(node.Get(), &facts)))
            return hr;
        modules->push_back(std::move(facts));
    }
    return S_OK;
}

// The start of a module's InternalChannel element with its first reference line.
HRESULT ModuleStart(const ModuleFacts& module, LONG index, std::u16string_view referenceLine, std::u16string* text)
{
    const std::u16string line(referenceLine);
    ScopedBstr start;
    const HRESULT hr =
        FormatBstr(start.Receive(), kModuleStartTemplate, static_cast<int>(index), static_cast<int>(module.typeId),
                   static_cast<int>(index), module.configuration.c_str(), module.name.c_str(), line.c_str());
    if (SUCCEEDED(hr))
        text->assign(start.View());
    return hr;
}

std::u16string_view TextOf(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// The module index the named channel of the collection answers (-1 when it answers none);
// none for a channel the collection does not give or one without a module. Only a failure
// for memory is answered.
HRESULT ChannelModuleIndex(IFdtChannelCollection* collection, const std::u16string& name, std::optional<LONG>* answered)
{
    answered->reset();
    ComPtr<IFdtChannel> channel;
    const ScopedVariant key(name);
    HRESULT hr = collection->Item(key, channel.GetAddressOf());
    if (FAILED(hr) || channel == nullptr)
        return MemoryFailureOr(hr, S_OK);
    ComPtr<IChannelModule> module;
    if (FAILED(channel->QueryInterface(IID_IChannelModule, reinterpret_cast<void**>(module.GetAddressOf()))) ||
        module == nullptr)
        return S_OK;
    LONG index = -1;
    if (IsMemoryFailure(hr = module->GetModuleIndex(&index)))
        return hr;
    *answered = index;
    return S_OK;
}

}  // namespace

// The texts of a channel topology and all they were built from: the module configuration's
// text (read with the handler's schemas as they stood), the channel references and the module
// index each referenced channel answered. Everything but the channels' answers is compared as
// it is, so a change of any kind (the value stored, channels added, removed or loaded) builds
// the topology anew; the channels are asked again on every call, their module index being
// theirs to change.
struct BuiltChannelTopology {
    ULONG schemaGeneration = 0;
    bool configurationIsText = false;
    std::u16string configuration;
    std::vector<ModuleFacts> modules;
    std::u16string channelReferences;
    std::vector<std::u16string> names;  // of the references, in order
    std::vector<std::optional<LONG>> moduleIndexes;  // what each answered
    std::optional<std::u16string> references;
    std::optional<std::u16string> topology;
};

namespace {

bool SameConfiguration(const BuiltChannelTopology& built, ULONG schemaGeneration, const VARIANT& value)
{
    const bool isText = value.vt == VT_BSTR;
    return built.schemaGeneration == schemaGeneration && built.configurationIsText == isText &&
           (!isText || built.configuration == TextOf(value.bstrVal));
}

HRESULT SameChannels(const BuiltChannelTopology& built, BSTR channelReferences, IFdtChannelCollection* collection,
                     bool* same)
{
    *same = false;
    if (built.channelReferences != TextOf(channelReferences))
        return S_OK;
    for (std::size_t i = 0; i < built.names.size(); ++i) {
        std::optional<LONG> answered;
        if (const HRESULT hr = ChannelModuleIndex(collection, built.names[i], &answered); FAILED(hr))
            return hr;
        if (answered != built.moduleIndexes[i])
            return S_OK;
    }
    *same = true;
    return S_OK;
}

// The references and topology texts of built's modules and the channel references; *failed
// tells references that did not load (reported).
HRESULT BuildChannelTopology(DtmMembers& m, BSTR channelReferences, IFdtChannelCollection* collection,
                             BuiltChannelTopology* built, bool* failed)
{
    *failed = false;
    built->channelReferences = TextOf(channelReferences);
    std::vector<std::u16string> moduleTexts(built->modules.size());
    std::u16string unassigned;
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    HRESULT hr = S_OK;
    if (!built->channelReferences.empty() && m.xmlHandler != nullptr) {
        const ScopedBstr wrapped(std::u16string(kReferenceWrapperStart) + built->channelReferences +
                                 std::u16string(kReferenceWrapperEnd));
        ComPtr<IXMLDOMDocument2> document;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        hr = m.xmlHandler->LoadXMLDocument(wrapped.Get(), document.GetAddressOf(), &loaded);
        if (FAILED(hr))
            return hr;
        if (loaded != VARIANT_TRUE) {
            *failed = true;
            m.xmlHandler->ParseError(document.Get());
        } else if (FAILED(hr = SelectAll(document.Get(), u"FDT/fdt:ChannelReferences/fdt:ChannelReference", &nodes))) {
            return hr;
        }
    }
    for (const ComPtr<IXMLDOMNode>& node : nodes) {
        std::u16string name;
        bool found = false;
        std::optional<LONG> answered;
        if (FAILED(hr = ReadOptionalText(&name, &found, node.Get(), u"@idref")) ||
            FAILED(hr = ChannelModuleIndex(collection, name, &answered)))
            return hr;
        built->names.push_back(name);
        built->moduleIndexes.push_back(answered);
        if (!answered)
            continue;
        const LONG index = *answered;
        const std::u16string escaped = EscapedXmlText(name);
        ScopedBstr line;
        hr = FormatBstr(line.Receive(), kReferenceTemplate, escaped.c_str());
        if (FAILED(hr))
            return hr;
        // A channel of no module, or of one the configuration does not hold, is unassigned.
        if (index < 0 || static_cast<std::size_t>(index) >= moduleTexts.size()) {
            unassigned += line.View();
            continue;
        }
        std::u16string& text = moduleTexts[static_cast<std::size_t>(index)];
        if (text.empty()) {
            hr = ModuleStart(built->modules[static_cast<std::size_t>(index)], index, line.View(), &text);
            if (FAILED(hr))
                return hr;
        } else {
            text += line.View();
        }
    }

    ScopedBstr referencesText, topologyText;
    if (!unassigned.empty() && FAILED(hr = FormatBstr(referencesText.Receive(), kReferencesTemplate, unassigned.c_str())))
        return hr;
    std::u16string modulesText;
    for (const std::u16string& text : moduleTexts)
        if (!text.empty())
            modulesText += text + std::u16string(kModuleEnd);
    if (!modulesText.empty() && FAILED(hr = FormatBstr(topologyText.Receive(), kTopologyTemplate, modulesText.c_str())))
        return hr;
    if (referencesText.Get() != nullptr)
        built->references.emplace(referencesText.View());
    if (topologyText.Get() != nullptr)
        built->topology.emplace(topologyText.View());
    return S_OK;
}

HRESULT HandOut(const std::optional<std::u16string>& text, BSTR* out)
{
    if (!text)
        return S_OK;
    *out = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT DtmBase::ModuleConfigurationValue(VARIANT* value)
{
    IParameterAccess* access = this;
    return access->GetParameterValue(ScopedVariant(kModuleConfigId), value);
}

HRESULT DtmBase::GetModuleConfiguration(BSTR* configuration)
{
    return ComBoundary([&]() -> HRESULT {
        if (configuration == nullptr)
            return E_INVALIDARG;
        ScopedVariant value;
        const HRESULT hr = ModuleConfigurationValue(value.Receive());
        if (FAILED(hr))
            return hr;
        if (value.type() != VT_BSTR)
            return E_FAIL;
        *configuration = SysAllocStringLen(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
        return *configuration != nullptr || value.Get().bstrVal == nullptr ? S_OK : E_OUTOFMEMORY;
    }, configuration);
}

HRESULT DtmBase::RemoveReferencedChannels(bool* removedAny)
{
    *removedAny = false;
    ScopedBstr references;
    HRESULT hr = static_cast<IChannelControl*>(this)->GetChannelReferences(references.Receive());
    if (FAILED(hr))
        return hr;
    if (references.Length() == 0)
        return S_OK;
    DtmMembers& m = Members();
    const ScopedBstr wrapped(std::u16string(kReferenceWrapperStart) + std::u16string(references.View()) +
                             std::u16string(kReferenceWrapperEnd));
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = m.xmlHandler->LoadXMLDocument(wrapped.Get(), document.GetAddressOf(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        if (document)
            m.xmlHandler->ParseError(document.Get());
        return S_OK;
    }
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    hr = SelectAll(document.Get(), u"FDT/fdt:ChannelReferences/fdt:ChannelReference", &nodes);
    if (FAILED(hr))
        return hr;
    for (const ComPtr<IXMLDOMNode>& node : nodes) {
        std::u16string name;
        bool found = false;
        if (FAILED(hr = ReadOptionalText(&name, &found, node.Get(), u"@idref")))
            return hr;
        const ScopedBstr key(name);
        VARIANT_BOOL removed = VARIANT_FALSE;
        // A channel with child DTMs under it stays.
        if (RemoveChannel(key.Get(), false, &removed) == S_OK && removed == VARIANT_TRUE)
            *removedAny = true;
    }
    return S_OK;
}

HRESULT DtmBase::SetModuleConfiguration(BSTR configuration)
{
    return ComBoundary([&]() -> HRESULT {
        if (configuration == nullptr)
            return E_INVALIDARG;
        DtmMembers& m = Members();
        if (m.xmlHandler == nullptr)
            return E_POINTER;
        ComPtr<IXMLDOMDocument2> document;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        HRESULT hr = m.xmlHandler->LoadXMLDocument(configuration, document.GetAddressOf(), &loaded);
        if (FAILED(hr))
            return hr;
        if (loaded != VARIANT_TRUE) {
            m.xmlHandler->ParseError(document.Get());
            return E_INVALIDARG;
        }
        // The configuration is read whole first: a broken one changes nothing.
        std::vector<std::vector<DpChannel>> modules;
        hr = ReadModuleConfiguration(m, document.Get(), &modules);
        if (FAILED(hr))
            return hr;
        IChannelLookup* lookup = this;

        // One bulk update: the frame is asked once to save the stored text and the new channels.
        const ScopedBulkUpdate bulk(static_cast<IChannelLookup*>(this));
        IParameterAccess* access = this;
        hr = access->SetParameterValue(ScopedVariant(kModuleConfigId),
                                       ScopedVariant(std::u16string_view(configuration, SysStringLen(configuration))));
        if (SUCCEEDED(hr)) {
            bool removedAny = false;
            RemoveReferencedChannels(&removedAny);
            LONG number = 0;
            LONG positions[2] = {0, 0};
            for (std::size_t mi = 0; mi < modules.size(); ++mi) {
                for (std::size_t ci = 0; ci < modules[mi].size(); ++ci, ++number) {
                    const DpChannel& channel = modules[mi][ci];
                    const LONG moduleIndex = static_cast<LONG>(mi);
                    const std::u16string id = ProcessChannelName(u"ChannelId_M", moduleIndex, static_cast<LONG>(ci));
                    const std::u16string tag =
                        channel.tag.empty() ? ProcessChannelName(u"ChannelTag_M", moduleIndex, static_cast<LONG>(ci)) : channel.tag;
                    LONG& position = positions[channel.signalType == u"input" ? 0 : 1];
                    const ProcessChannelFields fields{tag, id, number, channel.dataType, channel.signalType, position,
                                                      channel.bitLength};
                    position += channel.bitLength;
                    ScopedBstr text;
                    if (FAILED(FormatProcessChannelDocument(fields, text.Receive())))
                        continue;
                    const ScopedBstr name(id);
                    AddConfiguredChannel(lookup, moduleIndex, name.Get(), CLSID_ProcessChannel, text.Get(), 0);
                }
            }
            // Channels that went are a change of the collection even when none came instead.
            if (removedAny)
                SetChannelFlag(VARIANT_TRUE);
        }
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT DtmBase::GetChannelTopology(BSTR* references, BSTR* topology)
{
    return ComBoundary([&]() -> HRESULT {
        if (references == nullptr || topology == nullptr)
            return E_POINTER;
        *references = nullptr;
        *topology = nullptr;
        DtmMembers& m = Members();
        ScopedVariant configuration;
        HRESULT hr = ModuleConfigurationValue(configuration.Receive());
        if (FAILED(hr))
            return hr;
        // Held for the calls below, which reach channel objects that may call this again.
        const std::shared_ptr<const BuiltChannelTopology> built = channelTopology_;
        const ULONG schemaGeneration = m.xmlHandler != nullptr ? m.xmlHandler->SchemaGeneration() : 0;
        const bool sameConfiguration = built != nullptr && SameConfiguration(*built, schemaGeneration, configuration.Get());
        bool failed = false;
        std::vector<ModuleFacts> modules;
        if (!sameConfiguration && FAILED(hr = ConfiguredModules(m, configuration.Get(), &modules, &failed)))
            return hr;

        ComPtr<IFdtChannelCollection> collection;
        hr = GetChannels(collection.GetAddressOf());
        if (FAILED(hr))
            return hr;
        if (collection == nullptr)
            return E_FAIL;
        LONG count = 0;
        hr = collection->get_Count(&count);
        if (FAILED(hr))
            return hr;
        if (count <= 0)
            return S_OK;

        ScopedBstr channelReferences;
        hr = static_cast<IChannelControl*>(this)->GetChannelReferences(channelReferences.Receive());
        if (FAILED(hr))
            return hr;
        bool sameChannels = false;
        if (sameConfiguration && FAILED(hr = SameChannels(*built, channelReferences.Get(), collection.Get(), &sameChannels)))
            return hr;
        if (sameChannels) {
            if (FAILED(hr = HandOut(built->references, references)) || FAILED(hr = HandOut(built->topology, topology))) {
                SysFreeString(*references);
                *references = nullptr;
            }
            return hr;
        }
        auto fresh = std::make_shared<BuiltChannelTopology>();
        fresh->modules = sameConfiguration ? built->modules : std::move(modules);
        bool referencesFailed = false;
        hr = BuildChannelTopology(m, channelReferences.Get(), collection.Get(), fresh.get(), &referencesFailed);
        if (FAILED(hr))
            return hr;
        fresh->schemaGeneration = schemaGeneration;
        fresh->configurationIsText = configuration.type() == VT_BSTR;
        if (fresh->configurationIsText)
            fresh->configuration = TextOf(configuration.Get().bstrVal);
        // Kept only when both documents loaded against the schemas it names, so that every call
        // reports one that does not.
        const bool keep = !failed && !referencesFailed && m.xmlHandler != nullptr &&
                          m.xmlHandler->SchemaGeneration() == schemaGeneration;
        const std::shared_ptr<const BuiltChannelTopology> made = std::move(fresh);
        channelTopology_ = keep ? made : nullptr;
        if (FAILED(hr = HandOut(made->references, references)) || FAILED(hr = HandOut(made->topology, topology))) {
            SysFreeString(*references);
            *references = nullptr;
        }
        return hr;
    }, references, topology);
}

}  // namespace k7140
