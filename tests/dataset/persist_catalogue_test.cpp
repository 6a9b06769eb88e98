#include <gtest/gtest.h>

#include "catalogue/catalogue_build.h"
#include "dataset/data_set_records_view.h"
#include "dataset/data_set_section.h"
#include "dataset/persist_changed_values.h"
#include "dataset/persist_stream_bytes.h"

namespace k7140::testing {
namespace {

TEST(DataSetSectionCatalogueTest, EveryPersistedValueOfTheCatalogueSurvivesSaveAndLoad)
{
    DataSet saved;
    AddCatalogueRecords(&saved);
    const int persisted = ChangeEveryPersistedValue(saved);
    EXPECT_EQ(787, persisted);

    ComPtr<IStream> stream = StreamOf({});
    DataSetRecordsView savedView(saved);
    ASSERT_EQ(S_OK, SaveDataSetSection(savedView, stream.Get()));
    const std::vector<BYTE> bytes = BytesOf(stream.Get());
    LONG count = 0;
    std::memcpy(&count, bytes.data() + 2, 4);
    EXPECT_EQ(persisted, count);

    DataSet loaded;
    AddCatalogueRecords(&loaded);
    DataSetRecordsView loadedView(loaded);
    ASSERT_EQ(S_OK, LoadDataSetSection(StreamOf(bytes).Get(), loadedView));
    ExpectSamePersistedValues(saved, loaded);
}

}  // namespace
}  // namespace k7140::testing
