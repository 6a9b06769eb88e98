// The gates of the FDT services over every state and both kinds of user, the check of the
// data set, and the comparison of two DTMs through the frame's topology.
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "dtm/ui_test_dtm.h"
#include "interfaces/IDtmDiagnosis.h"
#include "interfaces/IDtmDocumentation.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IDtmInformation.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "interfaces/IFdtTopology.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"

namespace k7140::test {
namespace {

constexpr char kEmptyDocument[] = "<PARAMETERS> \r\n</PARAMETERS> \r\n";

ComPtr<IStream> StreamOf(const std::string& text, ULONG count)
{
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    const unsigned char bytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                    static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    ULONG written = 0;
    stream->Write(bytes, 4, &written);
    stream->Write(text.data(), static_cast<ULONG>(text.size()), &written);
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    return stream;
}

struct Answer {
    HRESULT hr;
    VARIANT_BOOL result;
};

// One service with how it is called, with a null result pointer, and what it answers.
struct ServiceRow {
    const char* name;
    std::function<Answer(UiDtm&)> call;
    std::function<HRESULT(UiDtm&)> callWithNull;
    std::function<bool(LONG state, LONG level)> allowed;
    Answer inAllowed;
    HRESULT withNull;  // in an allowed state (outside one the gate may come first)
};

bool Between(LONG s, LONG a, LONG b) { return s >= a && s <= b; }

const std::vector<ServiceRow>& Services()
{
    static const std::vector<ServiceRow> rows = {
        {"Verify",
         [](UiDtm& d) {
             VARIANT_BOOL r = 7;
             return Answer{d.As<IDtmDiagnosis>()->Verify(&r), r};
         },
         [](UiDtm& d) { return d.As<IDtmDiagnosis>()->Verify(nullptr); },
         [](LONG s, LONG) { return Between(s, 8, 12); }, {S_OK, VARIANT_TRUE}, E_INVALIDARG},
        // A tag the frame does not know: no partner, no failure.
        {"InitCompare",
         [](UiDtm& d) {
             VARIANT_BOOL r = 7;
             return Answer{d.As<IDtmDiagnosis>()->InitCompare(ScopedBstr(u"nobody"), &r), r};
         },
         [](UiDtm& d) { return d.As<IDtmDiagnosis>()->InitCompare(ScopedBstr(u"x"), nullptr); },
         [](LONG s, LONG level) { return Between(s, 8, 12) && level > 1; }, {S_OK, VARIANT_FALSE}, E_INVALIDARG},
        {"Compare",
         [](UiDtm& d) {
             VARIANT_BOOL r = 7;
             return Answer{d.As<IDtmDiagnosis>()->Compare(&r), r};
         },
         [](UiDtm& d) { return d.As<IDtmDiagnosis>()->Compare(nullptr); },
         [](LONG s, LONG level) { return Between(s, 8, 12) && level > 1; }, {S_OK, VARIANT_FALSE}, E_INVALIDARG},
        {"ReleaseCompare",
         [](UiDtm& d) {
             VARIANT_BOOL r = 7;
             return Answer{d.As<IDtmDiagnosis>()->ReleaseCompare(&r), r};
         },
         [](UiDtm& d) { return d.As<IDtmDiagnosis>()->ReleaseCompare(nullptr); },
         [](LONG s, LONG level) { return Between(s, 8, 12) && level > 1; }, {S_OK, VARIANT_FALSE}, E_INVALIDARG},
        {"Export",
         [](UiDtm& d) {
             ComPtr<IStream> stream;
             CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
             VARIANT_BOOL r = 7;
             return Answer{d.As<IDtmImportExport>()->Export(stream.Get(), &r), r};
         },
         [](UiDtm& d) { return d.As<IDtmImportExport>()->Export(nullptr, nullptr); },
         [](LONG s, LONG level) { return s == 8 && level > 1; }, {S_OK, VARIANT_TRUE}, E_POINTER},
        {"Import",
         [](UiDtm& d) {
             VARIANT_BOOL r = 7;
             const std::string text = kEmptyDocument;
             return Answer{d.As<IDtmImportExport>()->Import(StreamOf(text, static_cast<ULONG>(text.size())).Get(), &r),
                           r};
         },
         [](UiDtm& d) { return d.As<IDtmImportExport>()->Import(nullptr, nullptr); },
         [](LONG s, LONG level) { return s == 8 && level > 1; }, {S_OK, VARIANT_TRUE}, E_POINTER},
        {"CancelAction",
         [](UiDtm& d) {
             VARIANT_BOOL r = 7;
             return Answer{d.As<IDtmOnlineParameter>()->CancelAction(ScopedBstr(u"upload-1"), &r), r};
         },
         [](UiDtm& d) { return d.As<IDtmOnlineParameter>()->CancelAction(nullptr, nullptr); },
         [](LONG s, LONG level) { return (s == 9 || s == 10 || s == 12) && level > 1; }, {S_OK, VARIANT_TRUE},
         E_POINTER},
        {"GetInformation",
         [](UiDtm& d) {
             ScopedBstr text;
             const HRESULT hr = d.As<IDtmInformation>()->GetInformation(text.Receive());
             return Answer{hr, text.Length() > 0 ? VARIANT_TRUE : VARIANT_FALSE};
         },
         [](UiDtm& d) { return d.As<IDtmInformation>()->GetInformation(nullptr); },
         [](LONG s, LONG) { return Between(s, 6, 12); }, {S_OK, VARIANT_TRUE}, E_INVALIDARG},
        {"GetDocumentation",
         [](UiDtm& d) {
             ScopedBstr text(u"left");
             const HRESULT hr = d.As<IDtmDocumentation>()->GetDocumentation(
                 ScopedBstr(frame::UserInterfaceHost::FunctionCall(1)), text.Receive());
             // Function 1 is not printable: the empty text; a refusal leaves no text at all.
             return Answer{hr, text.Get() != nullptr ? VARIANT_TRUE : VARIANT_FALSE};
         },
         [](UiDtm& d) { return d.As<IDtmDocumentation>()->GetDocumentation(nullptr, nullptr); },
         [](LONG s, LONG level) { return Between(s, 8, 12) && level > 1; }, {S_OK, VARIANT_TRUE}, E_POINTER},
    };
    return rows;
}

class Diagnosis : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(Diagnosis, EveryServiceAnswersByStateAndUserLevel)
{
    for (LONG state = 0; state <= 12; ++state) {
        for (const LONG level : {1, 2}) {
            UiDtm d;
            d.self->M().connectTimeoutMs = 0;
            ASSERT_TRUE(d.Configure(state));
            d.self->M().userLevel = level;
            for (const ServiceRow& row : Services()) {
                SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(state) + ", level " +
                             std::to_string(level));
                const bool allowed = row.allowed(state, level);
                const Answer answer = row.call(d);
                EXPECT_EQ(answer.hr, allowed ? row.inAllowed.hr : S_FALSE);
                EXPECT_EQ(answer.result, allowed ? row.inAllowed.result : VARIANT_FALSE);
                if (allowed) {
                    EXPECT_EQ(row.callWithNull(d), row.withNull);
                }
            }
            EXPECT_EQ(d.self->M().state, state);
        }
    }
}

TEST_F(Diagnosis, VerifyFindsAnOutOfRangeValueAndReportsItOnce)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    // The first record with a range, given a value far above it.
    auto attributes = d.As<IParameterAttributes>();
    auto access = d.As<IParameterAccess>();
    ULONG ranged = 0;
    for (ULONG i = 0; ranged == 0 && i < 911; ++i) {
        ScopedVariant id, minimum, maximum;
        attributes->GetParameterIdAt(ScopedVariant(i), id.Receive());
        VARTYPE type = VT_EMPTY;
        access->GetParameterInfo(id.Get(), nullptr, nullptr, &type, minimum.Receive(), maximum.Receive(), nullptr,
                                 nullptr);
        if (type == VT_R4 && minimum.type() == VT_R4 && minimum.Get().fltVal < maximum.Get().fltVal)
            ranged = id.Get().ulVal;
    }
    ASSERT_NE(ranged, 0u);
    auto diagnosis = d.As<IDtmDiagnosis>();
    VARIANT_BOOL valid = VARIANT_FALSE;
    ASSERT_EQ(diagnosis->Verify(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    ASSERT_EQ(access->SetParameterValue(ScopedVariant(ranged), ScopedVariant(1.0e30, VT_R8)), S_OK);
    ASSERT_EQ(diagnosis->Verify(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
    // One report, through the DTM's service command that hands texts to the frame.
    std::vector<std::u16string> reports;
    for (const auto& [code, text] : d.self->serviceCommands)
        if (code == 16)
            reports.push_back(text);
    EXPECT_EQ(reports, (std::vector<std::u16string>{u"There are invalid parameters in the data set"}));
}

// A partner as the frame may hand one out: ids and values of its own.
class Partner : public ComObjectRoot, public DispatchImpl<IParameterAttributes> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<Partner, IParameterAttributes>()};
        return map;
    }
    std::vector<std::pair<ULONG, ScopedVariant>> records;
    VARTYPE countType = VT_UI4;
    HRESULT GetParameterCount(VARIANT* count) override
    {
        ScopedVariant value(static_cast<ULONG>(records.size()));
        VariantChangeType(count, value.ptr(), 0, countType);
        return S_OK;
    }
    HRESULT GetParameterIdAt(VARIANT index, VARIANT* id) override
    {
        id->vt = VT_UI4;
        id->ulVal = records.at(index.ulVal).first;
        return S_OK;
    }
    HRESULT GetParameterAttribute(VARIANT id, VARIANT, VARIANT* value) override
    {
        for (const auto& [number, held] : records)
            if (number == id.ulVal)
                return VariantCopy(value, held.ptr());
        return E_INVALIDARG;
    }
    HRESULT SetParameterAttribute(VARIANT, VARIANT, VARIANT) override { return E_NOTIMPL; }
};

TEST_F(Diagnosis, TwoDtmsAreComparedThroughTheFrame)
{
    auto project = std::make_shared<frame::FrameProject>();
    UiDtm first({}, u"TT-A", project), second({}, u"TT-B", project);
    ASSERT_TRUE(first.Configure());
    ASSERT_TRUE(second.Configure());
    auto diagnosis = first.As<IDtmDiagnosis>();
    VARIANT_BOOL result = VARIANT_TRUE;
    ASSERT_EQ(diagnosis->Compare(&result), S_OK);  // before InitCompare: nothing to compare
    EXPECT_EQ(result, VARIANT_FALSE);

    ASSERT_EQ(diagnosis->InitCompare(ScopedBstr(u"TT-B"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(diagnosis->InitCompare(ScopedBstr(u"TT-B"), &result), S_OK);  // one partner at a time
    EXPECT_EQ(result, VARIANT_FALSE);
    ASSERT_EQ(diagnosis->Compare(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    ASSERT_EQ(second.As<IParameterAccess>()->SetParameterValue(ScopedVariant(static_cast<ULONG>(1)),
                                                               ScopedVariant(u"another tag")),
              S_OK);
    ASSERT_EQ(diagnosis->Compare(&result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    ASSERT_EQ(diagnosis->ReleaseCompare(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(first.self->M().comparePartnerState, ComparePartner::None);
    EXPECT_EQ(first.log->CallsOf("GetDtmForSystemTag").size(), 1u);  // the second InitCompare asked nobody
    EXPECT_EQ(first.log->CallsOf("ReleaseDtmForSystemTag").size(), 1u);
}

// The frame's loop runs while it looks the partner up: an InitCompare made then takes a partner,
// or a PrepareToRelease ends what may compare. The partner looked up outside is given back at
// once, and every partner the frame handed out comes back once.
TEST_F(Diagnosis, APartnerLookedUpWhileTheFrameRanAnotherCallIsGivenBack)
{
    const struct {
        const char* name;
        std::function<void(IDtm*)> meanwhile;
        HRESULT answer;
        bool partnerKept;
    } rows[] = {
        {"another InitCompare",
         [](IDtm* dtm) {
             ComPtr<IDtmDiagnosis> diagnosis;
             dtm->QueryInterface(IID_PPV_ARGS(diagnosis.GetAddressOf()));
             VARIANT_BOOL taken = VARIANT_FALSE;
             EXPECT_EQ(diagnosis->InitCompare(ScopedBstr(u"TT-B"), &taken), S_OK);
             EXPECT_EQ(taken, VARIANT_TRUE);
         },
         S_OK, true},
        {"PrepareToRelease",
         [](IDtm* dtm) {
             VARIANT_BOOL released = VARIANT_FALSE;
             EXPECT_EQ(dtm->PrepareToRelease(&released), S_OK);
             EXPECT_EQ(released, VARIANT_TRUE);
         },
         S_FALSE, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto project = std::make_shared<frame::FrameProject>();
        IDtm* looking = nullptr;
        bool ran = false;
        UiDtm first(
            [&](frame::FrameSettings& settings) {
                settings.atCall = [&](std::string_view method) {
                    if (method != "GetDtmForSystemTag" || ran)
                        return;
                    ran = true;
                    row.meanwhile(looking);
                };
            },
            u"TT-A", project);
        UiDtm second({}, u"TT-B", project);
        ASSERT_TRUE(first.Configure());
        ASSERT_TRUE(second.Configure());
        looking = first.dtm.Get();
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(first.As<IDtmDiagnosis>()->InitCompare(ScopedBstr(u"TT-B"), &result), row.answer);
        EXPECT_TRUE(ran);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ(first.self->M().comparePartnerState == ComparePartner::Held, row.partnerKept);
        if (row.partnerKept) {
            ASSERT_EQ(first.As<IDtmDiagnosis>()->ReleaseCompare(&result), S_OK);
            EXPECT_EQ(result, VARIANT_TRUE);
        }
        // Nothing is left handed out at the frame.
        ComPtr<IFdtTopology> topology;
        ASSERT_EQ(first.container.As(&topology), S_OK);
        VARIANT_BOOL left = VARIANT_TRUE;
        EXPECT_EQ(topology->ReleaseDtmForSystemTag(ScopedBstr(u"TT-B"), &left), S_OK);
        EXPECT_EQ(left, VARIANT_FALSE);
    }
}

TEST_F(Diagnosis, PartnersThatDifferOrCannotBeCompared)
{
    auto project = std::make_shared<frame::FrameProject>();
    UiDtm d({}, u"TT-A", project);
    ASSERT_TRUE(d.Configure());
    // The partner starts as a copy of the DTM's own ids and values.
    ComObject<Partner>* partner = nullptr;
    ComObject<Partner>::CreateInstance(&partner);
    ComPtr<IParameterAttributes> held;
    held.Attach(partner);
    auto own = d.As<IParameterAttributes>();
    for (ULONG i = 0; i < 911; ++i) {
        ScopedVariant id, value;
        own->GetParameterIdAt(ScopedVariant(i), id.Receive());
        own->GetParameterAttribute(id.Get(), ScopedVariant(static_cast<LONG>(0x80)), value.Receive());
        partner->records.emplace_back(id.Get().ulVal, std::move(value));
    }
    project->Add(u"P", held.Get());
    auto diagnosis = d.As<IDtmDiagnosis>();
    auto compare = [&] {
        VARIANT_BOOL result = 7;
        EXPECT_EQ(diagnosis->Compare(&result), S_OK);
        return result;
    };
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(diagnosis->InitCompare(ScopedBstr(u"P"), &result), S_OK);
    EXPECT_EQ(compare(), VARIANT_TRUE);
    std::swap(partner->records[3], partner->records[4]);  // the same ids in another order
    EXPECT_EQ(compare(), VARIANT_FALSE);
    std::swap(partner->records[3], partner->records[4]);
    partner->countType = VT_I4;
    EXPECT_EQ(compare(), VARIANT_FALSE);
    partner->countType = VT_UI4;
    partner->records.pop_back();  // another count
    EXPECT_EQ(compare(), VARIANT_FALSE);
    ASSERT_EQ(diagnosis->ReleaseCompare(&result), S_OK);
    project->Remove(u"P");

    // A partner without IParameterAttributes goes back at once.
    ComPtr<IUnknown> stranger;
    frame::StandInUserInterface::Create({}, stranger.GetAddressOf());
    project->Add(u"S", stranger.Get());
    result = VARIANT_TRUE;
    EXPECT_EQ(diagnosis->InitCompare(ScopedBstr(u"S"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(d.self->M().comparePartnerState, ComparePartner::None);
    const auto given = d.log->CallsOf("ReleaseDtmForSystemTag");
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(given.back().systemTag, u"S");
    project->Remove(u"S");
}

}  // namespace
}  // namespace k7140::test
