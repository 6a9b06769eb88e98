// Many DTMs in one process share the catalogue's constant parts and, between DTMs that
// loaded the same translation file, the parsed file and the English texts. Whatever one DTM
// changes (values, ranges, enumerations, flags, names, its language) another reads exactly
// what a lone DTM reads, in whatever apartment thread it lives and however many DTMs are
// created and released at the same time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dataset/persist_stream_bytes.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/ILanguageSupport.h"
#include "lib/channel_components.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterValidation.h"
#include "interfaces/ITranslatable.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "platform/registry/registry_text.h"
#include "support/registry_test_file.h"
#include "support/variant_description.h"
#include "xml/module_folders.h"
#include "xml/variant_test_support.h"

namespace k7140 {
namespace {

using testing::DescribeVariant;
using testing::TextList;
namespace fs = std::filesystem;

// The test's apartment and a registry file of its own, with the frame's channel components
// installed in it as a frame installs them beside the DTM: a new data set creates its channel
// store from them.
struct TestRegistry {
    TestRegistry()
    {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(frame::RegisterChannelComponentsOnce(), S_OK);
    }
    ~TestRegistry() { CoUninitialize(); }
    ScopedRegistryFile file;
};

// A DTM created as the module creates it and given a new data set.
struct Dtm {
    Dtm()
    {
        ComObject<Quortex_6620_Revision_2>* object = nullptr;
        EXPECT_EQ(ComObject<Quortex_6620_Revision_2>::CreateInstance(&object), S_OK);
        self = object;
        unknown.Attach(static_cast<IQuortex_6620_Revision_2*>(object));
        EXPECT_EQ(As<IPersistStreamInit>()->InitNew(), S_OK);
    }
    template <class I>
    ComPtr<I> As() const
    {
        ComPtr<I> itf;
        EXPECT_EQ(unknown->QueryInterface(IID_PPV_ARGS(itf.GetAddressOf())), S_OK);
        return itf;
    }
    // The current language's texts of the translation file.
    void TranslateInto(LONG lcid)
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(As<ILanguageSupport>()->SelectLanguage(lcid, &ok), S_OK);
        ASSERT_EQ(As<ITranslatable>()->Translate(lcid), S_OK);
    }
    HRESULT SetAttribute(ULONG id, ULONG mask, const VARIANT& value)
    {
        return As<IParameterAttributes>()->SetParameterAttribute(ScopedVariant(id), ScopedVariant(mask), value);
    }
    std::string Attribute(ULONG id, ULONG mask) const
    {
        ScopedVariant value;
        const HRESULT hr = As<IParameterAttributes>()->GetParameterAttribute(ScopedVariant(id), ScopedVariant(mask),
                                                                              value.Receive());
        return std::to_string(hr) + " " + DescribeVariant(value.Get());
    }
    std::u16string Name(ULONG id) const
    {
        return std::u16string(self->ParameterData().Lookup(static_cast<LONG>(id))->Name());
    }
    BSTR NameText(ULONG id) const { return self->ParameterData().Lookup(static_cast<LONG>(id))->NameText(); }

    // Everything a frame or a page can read of the data set: every field of every record
    // through IParameterAttributes, and the data-set section of the stream.
    std::vector<std::string> Snapshot() const
    {
        std::vector<std::string> lines;
        const auto attributes = As<IParameterAttributes>();
        ScopedVariant count;
        EXPECT_EQ(attributes->GetParameterCount(count.Receive()), S_OK);
        for (ULONG index = 0; index < count.Get().ulVal; ++index) {
            ScopedVariant id;
            attributes->GetParameterIdAt(ScopedVariant(index), id.Receive());
            for (ULONG mask = 1; mask <= kFieldRelation; mask <<= 1)
                lines.push_back(std::to_string(id.Get().ulVal) + "/" + std::to_string(mask) + " " +
                                Attribute(id.Get().ulVal, mask));
        }
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(As<IParameterAccess2>()->SaveParameterData(stream.Get(), &done), S_OK);
        const std::vector<BYTE> section = testing::BytesOf(stream.Get());
        lines.push_back("section " + testing::DescribeBits(section.data(), section.size()));
        return lines;
    }

    Quortex_6620_Revision_2* self = nullptr;
    ComPtr<IUnknown> unknown;
};

// The first line where two snapshots differ, for the failure message.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return a[i] + "\n   vs " + b[i];
    return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

constexpr ULONG kTag = 1, kStation = 3, kUnit = 420, kMeasType = 429, kDiagnosis = 348, kUpperLimit = 441;

// What the changed DTM writes directly, field by field, and then reads back.
struct AttributeWrite {
    ULONG id;
    ULONG mask;
    ScopedVariant value;
};

std::vector<AttributeWrite> AttributeWrites()
{
    std::vector<AttributeWrite> writes;
    writes.push_back({kStation, kFieldMinimum, ScopedVariant(static_cast<BYTE>(5))});
    writes.push_back({kStation, kFieldMaximum, ScopedVariant(static_cast<BYTE>(100))});
    writes.push_back({kStation, kFieldDefault, ScopedVariant(static_cast<BYTE>(7))});
    writes.push_back({kStation, kFieldAddress, ScopedVariant(u"vr(1)")});
    writes.push_back({kStation, kFieldKind, ScopedVariant(0u)});
    writes.push_back({kStation, kFieldExportKind, ScopedVariant(2u)});
    writes.push_back({kStation, kFieldUserLevel, ScopedVariant(8u)});
    writes.push_back({kStation, kFieldSpareNumber, ScopedVariant(5u)});
    writes.push_back({kStation, kFieldNameStringId, ScopedVariant(7u)});
    writes.push_back({kStation, kFieldStateFlags, ScopedVariant(0x0Cu)});
    writes.push_back({kMeasType, kFieldEnumTexts, TextList({u"1;A", u"2;B"})});
    writes.push_back({kTag, kFieldName, ScopedVariant(u"Tag of Y")});
    writes.push_back({kTag, kFieldDescription, ScopedVariant(u"described")});
    writes.push_back({kTag, kFieldGroupPath, ScopedVariant(u"Y/Group")});
    writes.push_back({kUpperLimit, kFieldUnit, ScopedVariant(u"K")});
    writes.push_back({kUnit, kFieldRelation, ScopedVariant(u"relation(2,3)")});
    return writes;
}

TEST(ManyDtms, WhatOneDtmChangesOrTranslatesNoOtherDtmReads)
{
    TestRegistry registry;
    auto lone = std::make_unique<Dtm>();
    const std::vector<std::string> reference = lone->Snapshot();

    auto translated = std::make_unique<Dtm>();
    auto changed = std::make_unique<Dtm>();
    // The DTMs share the catalogue's records, and those that loaded the same file its
    // English texts.
    EXPECT_EQ(&changed->self->ParameterData().RecordAt(0).SharedFields(),
              &lone->self->ParameterData().RecordAt(0).SharedFields());
    EXPECT_EQ(translated->NameText(kUnit), lone->NameText(kUnit));

    translated->TranslateInto(1031);
    EXPECT_EQ(translated->Name(kUnit), u"Einheit des Prim\u00E4rwerts (TB 1)");
    EXPECT_NE(translated->Attribute(kDiagnosis, kFieldEnumTexts), lone->Attribute(kDiagnosis, kFieldEnumTexts));

    // Stores with their relations and device rules (a unit change converts, rebuilds
    // enumerations and sets flags), a checked store, a direct write, then every field.
    const auto access = changed->As<IParameterAccess>();
    ASSERT_EQ(access->SetParameterValue(ScopedVariant(kUnit), ScopedVariant(static_cast<USHORT>(1000))), S_OK);
    ASSERT_EQ(access->SetParameterValue(ScopedVariant(kTag), ScopedVariant(u"changed tag")), S_OK);
    ScopedVariant value(static_cast<BYTE>(99)), flags(0x31u);
    ASSERT_EQ(access->SetParameterValueAndFlags(ScopedVariant(2u), value.AsInput(), flags.AsInput()), S_OK);
    VARIANT_BOOL stored = VARIANT_FALSE;
    ASSERT_EQ(changed->As<IParameterValidation>()->StoreParameterValue(ScopedVariant(kStation),
                                                                       ScopedVariant(static_cast<BYTE>(200)), &stored),
              S_OK);
    for (const AttributeWrite& write : AttributeWrites()) {
        ASSERT_EQ(changed->SetAttribute(write.id, write.mask, write.value.Get()), S_OK) << write.mask;
        EXPECT_EQ(changed->Attribute(write.id, write.mask), "0 " + DescribeVariant(write.value.Get())) << write.mask;
    }
    const std::vector<std::string> changedSnapshot = changed->Snapshot();
    EXPECT_NE(changedSnapshot, reference);

    // The lone DTM, one created after, and the translated one apart from its texts read
    // what the lone DTM read at first.
    EXPECT_EQ(lone->Snapshot(), reference) << FirstDifference(lone->Snapshot(), reference);
    const Dtm later;
    EXPECT_EQ(later.Snapshot(), reference) << FirstDifference(later.Snapshot(), reference);
    EXPECT_EQ(later.NameText(kUnit), lone->NameText(kUnit));
    translated->TranslateInto(1033);
    EXPECT_EQ(translated->Name(kUnit), u"trans1_PRIMARY_VALUE_UNIT");
    EXPECT_EQ(translated->Attribute(kUnit, kFieldValue), lone->Attribute(kUnit, kFieldValue));
    EXPECT_EQ(translated->Attribute(kStation, kFieldMaximum), lone->Attribute(kStation, kFieldMaximum));

    // Releasing the others takes nothing the remaining DTMs read.
    translated.reset();
    changed.reset();
    EXPECT_EQ(lone->Snapshot(), reference);
    EXPECT_EQ(later.Snapshot(), reference);
}

// A translation file of its own in a folder of its own, named by "TranslationPath".
class TranslationFolder {
public:
    explicit TranslationFolder(const std::string& name)
        : path_(fs::path(::testing::TempDir()) / ("k7140-many-dtms-" + name + "-" + std::to_string(::getpid())))
    {
        fs::create_directories(path_);
        EXPECT_EQ(RegWriteText(HKEY_LOCAL_MACHINE, kFilesKey, kTranslationPathValue, Utf8ToWide(path_.string())),
                  ERROR_SUCCESS);
    }
    ~TranslationFolder() { fs::remove_all(path_); }

    // A file that names parameter 850 `name` in English.
    void Write(const std::string& name) const
    {
        std::ofstream(File(), std::ios::binary | std::ios::trunc)
            << "<localization><general><languages><language lcid=\"1033\" code=\"en\"/></languages></general>"
               "<DTM><ParameterList><Parameter parId=\"850\"><Name><locale code=\"en\">"
            << name << "</locale></Name></Parameter></ParameterList></DTM></localization>";
    }
    fs::path File() const { return path_ / "K7140PA_Translation.xml"; }

private:
    fs::path path_;
};

constexpr ULONG kTargetMode = 850;

TEST(ManyDtms, TranslatedTextsAreSharedOnlyBetweenDtmsThatLoadedTheFileInOneState)
{
    TestRegistry registry;
    TranslationFolder folder("first");
    folder.Write("first");
    Dtm one, two;
    EXPECT_EQ(one.Name(kTargetMode), u"first");
    EXPECT_EQ(two.NameText(kTargetMode), one.NameText(kTargetMode));

    // Another size, then the same size written later: each state is translated anew.
    folder.Write("second");
    Dtm three;
    EXPECT_EQ(three.Name(kTargetMode), u"second");
    const auto written = fs::last_write_time(folder.File());
    folder.Write("third!");
    fs::last_write_time(folder.File(), written + std::chrono::seconds(2));
    Dtm four;
    EXPECT_EQ(four.Name(kTargetMode), u"third!");
    Dtm five;
    EXPECT_EQ(five.NameText(kTargetMode), four.NameText(kTargetMode));
    EXPECT_EQ(one.Name(kTargetMode), u"first");
    EXPECT_EQ(two.Name(kTargetMode), u"first");

    // Another folder is another file, and without a file nothing is shared.
    TranslationFolder other("other");
    other.Write("third!");
    fs::last_write_time(other.File(), written + std::chrono::seconds(2));
    fs::remove(folder.File());
    Dtm six;
    EXPECT_EQ(six.Name(kTargetMode), u"third!");
    EXPECT_NE(six.NameText(kTargetMode), four.NameText(kTargetMode));
    fs::remove(other.File());
    Dtm seven;
    EXPECT_EQ(seven.Name(kTargetMode), u"func1_TARGET_MODE");
}

TEST(ManyDtms, DtmsCreatedAndReleasedOnSeveralApartmentThreadsAtOnce)
{
    TestRegistry registry;
    constexpr int kThreads = 4;
    std::array<std::vector<std::string>, kThreads> untouched;
    std::array<std::u16string, kThreads> german;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            ++ready;
            while (ready.load() < kThreads) {
            }
            {
                // The first DTMs of the process: the shared parts are built while all ask.
                Dtm quiet, busy;
                const auto access = busy.As<IParameterAccess>();
                access->SetParameterValue(ScopedVariant(kUnit), ScopedVariant(static_cast<USHORT>(1000 + t)));
                busy.TranslateInto(1031);
                german[t] = busy.Name(kUnit);
                untouched[t] = quiet.Snapshot();
            }
            CoUninitialize();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> reference = Dtm().Snapshot();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(untouched[t], reference) << t << ": " << FirstDifference(untouched[t], reference);
        EXPECT_EQ(german[t], u"Einheit des Prim\u00E4rwerts (TB 1)");
    }
}

}  // namespace
}  // namespace k7140
