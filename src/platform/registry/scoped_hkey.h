// An open registry key that is closed on every exit path.
#pragma once

#include "platform/registry/registry.h"

class ScopedHkey {
public:
    ScopedHkey() = default;
    ~ScopedHkey()
    {
        if (key_ != nullptr)
            RegCloseKey(key_);
    }
    ScopedHkey(const ScopedHkey&) = delete;
    ScopedHkey& operator=(const ScopedHkey&) = delete;

    // For the out-argument of RegOpenKeyEx and RegCreateKeyEx; the key must not be open.
    HKEY* Receive() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};
