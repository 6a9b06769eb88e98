// The registry of a test process as the process sees it and as its file holds it, to compare
// before and after a write that runs out of memory.
#pragma once

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace registry_seen_and_stored {

inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The registry (or the part of it a test compares) as the process sees it and as the file
// holds it, as the file's text.
struct Registry {
    std::string seen;
    std::string stored;
    bool operator==(const Registry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Registry& registry)
{
    return out << "\n  seen by the process:\n" << registry.seen << "  in the file:\n" << registry.stored;
}

}  // namespace registry_seen_and_stored
