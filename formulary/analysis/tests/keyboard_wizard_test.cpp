#include <gtest/gtest.h>
TEST(KeyboardWizardBuild, Links) {}
