#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dataset/persist_stream_bytes.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "interfaces/IParameterDocument.h"
#include "interfaces/IStateControl.h"
#include "lib/project_file.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_init.h"
#include "platform/persist/persist.h"

namespace k7140::testing {
namespace {

ComPtr<IUnknown> NewDtm()
{
    ComPtr<IUnknown> dtm;
    EXPECT_EQ(S_OK, ComObject<Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf())));
    return dtm;
}

template <class Interface>
ComPtr<Interface> As(const ComPtr<IUnknown>& dtm)
{
    ComPtr<Interface> result;
    EXPECT_EQ(S_OK, dtm.As(&result));
    return result;
}

LONG StateOf(const ComPtr<IUnknown>& dtm)
{
    LONG state = -1;
    As<IStateControl>(dtm)->GetState(&state);
    return state;
}

// A new DTM with every persisted value changed, in state 8 (configured), as a frame saves it.
// Values changed one by one in catalogue order leave combinations the device rules do not
// allow (a sensor limit set by hand); Config's rules make the data set consistent, as a
// document import does at its end, so that every route carries the same values.
ComPtr<IUnknown> ChangedConfiguredDtm()
{
    ComPtr<IUnknown> dtm = NewDtm();
    EXPECT_EQ(S_OK, As<IPersistStreamInit>(dtm)->InitNew());
    EXPECT_EQ(4, StateOf(dtm));
    ULONG changed = 0;
    EXPECT_EQ(S_OK, frame::ChangePersistedValues(dtm.Get(), &changed));
    EXPECT_GT(changed, 700u);
    VARIANT_BOOL configured = VARIANT_TRUE;
    EXPECT_EQ(S_OK, As<IDtm>(dtm)->Config(nullptr, &configured));
    EXPECT_EQ(VARIANT_FALSE, configured) << "outside state 7 Config only applies the rules";
    As<IStateControl>(dtm)->SetState(8);
    return dtm;
}

void ExpectSameValues(const ComPtr<IUnknown>& expected, const ComPtr<IUnknown>& actual)
{
    frame::ValueComparison comparison;
    ASSERT_EQ(S_OK, frame::ComparePersistedValues(expected.Get(), actual.Get(), &comparison));
    EXPECT_EQ(787u, comparison.compared);
    EXPECT_TRUE(comparison.differing.empty()) << comparison.differing.size() << " differ, the first "
                                              << comparison.differing.front();
}

// The frame's thread is a single-threaded apartment, where the DTM creates its channel store.
class DtmPersistenceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(DtmPersistenceTest, EveryPersistedValueSurvivesStreamBagAndParametersDocument)
{
    const ComPtr<IUnknown> saved = ChangedConfiguredDtm();

    ComPtr<IStream> stream = StreamOf({});
    ASSERT_EQ(S_OK, As<IPersistStreamInit>(saved)->Save(stream.Get(), TRUE));
    const ComPtr<IUnknown> fromStream = NewDtm();
    ASSERT_EQ(S_OK, As<IPersistStreamInit>(fromStream)->Load(StreamOf(BytesOf(stream.Get())).Get()));
    EXPECT_EQ(5, StateOf(fromStream));
    ExpectSameValues(saved, fromStream);

    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(S_OK, SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())));
    ASSERT_EQ(S_OK, As<IPersistPropertyBag>(saved)->Save(bag.Get(), TRUE, TRUE));
    const ComPtr<IUnknown> fromBag = NewDtm();
    ASSERT_EQ(S_OK, As<IPersistPropertyBag>(fromBag)->Load(bag.Get(), nullptr));
    ExpectSameValues(saved, fromBag);

    ScopedBstr document;
    ASSERT_EQ(S_OK, As<IParameterDocument>(saved)->GetParameterDocument(document.Receive()));
    const ComPtr<IUnknown> imported = NewDtm();
    ASSERT_EQ(S_OK, As<IParameterDocument>(imported)->SetParameterDocument(document.Get()));
    ExpectSameValues(saved, imported);
}

TEST_F(DtmPersistenceTest, TheHandWrittenFixtureLoadsAndSavesAgainByteForByte)
{
    std::ifstream file(K7140_FIXTURE_DIR "/dtm_stream.bin", std::ios::binary);
    const std::vector<BYTE> fixture((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(fixture.size(), 1000u);

    const ComPtr<IUnknown> dtm = NewDtm();
    ASSERT_EQ(S_OK, As<IPersistStreamInit>(dtm)->Load(StreamOf(fixture).Get()));
    As<IStateControl>(dtm)->SetState(8);
    ComPtr<IStream> saved = StreamOf({});
    ASSERT_EQ(S_OK, As<IPersistStreamInit>(dtm)->Save(saved.Get(), TRUE));
    EXPECT_EQ(fixture, BytesOf(saved.Get()));
}

}  // namespace
}  // namespace k7140::testing
