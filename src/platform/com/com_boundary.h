// The boundary of every method a caller reaches through a vtable, and of every function the
// system calls back (a thread's function, a window procedure, a timer or hook callback).
//
// A frame calls the DTM through a vtable or across an apartment's proxy: it cannot catch a C++
// exception, and one that reaches a thread's entry or the message loop ends the process. So a
// method runs its body inside ComBoundary, which answers what the body answers, or, when the
// body throws, a failure: E_OUTOFMEMORY for std::bad_alloc, E_UNEXPECTED for anything else.
// The out-parameters named after the body are left null or empty on that way out, and what the
// body had already put into them is freed:
//
//   HRESULT Widget::GetName(LONG index, BSTR* name)
//   {
//       return ComBoundary([&]() -> HRESULT {
//           ...
//       }, name);
//   }
//
// A method whose failures all answer one code (the persistence methods answer S_FALSE) names it
// with ComBoundaryAnswering. A VARIANT_BOOL out-parameter is left FALSE, a number 0.
#pragma once

#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/automation/safearray.h"
#include "platform/automation/variant.h"
#include "platform/com/unknown.h"

namespace com_boundary_detail {

// One out-parameter as the caller handed it in: its value at entry, so that the way out frees
// only what the body put there (the caller's [out] may hold anything).
template <class T>
class OutParameter {
public:
    explicit OutParameter(T* out) : out_(out)
    {
        if constexpr (!std::is_class_v<T>) {
            if (out_ != nullptr)
                entry_ = *out_;
        } else if constexpr (std::is_same_v<T, VARIANT>) {
            if (out_ != nullptr)
                std::memcpy(&entry_, out_, sizeof(VARIANT));
        }
    }

    // Frees what the body left (where it is not what the caller handed in) and empties it.
    void Empty() const noexcept
    {
        if (out_ == nullptr)
            return;
        if constexpr (std::is_same_v<T, BSTR>) {
            if (*out_ != entry_)
                SysFreeString(*out_);
            *out_ = nullptr;
        } else if constexpr (std::is_same_v<T, SAFEARRAY*>) {
            if (*out_ != entry_ && *out_ != nullptr)
                SafeArrayDestroy(*out_);
            *out_ = nullptr;
        } else if constexpr (std::is_same_v<T, VARIANT>) {
            if (std::memcmp(&entry_, out_, sizeof(VARIANT)) != 0)
                VariantClear(out_);
            VariantInit(out_);
        } else if constexpr (std::is_pointer_v<T> && IsInterface<std::remove_pointer_t<T>>()) {
            if (*out_ != entry_ && *out_ != nullptr)
                ReleaseUnknown(*out_);
            *out_ = nullptr;
        } else {
            static_assert(std::is_trivially_copyable_v<T>, "an out-parameter the boundary cannot empty");
            *out_ = T{};
        }
    }

private:
    // A handle (HWND, HMENU ...) points at a type that is never defined: it is a number to empty.
    template <class U, class = void>
    struct IsComplete : std::false_type {};
    template <class U>
    struct IsComplete<U, std::void_t<decltype(sizeof(U))>> : std::true_type {};
    template <class U>
    static constexpr bool IsInterface()
    {
        if constexpr (std::is_void_v<U>)
            return true;
        else if constexpr (IsComplete<U>::value)
            return std::is_base_of_v<IUnknown, U>;
        else
            return false;
    }
    template <class U>
    static void ReleaseUnknown(U* object)
    {
        if constexpr (std::is_void_v<U>)
            static_cast<IUnknown*>(object)->Release();  // an object handed out as void** is an IUnknown
        else
            object->Release();
    }

    T* out_;
    std::conditional_t<std::is_class_v<T> && !std::is_same_v<T, VARIANT>, char, T> entry_{};
};

template <class... Outs>
void EmptyAll(const OutParameter<Outs>&... outs) noexcept
{
    (outs.Empty(), ...);
}

}  // namespace com_boundary_detail

// Runs body, answering its HRESULT; an exception answers E_OUTOFMEMORY (std::bad_alloc) or
// `otherwise` (any other), and leaves the named out-parameters empty.
template <class Body, class... Outs>
HRESULT ComBoundaryAnswering(HRESULT outOfMemory, HRESULT otherwise, Body&& body, Outs*... outs) noexcept
{
    const auto entered = std::make_tuple(com_boundary_detail::OutParameter<Outs>(outs)...);
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        std::apply([](const auto&... out) { com_boundary_detail::EmptyAll(out...); }, entered);
        return outOfMemory;
    } catch (...) {
        std::apply([](const auto&... out) { com_boundary_detail::EmptyAll(out...); }, entered);
        return otherwise;
    }
}

// For a method whose every failure answers one code (S_FALSE for the persistence methods).
template <class Body, class... Outs>
HRESULT ComBoundaryAnswering(HRESULT failure, Body&& body, Outs*... outs) noexcept
{
    return ComBoundaryAnswering(failure, failure, std::forward<Body>(body), outs...);
}

// The boundary of an interface method: E_OUTOFMEMORY or E_UNEXPECTED where the body throws.
template <class Body, class... Outs>
HRESULT ComBoundary(Body&& body, Outs*... outs) noexcept
{
    return ComBoundaryAnswering(E_OUTOFMEMORY, E_UNEXPECTED, std::forward<Body>(body), outs...);
}

// The boundary of a function the system calls (a thread's function, a window procedure, a
// timer or hook callback): where the body throws, the function answers `failed` and the
// process goes on. A callback that answers nothing gives no `failed`.
template <class Result, class Body>
Result CallbackBoundary(Result failed, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failed;
    }
}
template <class Body>
void CallbackBoundary(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}
