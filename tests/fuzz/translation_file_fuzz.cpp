// The translation file (UTF-8 text), as ITranslationSource::LoadTranslationDocument takes it
// once the file is read. A file that loads selects each language it lists and translates the
// DTM's texts in it; the parameter and PARAMETERS documents the DTM then writes still load,
// and the about file stays in the translation folder.
#include "fuzz_support.h"
#include "interfaces/IAboutInformation.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/ILanguageSupport.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IStateControl.h"
#include "interfaces/ITranslatable.h"
#include "interfaces/ITranslationSource.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "xml/module_folders.h"

using namespace k7140;
using namespace k7140::fuzz;

namespace {

void RequireLoads(BSTR document, const char* property)
{
    ComPtr<IXMLDOMDocument2> dom;
    Require(MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(dom.GetAddressOf())) == S_OK, "a document can be made");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    Require(dom->loadXML(document, &loaded) == S_OK && loaded == VARIANT_TRUE, property);
}

// The documents that carry translated texts: every parameter with its name, in the FDT
// parameter document and in the PARAMETERS document.
void RequireDocumentsLoad(IUnknown* dtm)
{
    ComPtr<IDtmParameter> parameters;
    Require(SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(parameters.GetAddressOf()))), "the DTM has IDtmParameter");
    ScopedBstr document;
    if (parameters->GetParameters(nullptr, document.Receive()) == S_OK)
        RequireLoads(document.Get(), "a parameter document with translated names loads");
    ComPtr<IParameterDocument> changed;
    Require(SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(changed.GetAddressOf()))), "the DTM has IParameterDocument");
    ScopedBstr values;
    if (changed->GetParameterDocument(values.Receive()) == S_OK)
        RequireLoads(values.Get(), "a PARAMETERS document with translated names loads");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const ComPtr<IUnknown> dtm = NewDtm(true);
    ComPtr<IStateControl> state;
    Require(SUCCEEDED(dtm.As(&state)), "the DTM has IStateControl");
    state->SetState(8);  // configured: it writes its documents
    // Changed values, so that the PARAMETERS document of the changes names their parameters.
    ComPtr<IParameterAccess> access;
    Require(SUCCEEDED(dtm.As(&access)), "the DTM has IParameterAccess");
    for (ULONG id : {317u, 877u})
        access->SetParameterValue(ScopedVariant(id).Get(), ScopedVariant(id == 317u ? LONG{0} : LONG{1001}).Get());
    ComPtr<ITranslationSource> source;
    ComPtr<ILanguageSupport> languages;
    ComPtr<ITranslatable> translatable;
    Require(SUCCEEDED(dtm.As(&source)) && SUCCEEDED(dtm.As(&languages)) && SUCCEEDED(dtm.As(&translatable)),
            "the DTM has its localization interfaces");

    const ScopedBstr text(Utf8Text(data, size));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(source->LoadTranslationDocument(text.Get(), &loaded)) || loaded != VARIANT_TRUE)
        return 0;
    LONG count = 0;
    source->GetLanguageCount(&count);
    // A file may list a great many; the first few are enough to translate in each.
    for (LONG index = 0; index < count && index < 4; ++index) {
        ULONG lcid = 0;
        if (source->GetLanguageLcid(index, &lcid) != S_OK)
            continue;
        VARIANT_BOOL selected = VARIANT_FALSE;
        languages->SelectLanguage(static_cast<LONG>(lcid), &selected);
        translatable->Translate(static_cast<LONG>(lcid));
        RequireDocumentsLoad(dtm.Get());
    }

    ComPtr<IAboutInformation> about;
    Require(SUCCEEDED(dtm.As(&about)), "the DTM has IAboutInformation");
    ScopedBstr path;
    if (about->GetAboutFilePath(path.Receive()) == S_OK) {
        const std::u16string folder = GetTranslationFolder();
        const std::u16string_view file = path.View();
        Require(file.substr(0, folder.size()) == folder &&
                    file.substr(folder.size()).find_first_of(u"\\/:") == std::u16string_view::npos &&
                    file.find(u"..", folder.size()) == std::u16string_view::npos,
                "the about file lies in the translation folder");
    }
    return 0;
}
