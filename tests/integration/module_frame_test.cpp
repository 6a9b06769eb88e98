// The stand-in frame's first steps with the built module, and what its container records.
#include <gtest/gtest.h>

#include <thread>

#include "lib/frame_session.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_bstr.h"
#include "support/registry_test_file.h"

namespace {

TEST(FrameSessionTest, RegistersCreatesQueriesAndReleasesTheDtm)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    CLSID clsid{};
    ASSERT_EQ(S_OK, session.CreateDtm(frame::kDtmProgId, &clsid));
    EXPECT_EQ(MakeGuid("{9350914D-42F2-4F05-97F1-9BA86A57B4EE}"), clsid);
    EXPECT_EQ(S_FALSE, session.ModuleCanUnloadNow());
    const auto answers = session.QueryFdtInterfaces();
    EXPECT_EQ(13u, answers.size());
    for (const frame::InterfaceAnswer& answer : answers)
        EXPECT_EQ(answer.expected, SUCCEEDED(answer.result)) << answer.name;
    session.ReleaseDtm();
    EXPECT_EQ(S_OK, session.ModuleCanUnloadNow());
    EXPECT_EQ(S_OK, session.UnregisterModule());
    EXPECT_EQ(CO_E_CLASSSTRING, session.CreateDtm(frame::kDtmProgId));
}

TEST(FrameSessionTest, AModuleThatDoesNotLoadIsReported)
{
    ScopedRegistryFile file;
    frame::FrameSession session("/nonexistent/libnorvel_k7140.so");
    EXPECT_EQ(CO_E_DLLNOTFOUND, session.RegisterModule());
    EXPECT_EQ(CO_E_CLASSSTRING, session.CreateDtm(frame::kDtmProgId));
}

TEST(FrameContainerTest, RecordsEveryCallWithItsArgumentsAndThread)
{
    frame::FrameSettings settings;
    settings.schemaPath = u"/schemas/";
    settings.lock.granted = false;
    frame::FrameSession session(frame::ModulePath(), settings);
    IFdtContainer* container = session.Container();
    ASSERT_NE(nullptr, container);

    ScopedBstr tag(u"K71.40 \"1\"");
    VARIANT_BOOL granted = VARIANT_TRUE;
    EXPECT_EQ(S_OK, container->LockDataSet(tag, &granted));
    EXPECT_EQ(VARIANT_FALSE, granted);
    ScopedBstr path;
    EXPECT_EQ(S_OK, container->GetXmlSchemaPath(path.Receive()));
    EXPECT_EQ(u"/schemas/", path.View());
    std::thread([&] {
        ComPtr<IDtmEvents> events;
        ASSERT_EQ(S_OK, container->QueryInterface(IID_PPV_ARGS(events.GetAddressOf())));
        EXPECT_EQ(S_OK, events->OnProgress(nullptr, tag, 40, VARIANT_TRUE));
    }).join();

    const auto calls = session.Log()->Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("IFdtContainer", calls[0].interfaceName);
    EXPECT_EQ("LockDataSet", calls[0].method);
    EXPECT_EQ(std::vector<std::string>{"K71.40 \"1\""}, calls[0].arguments);
    EXPECT_EQ(std::this_thread::get_id(), calls[0].thread);
    EXPECT_EQ("OnProgress", calls[2].method);
    EXPECT_EQ((std::vector<std::string>{"(null)", "K71.40 \"1\"", "40", "TRUE"}), calls[2].arguments);
    EXPECT_NE(std::this_thread::get_id(), calls[2].thread);
}

}  // namespace
