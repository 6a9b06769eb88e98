// A frame that frees its unused libraries and later creates a DTM again: the DTM's module and
// the frame's channel module unload once nothing of theirs is in use, load again to a DTM that
// works, and leave nothing behind (LeakSanitizer checks the process at its end). The channel
// module also unloads alone: while the frame keeps the DTM's module locked, and under a DTM
// made by the program's own copy of the DTM's code (as the tests and fuzz targets make one),
// whose catalogue stays with the program.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ostream>
#include <string>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "platform/com/class_creation.h"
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

enum class DtmFrom {
    kModule,          // created by ProgID from the DTM's module
    kLockedModule,    // the same, the frame holding a lock on the module's class object throughout
    kProgram,         // made by the program's own copy of the DTM's code
};

struct ReloadCase {
    const char* name;
    DtmFrom dtm;
    bool dtmModuleUnloads;  // after each session's end
    int loads;              // the first load and the loads again
};

void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class ModuleReload : public ::testing::TestWithParam<ReloadCase> {};

ComPtr<IUnknown> NewDtm(DtmFrom from)
{
    ComPtr<IUnknown> dtm;
    if (from == DtmFrom::kProgram) {
        ComObject<k7140::Quortex_6620_Revision_2>* object = nullptr;
        if (ComObject<k7140::Quortex_6620_Revision_2>::CreateInstance(&object) == S_OK)
            dtm.Attach(static_cast<IDtm*>(object));
    }
    return dtm;  // null: ConfiguredDtm creates it by ProgID
}

TEST_P(ModuleReload, ModulesUnloadAndLoadAgainToAWorkingDtm)
{
    const ReloadCase& param = GetParam();
    ScopedRegistryFile file;
    ComPtr<IClassFactory> lockedFactory;
    for (int load = 0; load < param.loads; ++load) {
        SCOPED_TRACE(load);
        {
            frame::FrameSession session;
            ASSERT_EQ(S_OK, session.RegisterModule());
            if (param.dtm == DtmFrom::kLockedModule && lockedFactory == nullptr) {
                ASSERT_EQ(S_OK, CoGetClassObject(k7140::CLSID_Quortex_6620_Revision_2, CLSCTX_INPROC_SERVER, nullptr,
                                                 IID_PPV_ARGS(lockedFactory.GetAddressOf())));
                ASSERT_EQ(S_OK, lockedFactory->LockServer(TRUE));
            }
            frame::ConfiguredDtm dtm(NewDtm(param.dtm), u"TT reload", u"planningEngineer",
                                     frame::FrameSession::DefaultSettings());
            ASSERT_EQ(S_OK, dtm.Configured());
            std::u16string document;
            EXPECT_EQ(S_OK, dtm.GetParameters(&document));
            EXPECT_NE(std::u16string::npos, document.find(u"fdt:DtmVariable "));
            EXPECT_TRUE(IsLoaded(K7140_MODULE_PATH));
            EXPECT_TRUE(IsLoaded(K7140_CHANNELS_MODULE_PATH));
        }
        // The session's end released everything and freed the unused libraries.
        EXPECT_EQ(param.dtmModuleUnloads, !IsLoaded(K7140_MODULE_PATH));
        EXPECT_FALSE(IsLoaded(K7140_CHANNELS_MODULE_PATH));
    }
    if (lockedFactory != nullptr) {
        EXPECT_EQ(S_OK, lockedFactory->LockServer(FALSE));
        lockedFactory.Reset();
        CoFreeUnusedLibraries();
        EXPECT_FALSE(IsLoaded(K7140_MODULE_PATH));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ModuleReload,
    ::testing::Values(ReloadCase{"BothModules", DtmFrom::kModule, true, 4},
                      ReloadCase{"ChannelModuleAloneWhileTheDtmModuleIsLocked", DtmFrom::kLockedModule, false, 2},
                      ReloadCase{"ChannelModuleAloneUnderTheProgramsOwnDtm", DtmFrom::kProgram, true, 2}),
    [](const ::testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.name); });

}  // namespace
