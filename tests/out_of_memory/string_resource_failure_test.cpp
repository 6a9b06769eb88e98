// The DTM's readers of ANSI string resources, with each of their allocations failing in turn.
// They take a resource that LoadStringA does not answer for one that is not there (an empty
// message, a record keeping its name), so a resource that is there must never go missing for
// want of memory: each answers the whole text, or fails (E_OUTOFMEMORY, std::bad_alloc to its
// caller's boundary), never an empty text.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "dataset/record_name_resource.h"
#include "out_of_memory/failing_allocation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/string_resources.h"
#include "xml/user_message.h"

namespace {

namespace fa = failing_allocation;

constexpr UINT kId = 59917;
// Longer than a string holds without allocating, with characters the ANSI code page has.
constexpr char16_t kText[] = u"Temp\u00E9rature du capteur, en \u00B0C";

// One reader: the text it answered, or false where it answered its failure.
struct Reader {
    const char* name;
    bool (*read)(std::u16string& text);
};

const Reader kReaders[] = {
    {"GetUserMessage",
     [](std::u16string& text) {
         ScopedBstr message;
         const HRESULT hr = k7140::GetUserMessage(kId, message.Receive(), nullptr);
         if (hr == E_OUTOFMEMORY)
             return false;
         EXPECT_EQ(S_OK, hr);
         text = message.View();
         return true;
     }},
    {"LoadRecordNameResource",
     [](std::u16string& text) {
         text = k7140::LoadRecordNameResource(static_cast<LONG>(kId));
         return true;
     }},
};

TEST(StringResourceFailure, AResourceThatIsThereIsReadWholeOrFails)
{
    const auto module = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7417));
    const StringTableEntry table[] = {{kId, kText}};
    RegisterStringTable(module, table);
    for (const Reader& reader : kReaders) {
        std::size_t failures = 0;
        for (std::size_t n = 1;; ++n) {
            std::u16string text;
            bool read = false;
            fa::FailNth(n);
            try {
                read = reader.read(text);
            } catch (const std::bad_alloc&) {
                // Left to the caller's boundary, as any string it builds would be.
            }
            fa::StopFailing();
            if (read) {
                EXPECT_EQ(std::u16string(kText), text) << reader.name << ", allocation " << n << " failing";
            }
            if (!fa::Failed())
                break;
            ++failures;
        }
        EXPECT_GT(failures, 0u) << reader.name;
    }
    UnregisterStringTable(module);
}

}  // namespace
