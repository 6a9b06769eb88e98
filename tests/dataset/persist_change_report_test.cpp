#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dataset/change_report.h"
#include "dataset/parameters_document.h"
#include "dataset/persist_test_data_set.h"

namespace k7140::testing {
namespace {

class FakePort : public ChangeReportPort {
public:
    explicit FakePort(TestDataSet& set) : set_(set) {}

    LONG state = 8;
    bool container = true;
    bool tag = true;
    HRESULT workerAnswer = S_OK;
    bool parametersText = true;  // false: the document is answered without a text
    std::u16string channelText;
    std::vector<std::u16string> saveRequests;
    std::vector<std::u16string> documents;
    bool channelsModified = false;  // while set, the channel collection gives channelText

    HRESULT GetState(LONG* out) override
    {
        *out = state;
        return S_OK;
    }
    HRESULT GetSystemTag(BSTR* out) override
    {
        *out = tag ? SysAllocString(u"DTM-1") : nullptr;
        return tag ? S_OK : E_FAIL;
    }
    bool HasContainer() override { return container; }
    void SaveRequest(BSTR systemTag) override { saveRequests.emplace_back(systemTag); }
    HRESULT GetChannelCollection(BSTR* out) override
    {
        *out = !channelsModified || channelText.empty() ? nullptr : SysAllocString(channelText.c_str());
        return S_OK;
    }
    // Runs while the document is handed to the worker, as calls served during the send do.
    std::function<void()> duringSend;
    HRESULT SendChangeDocument(BSTR document) override
    {
        documents.emplace_back(document);
        if (duringSend)
            duringSend();
        return workerAnswer;
    }
    HRESULT GetChangedParametersDocument(BSTR* document) override
    {
        if (!parametersText) {
            *document = nullptr;
            return S_OK;
        }
        return WriteParametersDocument(set_, nullptr, kScopeAllRecords, 1, document);
    }
    HRESULT ClearChangeMarks(std::vector<ULONG>* cleared) override
    {
        for (std::size_t i = 0; i < set_.RecordCount(); ++i) {
            if ((set_.Record(i).flags & 0x100u) != 0)
                cleared->push_back(set_.Record(i).id);
            set_.Record(i).flags &= ~0x100u;
        }
        return S_OK;
    }
    void RestoreChangeMarks(const std::vector<ULONG>& ids) override
    {
        for (const ULONG id : ids)
            set_.Record(static_cast<std::size_t>(set_.FindIndex(id))).flags |= 0x100u;
    }
    void ClearChannelsModified() override { channelsModified = false; }
    void MarkChannelsModified() override { channelsModified = true; }

private:
    TestDataSet& set_;
};

struct Fixture {
    TestDataSet set;
    FakePort port{set};
    ChangeReport report{port};
    Fixture()
    {
        set.Add(1, VT_I4, u"a", MakeI4(1), true, 0x100);
        set.Add(2, VT_I4, u"b", MakeI4(2), true, 0);
        set.Add(3, VT_I4, u"c", MakeI4(3), false, 0x100);
    }
    int ChangeMarks()
    {
        int n = 0;
        for (std::size_t i = 0; i < set.RecordCount(); ++i)
            n += (set.StateFlagsAt(i) & 0x100) != 0 ? 1 : 0;
        return n;
    }
};

TEST(ChangeReportTest, ModifiedMarkAsksTheFrameToSaveUnlessABulkUpdateRuns)
{
    Fixture f;
    EXPECT_EQ(S_OK, f.report.NotifyParameterChanged(1));
    EXPECT_TRUE(f.report.Modified());
    EXPECT_EQ(std::vector<std::u16string>{u"DTM-1"}, f.port.saveRequests);
    EXPECT_TRUE(f.port.documents.empty());

    f.port.saveRequests.clear();
    f.report.SetBulkUpdate(true);
    for (int i = 0; i < 3; ++i)
        f.report.NotifyParameterChanged(1);
    EXPECT_TRUE(f.port.saveRequests.empty());
    f.report.SetBulkUpdate(false);
    EXPECT_EQ(1u, f.port.saveRequests.size());

    Fixture quiet;
    quiet.report.SetBulkUpdate(true);
    quiet.report.SetBulkUpdate(false);
    EXPECT_TRUE(quiet.port.saveRequests.empty()) << "nothing was modified";
}

TEST(ChangeReportTest, NestedBulkUpdatesSaveOnceAtTheEndOfTheOutermost)
{
    Fixture f;
    f.report.SetBulkUpdate(true);
    f.report.SetBulkUpdate(true);  // a relation evaluated inside a document store
    f.report.NotifyParameterChanged(1);
    f.report.SetBulkUpdate(false);
    EXPECT_TRUE(f.report.BulkUpdate());
    EXPECT_TRUE(f.port.saveRequests.empty()) << "the inner end must not end the outer update";
    f.report.SetBulkUpdate(false);
    EXPECT_FALSE(f.report.BulkUpdate());
    EXPECT_EQ(1u, f.port.saveRequests.size());

    // An end without a beginning does not leave the count below 0: the next update still holds.
    f.report.SetBulkUpdate(false);
    f.port.saveRequests.clear();
    f.report.SetBulkUpdate(true);
    f.report.NotifyParameterChanged(1);
    EXPECT_TRUE(f.port.saveRequests.empty());
    f.report.SetBulkUpdate(false);
    EXPECT_EQ(1u, f.port.saveRequests.size());
}

TEST(ChangeReportTest, AfterASaveTheDocumentGoesOutAndThenTheMarksAreCleared)
{
    Fixture f;
    f.report.NotifyParameterChanged(1);
    ASSERT_EQ(S_OK, f.report.NotifyParameterChanged(0));
    EXPECT_FALSE(f.report.Modified());
    ASSERT_EQ(1u, f.port.documents.size());
    const std::u16string& document = f.port.documents[0];
    EXPECT_EQ(0u, document.find(u"<?xml version=\"1.0\"?> \r\n<OnParameterChangedDocument> \r\n\t<PARAMETERS> \r\n"));
    EXPECT_NE(std::u16string::npos, document.find(u"id    =\"1\""));
    EXPECT_EQ(std::u16string::npos, document.find(u"id    =\"2\""));
    EXPECT_NE(std::u16string::npos, document.find(u"id    =\"3\""));
    EXPECT_NE(std::u16string::npos, document.find(u"</PARAMETERS> \r\n \r\n</OnParameterChangedDocument> \r\n"));
    EXPECT_EQ(0, f.ChangeMarks());
    EXPECT_FALSE(f.port.channelsModified);

    // No changed record: the document still goes out, with an empty PARAMETERS element.
    ASSERT_EQ(S_OK, f.report.NotifyParameterChanged(0));
    ASSERT_EQ(2u, f.port.documents.size());
    EXPECT_EQ(u"<?xml version=\"1.0\"?> \r\n<OnParameterChangedDocument> \r\n\t<PARAMETERS> \r\n</PARAMETERS> \r\n"
              u" \r\n</OnParameterChangedDocument> \r\n",
              f.port.documents[1]);
}

TEST(ChangeReportTest, AStoreServedWhileTheDocumentIsSentKeepsItsMarkForTheNextReport)
{
    // An upload request waiting when the frame saves stores record 2 inside the send.
    Fixture f;
    f.port.duringSend = [&f] { f.set.Record(1).flags |= 0x100u; };
    ASSERT_EQ(S_OK, f.report.NotifyParameterChanged(0));
    EXPECT_EQ(std::u16string::npos, f.port.documents[0].find(u"id    =\"2\""));
    EXPECT_EQ(0x100u, f.set.StateFlagsAt(1) & 0x100u);
    EXPECT_EQ(1, f.ChangeMarks());

    f.port.duringSend = nullptr;
    ASSERT_EQ(S_OK, f.report.NotifyParameterChanged(0));
    EXPECT_NE(std::u16string::npos, f.port.documents[1].find(u"id    =\"2\""));
}

TEST(ChangeReportTest, AChannelChangedWhileTheDocumentIsSentIsReportedNext)
{
    // A channel added while the worker is told marks the channels modified again: that is
    // for the next report, whose document holds the collection once more.
    Fixture f;
    f.port.channelsModified = true;
    f.port.channelText = u"<FDT/>";
    f.port.duringSend = [&f] { f.port.channelsModified = true; };
    ASSERT_EQ(S_OK, f.report.NotifyParameterChanged(0));
    EXPECT_TRUE(f.port.channelsModified);

    f.port.duringSend = nullptr;
    ASSERT_EQ(S_OK, f.report.NotifyParameterChanged(0));
    ASSERT_EQ(2u, f.port.documents.size());
    EXPECT_NE(std::u16string::npos, f.port.documents[1].find(u"</PARAMETERS> \r\n<FDT/> \r\n"));
    EXPECT_FALSE(f.port.channelsModified);
}

TEST(ChangeReportTest, MarksStayWhenTheDocumentCouldNotBeHandedOn)
{
    struct Case {
        const char* what;
        LONG state;
        LONG flag;
        bool container;
        HRESULT workerAnswer;
        bool parametersText;
        std::size_t documents;
    };
    const Case cases[] = {
        {"not configured", 7, 0, true, S_OK, true, 0},
        {"no container", 8, 0, false, S_OK, true, 0},
        {"no worker", 12, 0, true, E_FAIL, true, 1},
        {"another flag", 9, 2, true, S_OK, true, 1},
        {"no PARAMETERS text", 8, 0, true, S_OK, false, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.port.state = c.state;
        f.port.container = c.container;
        f.port.workerAnswer = c.workerAnswer;
        f.port.parametersText = c.parametersText;
        f.port.channelsModified = true;
        f.port.channelText = u"<FDT/>";
        EXPECT_EQ(S_OK, f.report.NotifyParameterChanged(c.flag)) << c.what;
        EXPECT_EQ(c.documents, f.port.documents.size()) << c.what;
        EXPECT_EQ(2, f.ChangeMarks()) << c.what;
        EXPECT_TRUE(f.port.channelsModified) << c.what;
    }
    Fixture f;
    f.port.channelsModified = true;
    f.port.channelText = u"<FDT/>";
    f.report.NotifyParameterChanged(0);
    ASSERT_EQ(1u, f.port.documents.size());
    EXPECT_NE(std::u16string::npos, f.port.documents[0].find(u"</PARAMETERS> \r\n<FDT/> \r\n"));

    Fixture untagged;
    untagged.port.tag = false;
    EXPECT_EQ(S_FALSE, untagged.report.NotifyParameterChanged(1));
    EXPECT_TRUE(untagged.report.Modified());
    EXPECT_TRUE(untagged.port.saveRequests.empty());
}

}  // namespace
}  // namespace k7140::testing
