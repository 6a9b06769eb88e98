#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/persist/failing_stream.h"
#include "platform/persist/hglobal_stream.h"

namespace {

ComPtr<IStream> NewStream()
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()));
    return stream;
}

ULONGLONG Position(IStream* stream)
{
    ULARGE_INTEGER position{};
    EXPECT_EQ(S_OK, stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position));
    return position.QuadPart;
}

ULONGLONG LogicalSize(IStream* stream)
{
    STATSTG stat{};
    EXPECT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(static_cast<DWORD>(STGTY_STREAM), stat.type);
    return stat.cbSize.QuadPart;
}

TEST(GlobalMemoryTest, BlocksLockResizeAndRefuseStaleHandles)
{
    HGLOBAL memory = GlobalAlloc(GHND, 4);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(4u, GlobalSize(memory));
    auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0, bytes[3]);  // zeroed
    bytes[0] = 0x5A;
    EXPECT_FALSE(GlobalUnlock(memory));

    ASSERT_EQ(memory, GlobalReAlloc(memory, 1000, GMEM_MOVEABLE | GMEM_ZEROINIT));
    bytes = static_cast<BYTE*>(GlobalLock(memory));
    EXPECT_EQ(0x5A, bytes[0]);
    EXPECT_EQ(0, bytes[999]);
    GlobalUnlock(memory);

    EXPECT_EQ(nullptr, GlobalFree(memory));
    EXPECT_EQ(memory, GlobalFree(memory));  // already freed: refused, not freed twice
    EXPECT_EQ(0u, GlobalSize(memory));
    EXPECT_EQ(nullptr, GlobalLock(memory));

    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    EXPECT_EQ(nullptr, GlobalLock(empty));  // an empty movable block cannot be locked
    EXPECT_EQ(nullptr, GlobalFree(empty));
}

TEST(HGlobalStreamTest, ReadsWhatWasWrittenAndAnswersFalseOnShortRead)
{
    ComPtr<IStream> stream = NewStream();
    const char text[] = "abcdefgh";
    ULONG written = 0;
    ASSERT_EQ(S_OK, stream->Write(text, 8, &written));
    EXPECT_EQ(8u, written);
    EXPECT_EQ(8u, LogicalSize(stream.Get()));

    ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{2}, STREAM_SEEK_SET, nullptr));
    char buffer[16] = {};
    ULONG read = 0;
    EXPECT_EQ(S_OK, stream->Read(buffer, 4, &read));
    EXPECT_EQ(4u, read);
    EXPECT_EQ("cdef", std::string(buffer, 4));

    EXPECT_EQ(S_FALSE, stream->Read(buffer, 10, &read));
    EXPECT_EQ(2u, read);
    EXPECT_EQ("gh", std::string(buffer, 2));
    EXPECT_EQ(S_FALSE, stream->Read(buffer, 1, &read));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(S_OK, stream->Read(buffer, 0, &read));
    EXPECT_EQ(STG_E_INVALIDPOINTER, stream->Read(nullptr, 1, &read));
}

TEST(HGlobalStreamTest, SeekOriginsAndLimits)
{
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(S_OK, stream->Write("0123456789", 10, nullptr));
    ULARGE_INTEGER position{};
    EXPECT_EQ(S_OK, stream->Seek(LARGE_INTEGER{-3}, STREAM_SEEK_END, &position));
    EXPECT_EQ(7u, position.QuadPart);
    EXPECT_EQ(S_OK, stream->Seek(LARGE_INTEGER{-2}, STREAM_SEEK_CUR, &position));
    EXPECT_EQ(5u, position.QuadPart);
    EXPECT_EQ(STG_E_INVALIDFUNCTION, stream->Seek(LARGE_INTEGER{-6}, STREAM_SEEK_CUR, &position));
    EXPECT_EQ(5u, Position(stream.Get()));  // a refused seek leaves the position
    EXPECT_EQ(STG_E_INVALIDFUNCTION, stream->Seek(LARGE_INTEGER{0}, 7, &position));

    // Past the end: reading finds nothing, writing fills the gap with zeros.
    ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{12}, STREAM_SEEK_SET, nullptr));
    char c = 0;
    ULONG read = 1;
    EXPECT_EQ(S_FALSE, stream->Read(&c, 1, &read));
    EXPECT_EQ(0u, read);
    ASSERT_EQ(S_OK, stream->Write("X", 1, nullptr));
    EXPECT_EQ(13u, LogicalSize(stream.Get()));
    char all[13];
    ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, stream->Read(all, 13, nullptr));
    EXPECT_EQ(0, all[10]);
    EXPECT_EQ(0, all[11]);
    EXPECT_EQ('X', all[12]);
}

TEST(HGlobalStreamTest, LogicalSizeIsKeptApartFromTheAllocation)
{
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(S_OK, stream->Write("abc", 3, nullptr));
    HGLOBAL memory = nullptr;
    ASSERT_EQ(S_OK, GetHGlobalFromStream(stream.Get(), &memory));
    EXPECT_GE(GlobalSize(memory), 3u);
    EXPECT_EQ(3u, LogicalSize(stream.Get()));

    ASSERT_EQ(S_OK, stream->SetSize(ULARGE_INTEGER{1}));
    EXPECT_EQ(1u, LogicalSize(stream.Get()));
    ASSERT_EQ(S_OK, stream->SetSize(ULARGE_INTEGER{5}));  // grows with zeros, not with the old bytes
    char buffer[5];
    ASSERT_EQ(S_OK, stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, stream->Read(buffer, 5, nullptr));
    EXPECT_EQ('a', buffer[0]);
    EXPECT_EQ(0, buffer[1]);
    EXPECT_EQ(0, buffer[2]);
    EXPECT_EQ(STG_E_MEDIUMFULL, stream->SetSize(ULARGE_INTEGER{0x100000000ull}));
}

TEST(HGlobalStreamTest, StreamOnGivenMemoryStartsWithItsContentsAndFreesItWhenAsked)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(memory), "WXYZ", 4);
    GlobalUnlock(memory);
    {
        ComPtr<IStream> stream;
        ASSERT_EQ(S_OK, CreateStreamOnHGlobal(memory, FALSE, stream.GetAddressOf()));
        EXPECT_EQ(4u, LogicalSize(stream.Get()));
        char buffer[4];
        ASSERT_EQ(S_OK, stream->Read(buffer, 4, nullptr));
        EXPECT_EQ("WXYZ", std::string(buffer, 4));
        HGLOBAL under = nullptr;
        ASSERT_EQ(S_OK, GetHGlobalFromStream(stream.Get(), &under));
        EXPECT_EQ(memory, under);
    }
    EXPECT_EQ(4u, GlobalSize(memory));  // still there: the stream did not own it
    {
        ComPtr<IStream> stream;
        ASSERT_EQ(S_OK, CreateStreamOnHGlobal(memory, TRUE, stream.GetAddressOf()));
    }
    EXPECT_EQ(memory, GlobalFree(memory));  // freed with the stream
}

TEST(HGlobalStreamTest, CloneSharesBytesButNotThePosition)
{
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(S_OK, stream->Write("hello", 5, nullptr));
    ComPtr<IStream> clone;
    ASSERT_EQ(S_OK, stream->Clone(clone.GetAddressOf()));
    EXPECT_EQ(5u, Position(clone.Get()));
    ASSERT_EQ(S_OK, clone->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, stream->Write("!", 1, nullptr));
    char buffer[6];
    ASSERT_EQ(S_OK, clone->Read(buffer, 6, nullptr));
    EXPECT_EQ("hello!", std::string(buffer, 6));
    stream.Reset();  // the clone keeps the memory alive
    EXPECT_EQ(6u, LogicalSize(clone.Get()));

    ComPtr<IStream> target = NewStream();
    ASSERT_EQ(S_OK, clone->Seek(LARGE_INTEGER{1}, STREAM_SEEK_SET, nullptr));
    ULARGE_INTEGER read{}, written{};
    ASSERT_EQ(S_OK, clone->CopyTo(target.Get(), ULARGE_INTEGER{100}, &read, &written));
    EXPECT_EQ(5u, read.QuadPart);
    EXPECT_EQ(5u, written.QuadPart);
    EXPECT_EQ(5u, LogicalSize(target.Get()));
}

TEST(HGlobalStreamTest, ForeignStreamHasNoGlobalMemory)
{
    ComPtr<IStream> failing;
    ASSERT_EQ(S_OK, CreateFailingStream(10, StreamFault::kWriteError, nullptr, 0, failing.GetAddressOf()));
    HGLOBAL memory = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(E_INVALIDARG, GetHGlobalFromStream(failing.Get(), &memory));
    EXPECT_EQ(nullptr, memory);
}

TEST(FailingStreamTest, BreaksAtTheOffsetInEachWay)
{
    struct Case {
        StreamFault fault;
        HRESULT crossing;  // answer of the write or read that reaches the offset
        ULONG done;        // bytes it moved
    };
    const Case cases[] = {
        {StreamFault::kWriteError, STG_E_MEDIUMFULL, 2},
        {StreamFault::kShortWrite, S_OK, 2},
    };
    for (const Case& c : cases) {
        ComPtr<IStream> stream;
        ASSERT_EQ(S_OK, CreateFailingStream(5, c.fault, nullptr, 0, stream.GetAddressOf()));
        ULONG written = 0;
        EXPECT_EQ(S_OK, stream->Write("abc", 3, &written));
        EXPECT_EQ(3u, written);
        EXPECT_EQ(c.crossing, stream->Write("defg", 4, &written));
        EXPECT_EQ(c.done, written);
        EXPECT_EQ(c.crossing, stream->Write("h", 1, &written));
        EXPECT_EQ(0u, written);
    }

    const char contents[] = "0123456789";
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateFailingStream(4, StreamFault::kReadError, contents, 10, stream.GetAddressOf()));
    char buffer[10];
    ULONG read = 0;
    EXPECT_EQ(S_OK, stream->Read(buffer, 3, &read));
    EXPECT_EQ(STG_E_READFAULT, stream->Read(buffer, 3, &read));
    EXPECT_EQ(1u, read);
    EXPECT_EQ('3', buffer[0]);
}

}  // namespace
