// A thread in an apartment of its own, for tests that call into another apartment.
#pragma once

#include <atomic>
#include <concepts>
#include <memory>
#include <thread>
#include <utility>

#include "platform/com/apartment_internal.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"
#include "support/pump_until.h"

namespace k7140::test {

// A thread in an apartment of its own that dispatches its messages, and so serves the calls
// that come in, until it is told to quit. The object is made once the thread has noted its
// apartment, and goes once the thread has left it.
class ApartmentThread {
public:
    ApartmentThread() : ApartmentThread([] {}) {}
    // setUp runs on the thread once it is in its apartment, before the object is made.
    template <std::invocable SetUp>
    explicit ApartmentThread(SetUp setUp)
        : ApartmentThread(std::move(setUp), [](const MSG& msg) { DispatchMessage(&msg); })
    {
    }
    // dispatch hands on each message the thread takes. It is kept as it is given, so that
    // handing on a message allocates nothing around what dispatch itself does.
    template <std::invocable SetUp, std::invocable<const MSG&> Dispatch>
    ApartmentThread(SetUp setUp, Dispatch dispatch)
        : thread_([this, setUp = std::move(setUp), dispatch = std::move(dispatch)]() mutable {
              CoInitialize(nullptr);
              setUp();
              apartment_ = com_apartment::Current();
              threadId_.store(GetCurrentThreadId());
              MSG msg{};
              while (GetMessage(&msg, nullptr, 0, 0) > 0)
                  dispatch(msg);
              CoUninitialize();
          })
    {
        PumpUntil([this] { return threadId_.load() != 0; });
    }
    ~ApartmentThread()
    {
        PostThreadMessage(threadId_.load(), WM_QUIT, 0, 0);
        thread_.join();
    }
    ApartmentThread(const ApartmentThread&) = delete;
    ApartmentThread& operator=(const ApartmentThread&) = delete;

    const std::shared_ptr<com_apartment::Apartment>& Get() const { return apartment_; }
    DWORD ThreadId() const { return threadId_.load(); }

private:
    std::shared_ptr<com_apartment::Apartment> apartment_;  // written before threadId_
    std::atomic<DWORD> threadId_{0};
    std::thread thread_;
};

}  // namespace k7140::test
