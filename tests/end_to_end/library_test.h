#pragma once

#include <gtest/gtest.h>

#include "support/push_scene.h"

/// The built library, loaded as a host loads it.
class LibraryTest : public testing::Test, public support::PushScene {
 protected:
  LibraryTest() : PushScene(std::string(MODULE_PATH)) {}
};
