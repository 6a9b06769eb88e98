// Blocks of the task allocator that a call hands out (a text, a list of class ids, a page's
// information), held for the scope: freed on every way out of it, a thrown one too.
#pragma once

#include <memory>

#include "platform/com/guid.h"
#include "platform/ui/property_page_interfaces.h"

namespace k7140 {

struct TaskMemoryFree {
    void operator()(void* block) const { CoTaskMemFree(block); }
};
template <class T>
using TaskMemory = std::unique_ptr<T, TaskMemoryFree>;

// The texts of a page's information, freed and emptied at the scope's end unless handed over.
class PageInfoTexts {
public:
    explicit PageInfoTexts(PROPPAGEINFO* info) : info_(info) {}
    ~PageInfoTexts()
    {
        if (info_ == nullptr)
            return;
        for (LPOLESTR* text : {&info_->pszTitle, &info_->pszDocString, &info_->pszHelpFile}) {
            CoTaskMemFree(*text);
            *text = nullptr;
        }
    }
    PageInfoTexts(const PageInfoTexts&) = delete;
    PageInfoTexts& operator=(const PageInfoTexts&) = delete;
    void HandOver() { info_ = nullptr; }

private:
    PROPPAGEINFO* info_;
};

}  // namespace k7140
