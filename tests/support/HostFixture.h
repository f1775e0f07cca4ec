// The fixture of host-level tests: every test starts from the host as it is
// right after start-up (see host::ResetHostForTest).
#pragma once

#include <gtest/gtest.h>

#include "HostReset.h"

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override { host::ResetHostForTest(); }
};
