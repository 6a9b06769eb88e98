// The built module with the translation file beside it: its texts equal a DTM's without a file
// until the frame switches the language, and come back exactly when it switches back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interfaces/IDtm.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/ITranslationSource.h"
#include "lib/dtm_life.h"
#include "lib/frame_session.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/persist/persist.h"
#include "platform/registry/registry_text.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "xml/enum_list.h"

namespace {

namespace fs = std::filesystem;

struct RecordTexts {
    ULONG id = 0;
    std::u16string name;
    std::u16string description;
    std::vector<std::pair<LONG, std::u16string>> entries;  // as GetEnumEntryAt reads them

    bool operator==(const RecordTexts&) const = default;
};

std::u16string TextOf(const VARIANT& value)
{
    return value.vt == VT_BSTR && value.bstrVal != nullptr ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal))
                                                           : std::u16string();
}

// The names, descriptions and enumeration entries of every record, in catalogue order.
std::vector<RecordTexts> Texts(IUnknown* dtm)
{
    ComPtr<IParameterAttributes> attributes;
    EXPECT_EQ(dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf())), S_OK);
    ScopedVariant count;
    attributes->GetParameterCount(count.Receive());
    std::vector<RecordTexts> records;
    for (ULONG index = 0; index < count.Get().ulVal; ++index) {
        ScopedVariant id;
        attributes->GetParameterIdAt(ScopedVariant(index), id.Receive());
        RecordTexts record;
        record.id = id.Get().ulVal;
        const auto Read = [&](ULONG mask) {
            ScopedVariant value;
            attributes->GetParameterAttribute(id, ScopedVariant(mask), value.Receive());
            return value;
        };
        record.name = TextOf(Read(0x4));
        record.description = TextOf(Read(0x8000));
        const ScopedVariant list = Read(0x10000);
        ULONG entries = 0;
        if (SUCCEEDED(k7140::GetEnumEntryCount(list.Get(), &entries)))
            for (ULONG i = 0; i < entries; ++i) {
                LONG value = 0;
                ScopedBstr text;
                EXPECT_EQ(k7140::GetEnumEntryAt(list.Get(), i, &value, text.Receive()), S_OK);
                record.entries.emplace_back(value, text.View());
            }
        records.push_back(std::move(record));
    }
    return records;
}

LONG SetTranslationPath(const fs::path& folder)
{
    return RegWriteText(HKEY_LOCAL_MACHINE, u"Software\\Norvel\\K71.40 PA DTM\\Files", u"TranslationPath",
                        Utf8ToWide(folder.string()));
}

// Takes a new DTM to its configured state 8, where the frame may set its language.
void GiveData(frame::FrameSession& session)
{
    ComPtr<IPersistStreamInit> persist;
    ComPtr<IDtm> dtm;
    ASSERT_EQ(session.Dtm()->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf())), S_OK);
    ASSERT_EQ(session.Dtm()->QueryInterface(IID_PPV_ARGS(dtm.GetAddressOf())), S_OK);
    ASSERT_EQ(persist->InitNew(), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm->Environment(ScopedBstr(u"TT 14").Get(), session.Container(), &ok), S_OK);
    ASSERT_EQ(dtm->InitNew(ScopedBstr(frame::kK7140DeviceType).Get(), &ok), S_OK);
    ASSERT_EQ(dtm->Config(ScopedBstr(frame::UserInformationDocument(u"planningEngineer")).Get(), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
}

TEST(TranslationInTheModule, SwitchesEveryTextAndBackExactly)
{
    ScopedRegistryFile registry;
    frame::FrameSession session;
    ASSERT_EQ(session.RegisterModule(), S_OK);

    // A DTM that finds no file, then one with the file beside the module.
    const fs::path empty = fs::path(::testing::TempDir()) / ("k7140-no-translation-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    ASSERT_EQ(SetTranslationPath(empty), ERROR_SUCCESS);
    ASSERT_EQ(session.CreateDtm(frame::kDtmProgId), S_OK);
    // Config's relations give the sensor and channel lists the entries the data set allows:
    // the texts are compared between configured DTMs.
    GiveData(session);
    const std::vector<RecordTexts> builtIn = Texts(session.Dtm());
    {
        ComPtr<IDtm> first;
        ASSERT_EQ(session.Dtm()->QueryInterface(IID_PPV_ARGS(first.GetAddressOf())), S_OK);
        VARIANT_BOOL released = VARIANT_FALSE;
        ASSERT_EQ(first->PrepareToRelease(&released), S_OK);
    }
    session.ReleaseDtm();
    fs::remove_all(empty);
    ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, u"Software\\Norvel"), ERROR_SUCCESS);

    ASSERT_EQ(session.CreateDtm(frame::kDtmProgId), S_OK);
    ComPtr<ITranslationSource> source;
    ASSERT_EQ(session.Dtm()->QueryInterface(IID_PPV_ARGS(source.GetAddressOf())), S_OK);
    LONG languages = 0;
    ASSERT_EQ(source->GetLanguageCount(&languages), S_OK);
    ASSERT_EQ(languages, 2);
    ASSERT_EQ(builtIn.size(), 911u);
    GiveData(session);
    EXPECT_TRUE(Texts(session.Dtm()) == builtIn);  // loading English changed no text

    ComPtr<IDtm> dtm;
    ASSERT_EQ(session.Dtm()->QueryInterface(IID_PPV_ARGS(dtm.GetAddressOf())), S_OK);
    session.Log()->Clear();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm->SetLanguage(1031, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_TRUE(k7140::test::PumpUntil([&] { return !session.Log()->CallsOf("OnFunctionChanged").empty(); }));
    const auto changed = session.Log()->CallsOf("OnFunctionChanged");
    EXPECT_EQ(changed[0].systemTag, u"TT 14");
    EXPECT_EQ(changed[0].thread, session.Log()->FrameThread());

    const std::vector<RecordTexts> german = Texts(session.Dtm());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < german.size(); ++i)
        differing += german[i] == builtIn[i] ? 0 : 1;
    EXPECT_EQ(differing, 4u);  // 348 (by name and an entry), 420, 850 and 877
    const auto target = std::find_if(german.begin(), german.end(), [](const RecordTexts& r) { return r.id == 850; });
    ASSERT_NE(target, german.end());
    EXPECT_EQ(target->name, u"Zielbetriebsart (AI 1)");
    EXPECT_EQ(target->entries[2], (std::pair<LONG, std::u16string>{128, u"Au\u00DFer Betrieb (O/S)"}));

    ok = VARIANT_TRUE;
    EXPECT_EQ(dtm->SetLanguage(1036, &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    ASSERT_EQ(dtm->SetLanguage(1033, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_TRUE(Texts(session.Dtm()) == builtIn);

    ASSERT_EQ(dtm->PrepareToRelease(&ok), S_OK);
    dtm = nullptr;
    source = nullptr;
    session.ReleaseDtm();
    EXPECT_EQ(session.Log()->OffThreadCalls(), 0u);
}

TEST(TranslationInTheModule, AModuleDeepInTheFileSystemKnowsItsWholePath)
{
    ScopedRegistryFile registry;
    // A folder whose path is far longer than 260 characters.
    fs::path folder = fs::path(::testing::TempDir()) / ("k7140-deep-" + std::to_string(::getpid()));
    const fs::path root = folder;
    for (int i = 0; i < 6; ++i)
        folder /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(folder);
    const fs::path built(frame::ModulePath());
    fs::copy_file(built, folder / built.filename());
    fs::copy_file(built.parent_path() / "K7140PA_Translation.xml", folder / "K7140PA_Translation.xml");
    const std::string modulePath = (folder / built.filename()).string();
    ASSERT_GT(modulePath.size(), 360u);
    {
        frame::FrameSession session(modulePath);
        ASSERT_EQ(session.RegisterModule(), S_OK);
        EXPECT_EQ(ClassesRootText(u"CLSID\\{9350914D-42F2-4F05-97F1-9BA86A57B4EE}\\InprocServer32"),
                  Utf8ToWide(modulePath));
        ASSERT_EQ(session.CreateDtm(frame::kDtmProgId), S_OK);
        ComPtr<ITranslationSource> source;
        ASSERT_EQ(session.Dtm()->QueryInterface(IID_PPV_ARGS(source.GetAddressOf())), S_OK);
        LONG languages = 0;
        EXPECT_EQ(source->GetLanguageCount(&languages), S_OK);  // the file beside it
        EXPECT_EQ(languages, 2);
        source = nullptr;
        session.ReleaseDtm();
        session.UnregisterModule();
    }
    CoFreeUnusedLibraries();
    fs::remove_all(root);
}

}  // namespace
