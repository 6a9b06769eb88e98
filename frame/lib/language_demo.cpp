#include "lib/language_demo.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "interfaces/IDtm.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/ITranslationSource.h"
#include "lib/dtm_life.h"
#include "lib/frame_container.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/persist/persist.h"
#include "platform/system/system.h"

namespace frame {
namespace {

constexpr char16_t kSystemTag[] = u"K7140 language demo";
// The analog input block's target mode: its name and its first mode entry are translated.
constexpr ULONG kTargetMode = 850;
constexpr ULONG kNameField = 0x4;
constexpr ULONG kEnumerationField = 0x10000;

std::string LanguageName(ULONG lcid)
{
    switch (lcid) {
    case 1031: return std::to_string(lcid) + " (German)";
    case 1033: return std::to_string(lcid) + " (English)";
    case 1036: return std::to_string(lcid) + " (French)";
    default: return std::to_string(lcid);
    }
}

// Dispatches the frame's messages until told is true, or a while has passed.
template <class Told>
void DispatchUntil(Told told)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!told() && std::chrono::steady_clock::now() < until) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// The target mode's name and first enumeration entry, as a page would read them.
std::string TargetModeTexts(IParameterAttributes* attributes)
{
    ScopedVariant name;
    ScopedVariant entries;
    attributes->GetParameterAttribute(ScopedVariant(kTargetMode), ScopedVariant(kNameField), name.Receive());
    attributes->GetParameterAttribute(ScopedVariant(kTargetMode), ScopedVariant(kEnumerationField), entries.Receive());
    std::string text = "parameter " + std::to_string(kTargetMode) + " is named \"" +
                       (name.type() == VT_BSTR ? WideToUtf8(name.Get().bstrVal) : std::string()) + "\"";
    if (entries.type() == (VT_ARRAY | VT_BSTR)) {
        SafeArrayAccess<BSTR> access(entries.Get().parray);
        if (access.Ok() && !access.Data().empty())
            text += ", its first mode entry is \"" + WideToUtf8(access.Data()[0]) + "\"";
    }
    return text;
}

bool Expect(const std::string& what, bool ok)
{
    DemoLine((ok ? "  ok    " : "  FAILED ") + what);
    return ok;
}

// A new DTM with its data, its environment and a user role, as the frame has it before work.
bool GiveData(IUnknown* dtm, IFdtContainer* container)
{
    ComPtr<IPersistStreamInit> persist;
    ComPtr<IDtm> fdt;
    if (FAILED(dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()))) ||
        FAILED(dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()))) || FAILED(persist->InitNew()))
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    return SUCCEEDED(fdt->Environment(ScopedBstr(kSystemTag).Get(), container, &ok)) && ok == VARIANT_TRUE &&
           SUCCEEDED(fdt->InitNew(ScopedBstr(kK7140DeviceType).Get(), &ok)) && ok == VARIANT_TRUE &&
           SUCCEEDED(fdt->Config(ScopedBstr(UserInformationDocument(u"planningEngineer")).Get(), &ok)) &&
           ok == VARIANT_TRUE;
}

}  // namespace

bool ShowLanguages(DemoContext& context)
{
    auto log = std::make_shared<CallLog>();
    ComPtr<IFdtContainer> container;
    ComPtr<IUnknown> dtm;
    CLSID clsid{};
    if (FAILED(ComObject<FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()), log,
                                                         FrameSession::DefaultSettings())) ||
        FAILED(CLSIDFromProgID(kDtmProgId, &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dtm.GetAddressOf()))))
        return Expect("a DTM for the language demo", false);
    ComPtr<IDtm> fdt;
    ComPtr<ITranslationSource> source;
    ComPtr<IParameterAttributes> attributes;
    dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()));
    dtm->QueryInterface(IID_PPV_ARGS(source.GetAddressOf()));
    dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()));
    if (!fdt || !source || !attributes || !GiveData(dtm.Get(), container.Get()))
        return Expect("the DTM configured for the language demo", false);
    // Config's own OnFunctionChanged arrives through the worker: it is in before the first
    // switch, so that the lines below each switch name only what that switch caused.
    DispatchUntil([&] {
        for (const auto& call : log->Calls())
            if (call.method == "OnFunctionChanged")
                return true;
        return false;
    });

    const std::filesystem::path file =
        std::filesystem::path(context.session.ModuleFile()).parent_path() / "K7140PA_Translation.xml";
    DemoLine("  translation file beside the module: " + file.string());
    LONG count = 0;
    source->GetLanguageCount(&count);
    std::string languages;
    for (LONG index = 0; index < count; ++index) {
        ULONG lcid = 0;
        if (SUCCEEDED(source->GetLanguageLcid(index, &lcid)))
            languages += (languages.empty() ? "" : ", ") + LanguageName(lcid);
    }
    DemoLine("  the file lists " + std::to_string(count) + " language(s): " + languages);
    const std::string english = TargetModeTexts(attributes.Get());
    DemoLine("  before: " + english);

    struct Switch {
        LONG lcid;
        VARIANT_BOOL expected;
    };
    bool asExpected = true;
    std::string last;
    for (const Switch change : {Switch{1031, VARIANT_TRUE}, Switch{1036, VARIANT_FALSE}, Switch{1033, VARIANT_TRUE}}) {
        const std::size_t seen = log->Count();
        VARIANT_BOOL result = VARIANT_FALSE;
        const HRESULT hr = fdt->SetLanguage(change.lcid, &result);
        if (result == VARIANT_TRUE)
            DispatchUntil([&] { return log->Count() > seen; });
        DemoLine("  SetLanguage(" + std::to_string(change.lcid) + ") -> " + HresultText(hr) +
                 (result == VARIANT_TRUE ? ", TRUE" : ", FALSE"));
        const auto calls = log->Calls();
        for (std::size_t i = seen; i < calls.size(); ++i)
            if (calls[i].method == "OnFunctionChanged")
                DemoLine("    the DTM told the frame IDtmEvents::OnFunctionChanged(\"" + WideToUtf8(calls[i].systemTag) +
                         "\")" + (calls[i].thread == log->FrameThread() ? "" : " on another thread"));
        last = TargetModeTexts(attributes.Get());
        DemoLine("    " + last);
        asExpected = asExpected && result == change.expected;
    }
    asExpected = Expect("English again restores the texts", last == english) && asExpected;

    VARIANT_BOOL released = VARIANT_FALSE;
    fdt->PrepareToRelease(&released);
    const auto told = log->Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), told.begin(), told.end());
    return asExpected;
}

}  // namespace frame
