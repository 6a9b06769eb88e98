// The FDT parameter document of the built module, as the stand-in frame reads it, checks it
// against its schema folder and gives it back.
#include <gtest/gtest.h>

#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "lib/reentrant_frame.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "support/registry_test_file.h"
#include "support/worker_notice.h"

namespace {

// Loads the text into an MSXML document and counts the nodes the variable query selects; length
// stays -1 when selectNodes fails, and failed creation or loading is recorded by the EXPECTs
// without stopping the test.
LONG CountVariables(const std::u16string& text)
{
    ComPtr<IXMLDOMDocument2> dom;
    EXPECT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(dom.GetAddressOf())));
    ScopedBstr xml(text), query(u"FDT/DtmDevice/ExportedVariables/fdt:DtmVariables/fdt:DtmVariable");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(S_OK, dom->loadXML(xml.Get(), &loaded));
    ComPtr<IXMLDOMNodeList> list;
    LONG length = -1;
    if (SUCCEEDED(dom->selectNodes(query.Get(), list.GetAddressOf())))
        list->get_length(&length);
    return length;
}

// The module is registered and a DTM configured; its document is then read, set back and read
// again, and the second read must match the first exactly.
TEST(ParameterDocumentOfTheModule, ValidAnswerTakenBackUnchanged)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    frame::ConfiguredDtm dtm(u"TT 101", u"maintenance", frame::FrameSession::DefaultSettings());
    ASSERT_EQ(S_OK, dtm.Configured());

    std::u16string document;
    ASSERT_EQ(S_OK, dtm.GetParameters(&document));
    EXPECT_EQ(486, CountVariables(document));
    // The frame logs each GetParameters call; the one call must carry a document that validated
    // without error against the named x-schema.
    const auto checked = dtm.Log()->CallsOf("GetParameters");
    ASSERT_EQ(1u, checked.size());
    EXPECT_TRUE(checked[0].carriesDocument);
    EXPECT_EQ("", checked[0].documentError);
    EXPECT_EQ("x-schema:DTMParameterSchema.xml", checked[0].documentSchema);

    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(S_OK, dtm.SetParameters(document, &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    ASSERT_TRUE(k7140::test::WorkerToldAll(dtm.Dtm(), *dtm.Log()));  // an error message would have come
    EXPECT_TRUE(dtm.Log()->CallsOf("OnErrorMessage").empty());
    // Setting the document takes the data-set lock; exactly one unlock shows it was given back.
    EXPECT_EQ(1u, dtm.Log()->CallsOf("UnlockDataSet").size());

    std::u16string again;
    ASSERT_EQ(S_OK, dtm.GetParameters(&again));
    EXPECT_EQ(document, again);
}

// The frame releases the DTM while the document's LockDataSet is on its way (the frame's loop
// runs in that call): nothing is stored into the released DTM, the lock goes back once, the
// answer is the one for a refused lock, and no message is shown.
TEST(ParameterDocumentOfTheModule, ReleasedWhileItsLockIsAskedForItStoresNothing)
{
    ScopedRegistryFile file;
    frame::FrameSession session;
    ASSERT_EQ(S_OK, session.RegisterModule());
    frame::ConfiguredDtm dtm(u"TT 101", u"maintenance", frame::FrameSession::DefaultSettings());
    ASSERT_EQ(S_OK, dtm.Configured());
    std::u16string document;
    ASSERT_EQ(S_OK, dtm.GetParameters(&document));
    const auto access = dtm.As<IParameterAccess>();
    ScopedVariant tag;
    // Parameter 1's value before the change, compared after the refused set to prove nothing was
    // stored.
    ASSERT_EQ(S_OK, access->GetParameterValue(ScopedVariant(LONG{1}), tag.Receive()));
    // The document names another tag.
    const std::u16string held = u"fdt:tag=\"";
    const std::size_t at = document.find(held);
    ASSERT_NE(at, std::u16string::npos);
    // Replaces only the text between the opening quote and the next quote; for fdt:tag="TT 101"
    // the start is at + 9, the length 6, and the result fdt:tag="TT R".
    document.replace(at + held.size(), document.find(u'"', at + held.size()) - at - held.size(), u"TT R");

    bool released = false;
    VARIANT_BOOL releaseAnswer = VARIANT_FALSE;
    auto reentrancy = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
    // Acts once, and only at a Lock callback whose latest logged call is LockDataSet, so the
    // release happens while that call is in flight.
    reentrancy->atCallback = [&](frame::Callback kind, unsigned) {
        if (released || kind != frame::Callback::Lock || dtm.Log()->Calls().back().method != "LockDataSet")
            return;
        released = true;
        EXPECT_EQ(S_OK, dtm.As<IDtm>()->PrepareToRelease(&releaseAnswer));
    };
    // Installed only around SetParameters and reset right after it, so the later reads run without
    // the release step.
    dtm.Settings().reentrancy = reentrancy;
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(S_OK, dtm.SetParameters(document, &result));
    dtm.Settings().reentrancy.reset();
    ASSERT_TRUE(released);
    EXPECT_EQ(VARIANT_TRUE, releaseAnswer);
    // VARIANT_FALSE is the answer given for a refused lock.
    EXPECT_EQ(VARIANT_FALSE, result);
    ScopedVariant after;
    ASSERT_EQ(S_OK, access->GetParameterValue(ScopedVariant(LONG{1}), after.Receive()));
    ASSERT_EQ(VT_BSTR, tag.type());
    ASSERT_EQ(VT_BSTR, after.type());
    EXPECT_EQ(std::u16string(tag.Get().bstrVal), std::u16string(after.Get().bstrVal));
    EXPECT_EQ(1u, dtm.Log()->CallsOf("LockDataSet").size());
    EXPECT_EQ(1u, dtm.Log()->CallsOf("UnlockDataSet").size());
    // No lock remains held after the release, so the single unlock matched the single lock.
    EXPECT_EQ(0, dtm.Log()->LocksHeld());
    EXPECT_TRUE(dtm.Log()->CallsOf("UserDialog").empty());
    EXPECT_TRUE(dtm.Log()->CallsOf("OnErrorMessage").empty());
}

}  // namespace
