// A stream made on the caller's own block, with each allocation failing in turn: the block is
// the stream's only where CreateStreamOnHGlobal succeeds. Where it fails, the caller still has
// the block, whole, and frees it, as Windows callers do.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "out_of_memory/failing_allocation.h"
#include "platform/persist/global_memory.h"
#include "platform/persist/hglobal_stream.h"

namespace {

namespace fa = failing_allocation;

constexpr char kContent[] = "four";

HGLOBAL BlockWithContent()
{
    // The block is sized to hold the terminator too, so the read-back can compare as a C string.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof kContent);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), kContent, sizeof kContent);
        GlobalUnlock(block);
    }
    return block;
}

TEST(HGlobalStreamFailure, TheCallersBlockStaysHisWhereNoStreamWasMade)
{
    // With TRUE the stream frees the block on Release; with FALSE the caller still owns it
    // afterwards.
    for (const BOOL deleteOnRelease : {TRUE, FALSE}) {
        std::size_t failures = 0;
        // The loop ends at the first n that the call never reaches. For example, if
        // CreateStreamOnHGlobal allocates twice, n = 1 and 2 fail and n = 3 succeeds and stops.
        for (std::size_t n = 1;; ++n) {
            HGLOBAL block = nullptr;
            {
                // Failures are off here so the countdown starts only with the call under test.
                const fa::NoFailures quiet;
                block = BlockWithContent();
                ASSERT_NE(nullptr, block);
            }
            // The non-null value shows whether a failing call wrote null into stream.
            IStream* stream = reinterpret_cast<IStream*>(0x1);
            fa::FailNth(n);
            const HRESULT hr = CreateStreamOnHGlobal(block, deleteOnRelease, &stream);
            fa::StopFailing();
            const fa::NoFailures quiet;
            const std::string way = std::string(deleteOnRelease ? "deleting" : "keeping") + " on release, allocation " +
                                    std::to_string(n) + " failing";
            if (hr == S_OK) {
                char read[sizeof kContent] = {};
                ULONG count = 0;
                EXPECT_EQ(S_OK, stream->Read(read, sizeof read, &count)) << way;
                EXPECT_STREQ(kContent, read) << way;
                stream->Release();
                // When the stream was set to delete on release, Release already freed the block.
                if (!deleteOnRelease) {
                    EXPECT_EQ(nullptr, GlobalFree(block)) << way;
                }
            } else {
                EXPECT_EQ(E_OUTOFMEMORY, hr) << way;
                EXPECT_EQ(nullptr, stream) << way;
                ASSERT_EQ(sizeof kContent, GlobalSize(block)) << way << ": the caller's block went with the failure";
                EXPECT_STREQ(kContent, static_cast<const char*>(GlobalLock(block))) << way;
                GlobalUnlock(block);
                EXPECT_EQ(nullptr, GlobalFree(block)) << way;
            }
            // Checked before anything else so a pass that failed nothing ends this mode.
            if (!fa::Failed())
                break;
            ++failures;
        }
        // Each mode must have failed at least once, or the loop tested nothing.
        EXPECT_GT(failures, 0u);
    }
}

}  // namespace
