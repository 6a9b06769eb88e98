// A frame that frees its unused libraries and later creates a DTM again: the DTM's module and
// the frame's channel module unload once nothing of theirs is in use, load again to a DTM that
// works, and leave nothing behind (LeakSanitizer checks the process at its end).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "support/registry_test_file.h"

namespace {

bool IsLoaded(const char* path)
{
    void* module = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return false;
    ::dlclose(module);
    return true;
}

TEST(ModuleReload, BothModulesUnloadAndLoadAgainToAWorkingDtm)
{
    ScopedRegistryFile file;
    constexpr int kLoads = 4;  // the first load and three loads again
    for (int load = 0; load < kLoads; ++load) {
        SCOPED_TRACE(load);
        {
            frame::FrameSession session;
            ASSERT_EQ(S_OK, session.RegisterModule());
            frame::ConfiguredDtm dtm(u"TT reload", u"planningEngineer", frame::FrameSession::DefaultSettings());
            ASSERT_EQ(S_OK, dtm.Configured());
            std::u16string document;
            EXPECT_EQ(S_OK, dtm.GetParameters(&document));
            EXPECT_NE(std::u16string::npos, document.find(u"fdt:DtmVariable "));
            EXPECT_TRUE(IsLoaded(K7140_MODULE_PATH));
            EXPECT_TRUE(IsLoaded(K7140_CHANNELS_MODULE_PATH));
        }
        // The session's end released everything and freed the unused libraries.
        EXPECT_FALSE(IsLoaded(K7140_MODULE_PATH));
        EXPECT_FALSE(IsLoaded(K7140_CHANNELS_MODULE_PATH));
    }
}

}  // namespace
