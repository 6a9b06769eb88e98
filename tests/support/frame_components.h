// The frame's channel components, registered in the test program's registry file before its
// first test runs, as a frame installs them beside the DTM: a DTM's new or loaded data set
// creates its channel store from them. A test program includes this where it creates DTMs.
#pragma once

#include <gtest/gtest.h>

#include "lib/channel_components.h"

namespace k7140::test {

class FrameComponentsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(S_OK, frame::RegisterChannelComponentsOnce()); }
};

inline const bool kFrameComponentsRegistered =
    (::testing::AddGlobalTestEnvironment(new FrameComponentsEnvironment), true);

}  // namespace k7140::test
