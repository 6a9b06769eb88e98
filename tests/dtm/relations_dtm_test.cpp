// The relations and device rules of the DTM object as a frame meets them: what Config
// changes and how often it asks to save, bulk updates, a PARAMETERS import that keeps the
// document's values, and a project in Kelvin that survives loading and configuring.
#include <gtest/gtest.h>

#include "dataset/persist_stream_bytes.h"
#include "dtm/parameter_document_editor.h"
#include "dtm/state_test_dtm.h"
#include "interfaces/IDataSetUpdate.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterDocument.h"
#include "lib/project_file.h"
#include "platform/com/com_init.h"
#include "platform/persist/persist.h"

namespace k7140::test {
namespace {

using k7140::testing::BytesOf;
using k7140::testing::StreamOf;

class RelationsDtmTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }

    // A new data set taken to state 7 (or, with `configure`, through Config to state 8).
    static void Prepare(DtmUnderTest& d, const char16_t* tag, bool configure)
    {
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(S_OK, d.dtm.As(&persist));
        ASSERT_EQ(S_OK, persist->InitNew());
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.dtm->Environment(ScopedBstr(tag).Get(), d.container.Get(), &ok));
        ASSERT_EQ(S_OK, d.dtm->InitNew(ScopedBstr(kDeviceType).Get(), &ok));
        if (configure)
            Configure(d);
    }
    static void Configure(DtmUnderTest& d)
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.dtm->Config(ScopedBstr(UserInformation(u"planningEngineer")).Get(), &ok));
    }
    static ComPtr<IParameterAccess2> Access(DtmUnderTest& d)
    {
        ComPtr<IParameterAccess2> access;
        EXPECT_EQ(S_OK, d.dtm.As(&access));
        return access;
    }
    static double Value(DtmUnderTest& d, ULONG id)
    {
        ScopedVariant value, number;
        EXPECT_EQ(S_OK, Access(d)->GetParameterValue(id, value.Receive()));
        EXPECT_EQ(S_OK, VariantChangeType(number.Receive(), value.ptr(), 0, VT_R8));
        return number.Get().dblVal;
    }
    static HRESULT Store(DtmUnderTest& d, ULONG id, double value)
    {
        return Access(d)->SetParameterValue(id, ScopedVariant(value).Get());
    }
    static std::size_t SaveRequests(DtmUnderTest& d) { return d.frame->CallsOf("SaveRequest").size(); }
};

TEST_F(RelationsDtmTest, ConfigMakesANewDataSetConsistentWithOneSaveRequest)
{
    DtmUnderTest d;
    Prepare(d, u"TT 13", false);
    ASSERT_EQ(0.0, Value(d, 493));
    Configure(d);
    ASSERT_EQ(kStateConfigured, d.State());
    EXPECT_EQ(102.0, Value(d, 493)) << "the second sensor's type follows a Pt100 on sensor 1";
    EXPECT_EQ(1u, SaveRequests(d));

    // A consistent data set: the second Config changes nothing and asks nothing.
    VARIANT_BOOL ok = VARIANT_TRUE;
    ASSERT_EQ(S_OK, d.dtm->Config(ScopedBstr(UserInformation(u"planningEngineer")).Get(), &ok));
    EXPECT_EQ(VARIANT_FALSE, ok);
    EXPECT_EQ(1u, SaveRequests(d));
}

TEST_F(RelationsDtmTest, AStoreInsideABulkUpdateIsSavedOnceAtTheOuterEnd)
{
    DtmUnderTest d;
    Prepare(d, u"TT 13", true);
    const std::size_t before = SaveRequests(d);
    ASSERT_EQ(S_OK, Store(d, 420, 1000));
    EXPECT_EQ(before + 1, SaveRequests(d)) << "the unit, its rules and its conversions: one request";

    ComPtr<IDataSetUpdate> update;
    ASSERT_EQ(S_OK, d.dtm.As(&update));
    update->SetBulkUpdate(VARIANT_TRUE);
    ASSERT_EQ(S_OK, Store(d, 420, 1001));
    ASSERT_EQ(S_OK, Store(d, 877, 1000));
    EXPECT_EQ(before + 1, SaveRequests(d)) << "held back while the outer update runs";
    update->SetBulkUpdate(VARIANT_FALSE);
    EXPECT_EQ(before + 2, SaveRequests(d));
    update->SetBulkUpdate(VARIANT_FALSE);  // one end too many: the count stays at 0
    EXPECT_EQ(before + 2, SaveRequests(d)) << "nothing was held back";
}

// A document's values as they arrive in catalogue order: 471 and 477 precede 493, and the
// scales precede their unit 877. Without the hold the rules of 477 would reset 471 against the
// old sensor 2 type, and the scales would be converted although the document gives them in K.
struct DocumentValue {
    ULONG id;
    const char16_t* type;
    const char16_t* value;
    double expected;
};
constexpr DocumentValue kDocumentValues[] = {
    {429, u"VT_UI1", u"0", 0},      {432, u"VT_UI1", u"134", 134}, {471, u"VT_UI1", u"3", 3},
    {477, u"VT_UI1", u"0", 0},      {493, u"VT_UI1", u"130", 130}, {874, u"VT_R4", u"400", 400},
    {876, u"VT_R4", u"300", 300},   {877, u"VT_UI2", u"1000", 1000},
};

void ExpectDocumentKept(DtmUnderTest& d, double (*value)(DtmUnderTest&, ULONG))
{
    for (const DocumentValue& v : kDocumentValues)
        EXPECT_EQ(v.expected, value(d, v.id)) << "parameter " << v.id;
    EXPECT_EQ(5.0, value(d, 893)) << "a hysteresis is the same in K and °C";
    // The rules ran once at the end: the sensor ranges are those of TC types K and D.
    EXPECT_EQ(-180.0, value(d, 443));
    EXPECT_EQ(1372.0, value(d, 441));
    EXPECT_EQ(0.0, value(d, 489));
    EXPECT_EQ(2315.0, value(d, 491));
    ComPtr<IDataSetUpdate> update;
    ASSERT_EQ(S_OK, d.dtm.As(&update));
    VARIANT_BOOL held = VARIANT_TRUE;
    update->GetDependentUpdatesHeld(&held);
    EXPECT_EQ(VARIANT_FALSE, held) << "the hold ends with the document";
}

TEST_F(RelationsDtmTest, AnImportKeepsTheValuesItBrings)
{
    DtmUnderTest d;
    Prepare(d, u"TT 13", true);
    ASSERT_EQ(S_OK, Store(d, 893, 5));
    std::u16string text = u"<PARAMETERS> \r\n";
    for (const DocumentValue& v : kDocumentValues) {
        const std::string id = std::to_string(v.id);
        text += u"<Parameter id=\"" + std::u16string(id.begin(), id.end()) + u"\" name=\"x\" type=\"" + v.type +
                u"\" value=\"" + v.value + u"\"/>";
    }
    text += u"</PARAMETERS> \r\n";
    ComPtr<IParameterDocument> parameters;
    ASSERT_EQ(S_OK, d.dtm.As(&parameters));
    ASSERT_EQ(S_OK, parameters->SetParameterDocument(ScopedBstr(text).Get()));
    ExpectDocumentKept(d, Value);
}

TEST_F(RelationsDtmTest, AParameterDocumentGivenBackKeepsTheValuesItBrings)
{
    DtmUnderTest d;
    Prepare(d, u"TT 13", true);
    ASSERT_EQ(S_OK, Store(d, 893, 5));
    ComPtr<IDtmParameter> parameters;
    ASSERT_EQ(S_OK, d.dtm.As(&parameters));
    ScopedBstr text;
    ASSERT_EQ(S_OK, parameters->GetParameters(nullptr, text.Receive()));
    Document document{std::u16string(text.View())};
    const std::vector<std::u16string>& names = d.self->DeviceData().names;
    for (const DocumentValue& v : kDocumentValues)
        document.SetDisplay(names[static_cast<std::size_t>(d.self->ParameterData().FindParameterIndex(v.id))], v.value);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(S_OK, parameters->SetParameters(nullptr, ScopedBstr(document.Xml()).Get(), &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    ExpectDocumentKept(d, Value);
}

TEST_F(RelationsDtmTest, AProjectInKelvinKeepsItsValuesThroughLoadAndTwoConfigs)
{
    DtmUnderTest first;
    Prepare(first, u"TT 13", true);
    ASSERT_EQ(S_OK, Store(first, 457, 20));
    ASSERT_EQ(S_OK, Store(first, 874, 100));
    ASSERT_EQ(S_OK, Store(first, 420, 1000));
    ASSERT_EQ(S_OK, Store(first, 877, 1000));
    ASSERT_NEAR(293.15, Value(first, 457), 1e-3);
    ASSERT_NEAR(373.15, Value(first, 874), 1e-3);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(S_OK, first.dtm.As(&persist));
    ComPtr<IStream> stream = StreamOf({});
    ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));

    DtmUnderTest second;
    ComPtr<IPersistStreamInit> loader;
    ASSERT_EQ(S_OK, second.dtm.As(&loader));
    ASSERT_EQ(S_OK, loader->Load(StreamOf(BytesOf(stream.Get())).Get()));
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(S_OK, second.dtm->Environment(ScopedBstr(u"TT 14").Get(), second.container.Get(), &ok));
    Configure(second);
    Configure(second);
    frame::ValueComparison comparison;
    ASSERT_EQ(S_OK, frame::ComparePersistedValues(first.dtm.Get(), second.dtm.Get(), &comparison));
    EXPECT_EQ(787u, comparison.compared);
    EXPECT_TRUE(comparison.differing.empty()) << comparison.differing.size() << " differ, the first "
                                              << (comparison.differing.empty() ? 0 : comparison.differing.front());
    EXPECT_NEAR(293.15, Value(second, 457), 1e-3) << "not converted a second time";
}

}  // namespace
}  // namespace k7140::test
