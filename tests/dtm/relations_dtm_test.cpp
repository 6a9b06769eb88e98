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

TEST_F(RelationsDtmTest, AnImportKeepsTheValuesItBrings)
{
    // In catalogue order 471 and 477 precede 493, and the scales precede their unit 877:
    // without the hold the rules of 477 would reset 471 against the old sensor 2 type, and the
    // scales would be converted although the document gives them in K.
    DtmUnderTest d;
    Prepare(d, u"TT 13", true);
    ASSERT_EQ(S_OK, Store(d, 893, 5));
    ComPtr<IParameterDocument> parameters;
    ASSERT_EQ(S_OK, d.dtm.As(&parameters));
    const ScopedBstr document(
        u"<PARAMETERS> \r\n"
        u"<Parameter id=\"429\" name=\"trans1_SENSOR_MEAS_TYPE\" type=\"VT_UI1\" value=\"0\"/>"
        u"<Parameter id=\"432\" name=\"trans1_LIN_TYPE_1\" type=\"VT_UI1\" value=\"134\"/>"
        u"<Parameter id=\"471\" name=\"trans1_RJ_TYPE\" type=\"VT_UI1\" value=\"3\"/>"
        u"<Parameter id=\"477\" name=\"trans1_SENSOR_CONNECTION_1\" type=\"VT_UI1\" value=\"0\"/>"
        u"<Parameter id=\"493\" name=\"trans1_LIN_TYPE_2\" type=\"VT_UI1\" value=\"130\"/>"
        u"<Parameter id=\"874\" name=\"func1_OUT_SCALE_EU_100\" type=\"VT_R4\" value=\"400\"/>"
        u"<Parameter id=\"876\" name=\"func1_OUT_SCALE_EU_0\" type=\"VT_R4\" value=\"300\"/>"
        u"<Parameter id=\"877\" name=\"func1_OUTPUT_SCALE_UNIT\" type=\"VT_UI2\" value=\"1000\"/>"
        u"</PARAMETERS> \r\n");
    ASSERT_EQ(S_OK, parameters->SetParameterDocument(document.Get()));
    EXPECT_EQ(0.0, Value(d, 429));
    EXPECT_EQ(134.0, Value(d, 432));
    EXPECT_EQ(130.0, Value(d, 493));
    EXPECT_EQ(3.0, Value(d, 471));
    EXPECT_EQ(0.0, Value(d, 477));
    EXPECT_EQ(400.0, Value(d, 874));
    EXPECT_EQ(300.0, Value(d, 876));
    EXPECT_EQ(1000.0, Value(d, 877));
    EXPECT_EQ(5.0, Value(d, 893)) << "a hysteresis is the same in K and °C";
    // The rules ran once at the end: the sensor ranges are those of TC types K and D.
    EXPECT_EQ(-180.0, Value(d, 443));
    EXPECT_EQ(1372.0, Value(d, 441));
    EXPECT_EQ(0.0, Value(d, 489));
    EXPECT_EQ(2315.0, Value(d, 491));

    ComPtr<IDataSetUpdate> update;
    ASSERT_EQ(S_OK, d.dtm.As(&update));
    VARIANT_BOOL held = VARIANT_TRUE;
    update->GetDependentUpdatesHeld(&held);
    EXPECT_EQ(VARIANT_FALSE, held) << "the hold ends with the document";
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
    auto set = [&](LONG id, const char16_t* display) {
        document.SetDisplay(names[static_cast<std::size_t>(d.self->ParameterData().FindParameterIndex(id))], display);
    };
    set(429, u"0");
    set(432, u"134");
    set(471, u"3");
    set(477, u"0");
    set(493, u"130");
    set(874, u"400");
    set(876, u"300");
    set(877, u"1000");
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(S_OK, parameters->SetParameters(nullptr, ScopedBstr(document.Xml()).Get(), &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    EXPECT_EQ(0.0, Value(d, 429));
    EXPECT_EQ(134.0, Value(d, 432));
    EXPECT_EQ(3.0, Value(d, 471));
    EXPECT_EQ(0.0, Value(d, 477));
    EXPECT_EQ(130.0, Value(d, 493));
    EXPECT_EQ(400.0, Value(d, 874)) << "given in K with the unit that follows it";
    EXPECT_EQ(300.0, Value(d, 876));
    EXPECT_EQ(5.0, Value(d, 893));
    EXPECT_EQ(2315.0, Value(d, 491)) << "the rules ran once the document was in";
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
