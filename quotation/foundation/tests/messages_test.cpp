// Registered message names: one number per name in the whole process.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include <windows.h>

#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

// Message numbers must agree across a process in which several libraries carry their own copy of
// the name table. The first test loads such libraries and compares their numbers with the host's;
// the others check that names and numbers are unique, how a code is packed into a message
// parameter, and the exact bytes of the key record.
TEST(Messages, LibrariesLoadedAtRunTimeShareTheNumbers) {
  UINT compileData = RegisteredMessage(MessageId::CompileData);
  EXPECT_GE(compileData, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("Compile Data"), compileData);
  // The second library registers a name before its table, so numbers handed out by order within
  // each library would differ from the host's.
  for (const char* library : {"QuoteMessagesProbeA.dll", "QuoteMessagesProbeB.dll"}) {
    HMODULE module = LoadLibrary(library);
    ASSERT_NE(module, nullptr) << library;
    auto probeCompileData = (UINT(*)())GetProcAddress(module, "ProbeCompileData");
    auto probeCommData = (UINT(*)())GetProcAddress(module, "ProbeCommData");
    ASSERT_TRUE(probeCompileData && probeCommData);
    // The two probes cross the ways to a number: one reads the library's table and is compared
    // with the host's function result, the other does the reverse. Both must run before
    // FreeLibrary, which ends the use of their pointers.
    EXPECT_EQ(probeCompileData(), compileData) << library;
    EXPECT_EQ(probeCommData(), RegisteredMessageNumbers[(int)MessageId::CommData]) << library;
    FreeLibrary(module);
  }
  EXPECT_NE(RegisterWindowMessage("Probe Early Name"), compileData);
}

TEST(Messages, EveryNameHasItsOwnNumber) {
  // Sets drop duplicates, so a size equal to Count proves that no two entries are alike.
  std::set<UINT> numbers;
  std::set<std::string> names;
  for (int i = 0; i < (int)MessageId::Count; ++i) {
    numbers.insert(RegisteredMessageNumbers[i]);
    names.insert(RegisteredMessageName((MessageId)i));
  }
  EXPECT_EQ(numbers.size(), (size_t)MessageId::Count);
  EXPECT_EQ(names.size(), (size_t)MessageId::Count);
  EXPECT_EQ(std::string(RegisteredMessageName(MessageId::InformationRequest)), "QEL_ZiXun_Data_Request");
  EXPECT_EQ(std::string(RegisteredMessageName(MessageId::Count)), "");
}

TEST(Messages, UserSixCarriesACodeInHexadecimalDigits) {
  struct Case {
    WPARAM wParam;
    // The low 24 bits become six digits, padded with zeros and in capitals; 0x1234567 loses its
    // leading 1.
    const char* code;
  } cases[] = {{0x600000, "600000"}, {1, "000001"}, {0x2A01, "002A01"}, {0x1234567, "234567"}};
  for (const Case& c : cases) {
    char code[7];
    CodeOfUserSixParameter(c.wParam, code);
    EXPECT_STREQ(code, c.code);
  }
}

// The key record a window hands up with "QEL_PARENT_MSG" is the same 28
// bytes for every sender and reader: the key down at 4, the key at 8, its
// key data at 12, the rest zero.
TEST(Messages, TheParentKeyRecordIsTwentyEightBytesOfThirtyTwoBitFields) {
  const ParentKeyRecord record = KeyDownRecord(VK_DOWN, 0x00500001);
  ASSERT_EQ(28u, sizeof record);
  unsigned char bytes[28];
  memcpy(bytes, &record, sizeof bytes);
  // WM_KEYDOWN is 0x100, stored low byte first as 00 01.
  unsigned char expected[28] = {0, 0, 0, 0, 0x00, 0x01, 0, 0, VK_DOWN, 0, 0, 0, 0x01, 0x00, 0x50, 0x00};
  EXPECT_EQ(0, memcmp(expected, bytes, sizeof bytes));
  EXPECT_EQ(static_cast<uint32_t>(WM_KEYDOWN), record.kind);
}
