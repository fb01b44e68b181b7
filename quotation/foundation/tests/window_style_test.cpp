// Page styles of "windowstyle.ini".
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/config/WindowStyle.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/tests/support.h"

TEST(WindowStyles, PageStylesAreReadFromTheStyleFile) {
  TempProgramFolder program;
  CQVWindowStyleConfig config;
  EXPECT_EQ(std::string(config.GetFileName()), std::string(program.Windows("Setting\\windowstyle.ini")));
  CodeInfo stock = MakeKey(0x1101, "600000");
  CString letters = EncodeLetterPairs(&stock, sizeof stock);
  // Two letters for each of the key's eight bytes, with no leading characters.
  ASSERT_EQ(letters.GetLength(), 16);
  WriteFileBytes(program.Native("Setting/windowstyle.ini"),
                 "[页面风格]\r\n配色模板=深蓝\r\n"
                 "[经典]\r\n快键模板=默认键\r\n指数条=70000\r\n默认股票=" +
                     std::string(letters) +
                     "\r\n"
                     "[空页]\r\n快键模板=甲\r\n默认页面=\r\n"
                     "[短码]\r\n默认页面=分时\r\n默认股票=" +
                     std::string(letters.Left(14)) + "\r\n");

  PageStyle style;
  style.name = "untouched";
  EXPECT_EQ(config.LoadCurrentPageStyle(style), 0);  // no current style
  EXPECT_EQ(std::string(style.name), "untouched");

  // The colour template comes from the shared "[页面风格]" section, the hotkey template from the
  // style's own. "[经典]" has no default page entry, so the built-in page name is used.
  ASSERT_EQ(config.LoadPageStyle("经典", style), 1);
  EXPECT_EQ(std::string(style.colorTemplate), "深蓝");
  EXPECT_EQ(std::string(style.hotkeyTemplate), "默认键");
  EXPECT_EQ(std::string(style.defaultPage), "市场报价");
  // The value is cut to 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(style.indexBar, (int16_t)70000);
  EXPECT_EQ(memcmp(&style.defaultStock, &stock, sizeof stock), 0);

  PageStyle empty;
  // An entry that is there but empty is not replaced by the built-in page: the load gives 0, yet
  // the name and hotkey template have been filled in by then.
  EXPECT_EQ(config.LoadPageStyle("空页", empty), 0);
  EXPECT_EQ(std::string(empty.name), "空页");
  EXPECT_EQ(std::string(empty.hotkeyTemplate), "甲");
  EXPECT_EQ(empty.indexBar, DefaultIndexBar);

  PageStyle shortCode;
  // Set beforehand to show that it survives: the style's 14 letters make only seven bytes, one
  // short of a key.
  shortCode.defaultStock = MakeKey(0x1201, "000001");
  ASSERT_EQ(config.LoadPageStyle("短码", shortCode), 1);
  EXPECT_EQ(std::string(shortCode.defaultStock.GetCode()), "000001");  // seven bytes change nothing

  // Once a current style is named, the load goes through "[经典]", whose full key replaces the one
  // kept above.
  ASSERT_TRUE(config.WriteString(PageStyleSection, "当前风格", "经典"));
  ASSERT_EQ(config.LoadCurrentPageStyle(shortCode), 1);
  EXPECT_EQ(std::string(shortCode.defaultStock.GetCode()), "600000");
  ASSERT_TRUE(config.WriteBinary("经典", "默认股票", &shortCode.defaultStock, 8));
  std::vector<uint8_t> back;
  ASSERT_TRUE(config.ReadBinary("经典", "默认股票", back));
  EXPECT_EQ(back.size(), 8u);
  // Each call gives the same object.
  EXPECT_EQ(GetWindowStyleConfig(), GetWindowStyleConfig());
}
