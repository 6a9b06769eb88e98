// The frame's project: the DTMs it holds, by system tag, so that the frame's interfaces can
// name a DTM by its tag (the user interfaces it opens for a DTM, another DTM for a
// comparison). The project does not keep the DTMs alive: whoever adds one removes it
// before releasing it.
#pragma once

#include <map>
#include <string>

#include "platform/com/unknown.h"

namespace frame {

class FrameProject {
public:
    void Add(const std::u16string& systemTag, IUnknown* dtm) { dtms_[systemTag] = dtm; }
    void Remove(const std::u16string& systemTag) { dtms_.erase(systemTag); }
    // Null for a tag the project does not hold.
    IUnknown* Find(const std::u16string& systemTag) const
    {
        const auto found = dtms_.find(systemTag);
        return found == dtms_.end() ? nullptr : found->second;
    }

private:
    std::map<std::u16string, IUnknown*> dtms_;
};

}  // namespace frame
