// Where memory runs out inside a call of the DTM, the call answers: E_OUTOFMEMORY with its
// out-parameters empty, or S_FALSE for the OLE persistence, never an exception. The first
// allocation of each call fails; with memory enough the next call answers as ever.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtmParameter.h"
#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_init.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "support/frame_components.h"
#include "support/registry_test_file.h"

extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();

namespace {

namespace fa = failing_allocation;

// Runs call with its first allocation failing.
HRESULT FailingFirst(const std::function<HRESULT()>& call)
{
    fa::FailNth(1);
    const HRESULT hr = call();
    fa::StopFailing();
    EXPECT_TRUE(fa::Failed()) << "the call allocated nothing";
    return hr;
}

ComPtr<IUnknown> NewDtm()
{
    ComPtr<IUnknown> dtm;
    EXPECT_EQ(ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf())), S_OK);
    return dtm;
}

class DtmBoundary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(DtmBoundary, AnFdtMethodAnswersOutOfMemoryWithItsDocumentEmpty)
{
    frame::ConfiguredDtm configured(NewDtm(), u"TT 101", u"operator", frame::FrameSession::DefaultSettings());
    ASSERT_EQ(configured.Configured(), S_OK);
    const ComPtr<IDtmParameter> parameters = configured.As<IDtmParameter>();
    BSTR document = nullptr;
    EXPECT_EQ(FailingFirst([&] { return parameters->GetParameters(nullptr, &document); }), E_OUTOFMEMORY);
    EXPECT_EQ(document, nullptr);
    ScopedBstr whole;
    EXPECT_EQ(parameters->GetParameters(nullptr, whole.Receive()), S_OK);
    EXPECT_NE(whole.Get(), nullptr);
}

TEST_F(DtmBoundary, TheOlePersistenceAnswersFalse)
{
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()), S_OK);
    {
        frame::ConfiguredDtm configured(NewDtm(), u"TT 101", u"operator", frame::FrameSession::DefaultSettings());
        ASSERT_EQ(configured.Configured(), S_OK);
        const ComPtr<IPersistStreamInit> persist = configured.As<IPersistStreamInit>();
        EXPECT_EQ(FailingFirst([&] { return persist->Save(stream.Get(), TRUE); }), S_FALSE);
        ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
        ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    }
    ComPtr<IPersistStreamInit> loaded;
    ASSERT_EQ(NewDtm()->QueryInterface(IID_PPV_ARGS(loaded.GetAddressOf())), S_OK);
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(FailingFirst([&] { return loaded->Load(stream.Get()); }), S_FALSE);
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(loaded->Load(stream.Get()), S_OK);
}

TEST_F(DtmBoundary, TheModulesEntryPointsAnswerOutOfMemory)
{
    ScopedRegistryFile registry;
    EXPECT_EQ(FailingFirst([] { return DllRegisterServer(); }), E_OUTOFMEMORY);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // A removal answers S_OK whatever it could not take away, but where memory ran out.
    EXPECT_EQ(FailingFirst([] { return DllUnregisterServer(); }), E_OUTOFMEMORY);
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}

}  // namespace
