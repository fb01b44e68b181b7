#pragma once
// A login context of its own per test, with the recorders of the services
// and message boxes emptied.
#include <gtest/gtest.h>

#include "client/foundation/AppContext.h"
#include "client/foundation/ContextServices.h"
#include "client/foundation/MessageBoxSeam.h"

class AppContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContextServicesRecorder::Reset();
    MessageBoxStandIn::Reset();
    ctx.SetStartMode(1);
  }
  CAppContext ctx;
};
