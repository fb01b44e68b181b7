// What the quote link reads of the communication settings while it is down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/QuoteLink.h"

namespace {

// "断线时自动重连" is read once per change of the profile, not on every
// question of the watch timer, and a change is seen on the next question.
TEST(RedialSwitch, TheRecordIsReadOncePerChangeOfTheProfile) {
  TempProgramFolder folder;
  std::filesystem::create_directories(folder.Native("Setting"));
  const CString profile = folder.Windows("Setting/Communication.ini");
  auto write = [&](int reconnect) {
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    site.classBytes[0] = 1;
    site.autoReconnect = static_cast<uint8_t>(reconnect);
    ASSERT_TRUE(WritePrivateProfileStringA(siteconfig::SiteSection, siteconfig::SiteSection,
                                           siteconfig::EncodeLettersUnsigned(&site, sizeof site), profile));
  };
  qshell::CRedialSwitch redial;
  EXPECT_TRUE(redial.On(profile));  // no profile yet: dialled again
  EXPECT_EQ(1, redial.Reads());
  write(0);
  for (int tick = 0; tick < 5; ++tick) EXPECT_FALSE(redial.On(profile)) << tick;
  EXPECT_EQ(2, redial.Reads());
  write(1);
  EXPECT_TRUE(redial.On(profile));
  EXPECT_TRUE(redial.On(profile));
  EXPECT_EQ(3, redial.Reads());
  // a profile without the site record, and one removed, dial again
  ASSERT_TRUE(WritePrivateProfileStringA(siteconfig::SiteSection, nullptr, nullptr, profile));
  write(0);
  EXPECT_FALSE(redial.On(profile));
  ASSERT_TRUE(WritePrivateProfileStringA(siteconfig::SiteSection, nullptr, nullptr, profile));
  EXPECT_TRUE(redial.On(profile));
  write(0);
  EXPECT_FALSE(redial.On(profile));
  ASSERT_EQ(0, unlink(folder.Native("Setting/Communication.ini").c_str()));
  EXPECT_TRUE(redial.On(profile));
  EXPECT_EQ(7, redial.Reads());
}

}  // namespace
