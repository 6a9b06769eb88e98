// The DTM information of the built module names its icon in the module's own folder, whatever
// characters the folder's name holds, and stays valid at the frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "interfaces/IDtmInformation.h"
#include "lib/configured_dtm.h"
#include "lib/document_checker.h"
#include "lib/frame_session.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/msxml/msxml.h"
#include "support/registry_test_file.h"

namespace {

namespace fs = std::filesystem;

TEST(InformationOfTheModule, AFolderNamedWithMarkupGivesAValidDocumentAndItsIconPath)
{
    ScopedRegistryFile registry;
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("k7140 & <info> \"" + std::to_string(::getpid()) + "\"");
    fs::create_directories(folder);
    const fs::path built(frame::ModulePath());
    fs::copy_file(built, folder / built.filename(), fs::copy_options::overwrite_existing);
    {
        frame::FrameSession session((folder / built.filename()).string());
        ASSERT_EQ(session.RegisterModule(), S_OK);
        frame::ConfiguredDtm dtm(u"TT 1", u"operator", frame::FrameSession::DefaultSettings());
        ASSERT_EQ(dtm.Configured(), S_OK);
        ScopedBstr information;
        ASSERT_EQ(dtm.As<IDtmInformation>()->GetInformation(information.Receive()), S_OK);
        frame::DocumentChecker checker;
        EXPECT_EQ(checker.Check(information.View()).ErrorText(), "");

        ComPtr<IXMLDOMDocument2> document;
        CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(information.Get(), &loaded);
        ASSERT_EQ(loaded, VARIANT_TRUE);
        ComPtr<IXMLDOMNode> icon;
        ASSERT_EQ(document->selectSingleNode(
                      ScopedBstr(u"FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:DeviceIcon/@path"),
                      icon.GetAddressOf()),
                  S_OK);
        ASSERT_NE(icon, nullptr);
        ScopedBstr path;
        icon->get_text(path.Receive());
        EXPECT_EQ(std::u16string(path.View()), Utf8ToWide(folder.string() + "/") + u"Documents\\K7140PaDtm.ico");
        session.UnregisterModule();
    }
    CoFreeUnusedLibraries();
    fs::remove_all(folder);
}

}  // namespace
