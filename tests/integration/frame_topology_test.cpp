// The stand-in frame's topology: the DTMs of its project by system tag, handed out and given
// back, as a DTM asks for a comparison partner.
#include <gtest/gtest.h>

#include "lib/frame_container.h"
#include "lib/frame_project.h"
#include "lib/frame_session.h"
#include "lib/stand_in_user_interface.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_init.h"

namespace {

TEST(FrameTopology, TheProjectsDtmsAreHandedOutByTagAndGivenBack)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
        frame::FrameSettings settings = frame::FrameSession::DefaultSettings();
        settings.project = std::make_shared<frame::FrameProject>();
        ComPtr<IFdtTopology> topology;
        ASSERT_EQ(ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(topology.GetAddressOf()),
                                                                    std::make_shared<frame::CallLog>(), settings),
                  S_OK);
        ComPtr<IUnknown> dtm;  // any object stands for a DTM here
        frame::StandInUserInterface::Create({}, dtm.GetAddressOf());
        settings.project->Add(u"TT 1", dtm.Get());

        ComPtr<IUnknown> found;
        ASSERT_EQ(topology->GetDtmForSystemTag(ScopedBstr(u"TT 1"), found.GetAddressOf()), S_OK);
        EXPECT_EQ(found.Get(), dtm.Get());
        ComPtr<IUnknown> none;
        EXPECT_EQ(topology->GetDtmForSystemTag(ScopedBstr(u"TT 2"), none.GetAddressOf()), S_OK);
        EXPECT_EQ(none.Get(), nullptr);

        VARIANT_BOOL released = VARIANT_FALSE;
        EXPECT_EQ(topology->ReleaseDtmForSystemTag(ScopedBstr(u"TT 1"), &released), S_OK);
        EXPECT_EQ(released, VARIANT_TRUE);
        EXPECT_EQ(topology->ReleaseDtmForSystemTag(ScopedBstr(u"TT 1"), &released), S_OK);  // handed out once
        EXPECT_EQ(released, VARIANT_FALSE);
        EXPECT_EQ(topology->ReleaseDtmForSystemTag(ScopedBstr(u"TT 2"), &released), S_OK);
        EXPECT_EQ(released, VARIANT_FALSE);
        EXPECT_EQ(topology->ReleaseDtmForSystemTag(ScopedBstr(u"TT 1"), nullptr), E_POINTER);
        settings.project->Remove(u"TT 1");
    }
    CoUninitialize();
}

}  // namespace
