// The documents the built DTM really hands the stand-in frame pass the frame's check: through
// its life in every user role, and around a project save and load, where it sends its change
// documents.
#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/IDtm.h"
#include "lib/dtm_life.h"
#include "lib/frame_session.h"
#include "lib/project_file.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/persist/persist.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"

namespace {

std::string InvalidDocumentsText(const frame::CallLog& log)
{
    std::string text;
    for (const frame::RecordedCall& call : log.InvalidDocuments())
        text += call.method + ": " + call.documentError + "\n";
    return text;
}

TEST(FrameChecksDtmDocuments, NoInvalidDocumentThroughTheLifeInEveryRole)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    for (const char16_t* role : {u"observer", u"operator", u"maintenance", u"planningEngineer"})
        ASSERT_EQ(5u, frame::RunDtmLife(session, u"TT 101", role).size());
    EXPECT_EQ("", InvalidDocumentsText(*session.Log()));
}

// A configured DTM of the built module in the session's container.
ComPtr<IDtm> ConfiguredDtm(frame::FrameSession& session, const char16_t* tag, const char* projectToLoad)
{
    ComPtr<IDtm> dtm;
    if (FAILED(session.CreateDtm(frame::kDtmProgId)) || FAILED(session.Dtm()->QueryInterface(IID_PPV_ARGS(dtm.GetAddressOf()))))
        return {};
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (projectToLoad != nullptr) {
        if (frame::LoadDtmProject(dtm.Get(), projectToLoad) != S_OK ||
            dtm->Environment(ScopedBstr(tag), session.Container(), &ok) != S_OK || ok != VARIANT_TRUE)
            return {};
    } else {
        ComPtr<IPersistStreamInit> persist;
        if (FAILED(dtm.As(&persist)) || persist->InitNew() != S_OK ||
            dtm->Environment(ScopedBstr(tag), session.Container(), &ok) != S_OK || ok != VARIANT_TRUE ||
            dtm->InitNew(ScopedBstr(frame::kK7140DeviceType), &ok) != S_OK || ok != VARIANT_TRUE)
            return {};
    }
    if (dtm->Config(ScopedBstr(frame::UserInformationDocument(u"planningEngineer")), &ok) != S_OK || ok != VARIANT_TRUE)
        return {};
    return dtm;
}

TEST(FrameChecksDtmDocuments, NoInvalidChangeDocumentAroundAProjectSaveAndLoad)
{
    ScopedRegistryFile file;
    const std::string project = (std::filesystem::path(::testing::TempDir()) / "frame-check.dtmdata").string();
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    const frame::CallLog& log = *session.Log();
    auto documentsArrived = [&](std::size_t count) {
        return k7140::test::PumpUntil([&] { return log.CallsOf("OnParameterChanged").size() >= count; });
    };

    ComPtr<IDtm> first = ConfiguredDtm(session, u"TT 1", nullptr);
    ASSERT_TRUE(first);
    ULONG changed = 0;
    ASSERT_EQ(S_OK, frame::ChangePersistedValues(first.Get(), &changed));
    ASSERT_GT(changed, 0u);
    // Values changed one by one leave combinations the device rules correct; a Config
    // applies them, so that the project holds a consistent data set.
    VARIANT_BOOL configured = VARIANT_FALSE;
    ASSERT_EQ(S_OK, first->Config(nullptr, &configured));
    ASSERT_EQ(S_OK, frame::SaveDtmProject(first.Get(), project));
    ASSERT_TRUE(documentsArrived(1));
    VARIANT_BOOL ok = VARIANT_FALSE;
    first->PrepareToRelease(&ok);

    // The loaded DTM, configured, is saved again: its change document lists nothing.
    ComPtr<IDtm> second = ConfiguredDtm(session, u"TT 2", project.c_str());
    ASSERT_TRUE(second);
    ASSERT_EQ(S_OK, frame::SaveDtmProject(second.Get(), project));
    ASSERT_TRUE(documentsArrived(2));
    second->PrepareToRelease(&ok);

    const auto changes = log.CallsOf("OnParameterChanged");
    EXPECT_NE(std::string::npos, changes[0].arguments[1].find("<Parameter "));
    EXPECT_EQ(std::string::npos, changes[1].arguments[1].find("<Parameter "));
    // Besides the change documents, the audit trail's entries of the changed values.
    EXPECT_EQ(log.DocumentCalls().size(), changes.size() + log.CallsOf("OnAuditTrailEvent").size());
    EXPECT_GT(log.CallsOf("OnAuditTrailEvent").size(), 0u);
    EXPECT_EQ("", InvalidDocumentsText(log));

    first.Reset();
    second.Reset();
    session.ReleaseDtm();
    EXPECT_TRUE(k7140::test::PumpUntil([&] { return session.ModuleCanUnloadNow() == S_OK; }));
    std::filesystem::remove(project);
}

}  // namespace
