// The change report of a configured DTM with its real worker: the frame's save request
// for each change, the change document after a save, and the marks cleared behind it.
#include <gtest/gtest.h>

#include "dataset/persist_stream_bytes.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDtm.h"
#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterDocument.h"
#include "lib/frame_container.h"
#include "lib/frame_session.h"
#include "lib/project_file.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_init.h"
#include "platform/persist/persist.h"
#include "support/pump_until.h"

namespace k7140::testing {
namespace {

constexpr char16_t kDeviceType[] =
    u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    u"<fdt:DtmDeviceType deviceTypeId=\"NORVEL_K7140\"/></FDT>";
constexpr char16_t kUserInformation[] =
    u"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><FDTUserInformation userLevel=\"planningEngineer\"/></FDT>";

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The records whose change mark (0x100) is set.
std::size_t MarkedRecords(IUnknown* dtm)
{
    ComPtr<IParameterAttributes> attributes;
    EXPECT_EQ(S_OK, dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf())));
    ScopedVariant count;
    attributes->GetParameterCount(count.Receive());
    std::size_t marked = 0;
    for (ULONG i = 0; i < count.Get().ulVal; ++i) {
        ScopedVariant id, flags;
        attributes->GetParameterIdAt(ScopedVariant(i).Get(), id.Receive());
        attributes->GetParameterAttribute(id.Get(), ScopedVariant(ULONG{0x4000}).Get(), flags.Receive());
        marked += (flags.Get().ulVal & 0x100) != 0 ? 1 : 0;
    }
    return marked;
}

TEST(DtmChangeReportTest, ASaveSendsTheChangedParametersAndThenClearsTheirMarks)
{
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    {
        auto log = std::make_shared<frame::CallLog>();
        ComPtr<IFdtContainer> container;
        ASSERT_EQ(S_OK, ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()), log,
                                                                          frame::FrameSession::DefaultSettings()));
        ComPtr<IDtm> dtm;
        ASSERT_EQ(S_OK, ComObject<Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf())));
        ComPtr<IPersistStreamInit> persist;
        ComPtr<IDataSetModified> modified;
        ComPtr<IParameterDocument> parameters;
        ASSERT_EQ(S_OK, dtm.As(&persist));
        ASSERT_EQ(S_OK, dtm.As(&modified));
        ASSERT_EQ(S_OK, dtm.As(&parameters));

        ASSERT_EQ(S_OK, persist->InitNew());
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, dtm->Environment(ScopedBstr(u"TT 9").Get(), container.Get(), &ok));
        ASSERT_EQ(S_OK, dtm->InitNew(ScopedBstr(kDeviceType).Get(), &ok));
        ASSERT_EQ(S_OK, dtm->Config(ScopedBstr(kUserInformation).Get(), &ok));
        ASSERT_EQ(VARIANT_TRUE, ok);
        // Config made the new data set consistent (the second sensor's type) and added the four
        // configured process channels, and asked once.
        EXPECT_EQ(1u, log->CallsOf("SaveRequest").size());

        ULONG changed = 0;
        ASSERT_EQ(S_OK, frame::ChangePersistedValues(dtm.Get(), &changed));
        LONG mark = 0;
        modified->GetModified(&mark);
        EXPECT_EQ(1, mark);
        // One request per change, the stores its rules and relations made folded into it.
        EXPECT_EQ(changed + 1, log->CallsOf("SaveRequest").size());
        const std::size_t marked = MarkedRecords(dtm.Get());
        EXPECT_GE(marked, changed);

        ComPtr<IStream> stream = StreamOf({});
        ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));
        ASSERT_TRUE(test::PumpUntil([&] { return !log->CallsOf("OnParameterChanged").empty(); }));
        const auto documents = log->CallsOf("OnParameterChanged");
        ASSERT_EQ(1u, documents.size());
        ASSERT_EQ(2u, documents[0].arguments.size());
        // The changed parameters, then the channel collection with the channels added since.
        const std::string& text = documents[0].arguments[1];
        const std::size_t collection = text.find("<ChannelCollection> ");
        ASSERT_NE(std::string::npos, collection);
        EXPECT_EQ(marked, Occurrences(text.substr(0, collection), "<Parameter "));
        EXPECT_EQ(4u, Occurrences(text.substr(collection), "<Channel name =\"ChannelId_M"));

        modified->GetModified(&mark);
        EXPECT_EQ(0, mark);
        ScopedBstr rest;
        ASSERT_EQ(S_OK, parameters->GetParameterDocument(rest.Receive()));
        EXPECT_EQ(u"<PARAMETERS> \r\n</PARAMETERS> \r\n", rest.View()) << "no change marks left";

        ASSERT_EQ(S_OK, dtm->PrepareToRelease(&ok));
    }
    CoUninitialize();
}

}  // namespace
}  // namespace k7140::testing
