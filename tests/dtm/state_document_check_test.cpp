// A configured DTM with its real worker tells the frame's container what changed; the
// container checks each change document against the frame's schemas and finds none invalid.
#include <gtest/gtest.h>

#include "dtm/state_test_dtm.h"
#include "interfaces/IDataSetModified.h"
#include "lib/project_file.h"
#include "platform/com/com_init.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

TEST(DtmLifeDocuments, TheChangeDocumentsOfAConfiguredDtmPassTheFramesCheck)
{
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    {
        DtmUnderTest d;
        d.state->SetState(kStateNewDataSet);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(S_OK, d.dtm->Environment(ScopedBstr(u"TT-103"), d.container.Get(), &result));
        ASSERT_EQ(S_OK, d.dtm->InitNew(ScopedBstr(kDeviceType), &result));
        ASSERT_EQ(S_OK, d.dtm->Config(ScopedBstr(UserInformation(u"planningEngineer")), &result));
        ASSERT_EQ(kStateConfigured, d.State());

        ComPtr<IDataSetModified> modified;
        ASSERT_EQ(S_OK, d.dtm.As(&modified));
        // Config's one change (the second sensor's type follows the first), then every
        // persisted value changed: a short and a full document.
        ASSERT_EQ(S_OK, modified->SetModified(0));
        ULONG changed = 0;
        ASSERT_EQ(S_OK, frame::ChangePersistedValues(d.dtm.Get(), &changed));
        ASSERT_EQ(S_OK, modified->SetModified(0));
        ASSERT_TRUE(PumpUntil([&] { return d.frame->CallsOf("OnParameterChanged").size() >= 2; }));

        const auto documents = d.frame->CallsOf("OnParameterChanged");
        EXPECT_TRUE(documents[0].carriesDocument);
        const std::size_t first = documents[0].text.find(u"<Parameter ");
        ASSERT_NE(std::u16string::npos, first);
        EXPECT_EQ(std::u16string::npos, documents[0].text.find(u"<Parameter ", first + 1));
        EXPECT_NE(std::u16string::npos, documents[0].text.find(u"trans1_LIN_TYPE_2"));
        EXPECT_NE(std::u16string::npos, documents[1].text.find(u"<Parameter "));
        EXPECT_NE(std::u16string::npos, documents[1].text.find(u"value =\"frame &lt;&amp;")) << "texts are escaped";
        for (const frame::RecordedCall& invalid : d.frame->InvalidDocuments())
            ADD_FAILURE() << invalid.method << ": " << invalid.documentError;

        ASSERT_EQ(S_OK, d.dtm->PrepareToRelease(&result));
    }
    CoUninitialize();
}

}  // namespace
}  // namespace k7140::test
