// Template text requests: the row text, the packet and the request head.
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/helpers/TemplateRequest.h"

namespace {

const char* const CheckTemplate = "2,1,\r\nvc_user_no,l_crc_zx,\r\n%s,%d,\r\n";

// The request built from the values and the template.
int Build(std::vector<const char*> texts, const char* templateText, std::vector<unsigned char>& request,
          uint32_t requester = 1, uint16_t function = 20054) {
  CStringArray values;
  for (const char* text : texts) values.Add(text);
  return BuildTemplateRequest(values, templateText, request, requester, function);
}

template <class T>
T At(const std::vector<unsigned char>& bytes, size_t offset) {
  // Copied out because an offset need not be aligned for T; nothing checks the offset, so the size
  // must be known first.
  T value;
  memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::string RowOf(const std::vector<unsigned char>& request) {
  // The row starts at byte 48; a shorter request would wrap the unsigned length.
  return std::string((const char*)request.data() + 48, request.size() - 48);
}

}  // namespace

TEST(TemplateRequests, RowTextPacketAndHead) {
  std::vector<unsigned char> request;
  // 48 bytes come before a row of 30: 2 + 2 + 11 + 9 + 3 + 3, each piece counted with its closing
  // \001.
  ASSERT_EQ(Build({"A1", "17"}, CheckTemplate, request, 0x1234), 78);
  EXPECT_EQ(At<uint16_t>(request, 0), 3082);
  EXPECT_EQ(At<uint32_t>(request, 4), 0x1234u);
  EXPECT_EQ(At<uint16_t>(request, 16), 78);
  // 54 is the total of 78 less the first 24 bytes; the 30 at offset 40 is the row alone.
  EXPECT_EQ(At<uint32_t>(request, 20), 54u);
  EXPECT_EQ(request[24], 1);
  EXPECT_EQ(At<uint16_t>(request, 26), 1);
  EXPECT_EQ(At<uint16_t>(request, 28), 20054);
  EXPECT_EQ(At<uint32_t>(request, 32), 0x08080808u);
  EXPECT_EQ(At<uint32_t>(request, 40), 30u);
  // An octal escape takes at most three digits, so "\0011" is the separator and then the digit 1.
  EXPECT_EQ(RowOf(request), "2\0011\001vc_user_no\001l_crc_zx\001A1\00117\001");
}

TEST(TemplateRequests, ValuesMustFitTheTemplate) {
  std::vector<unsigned char> request;
  // Too many values, too few, and a value for a template without places all give 0.
  EXPECT_EQ(Build({"A1", "17", "x"}, CheckTemplate, request), 0);
  EXPECT_EQ(Build({}, CheckTemplate, request), 0);
  EXPECT_EQ(Build({"x"}, "plain text", request), 0);

  // An empty value in a %d place is written as 0.
  ASSERT_GT(Build({"U", ""}, CheckTemplate, request), 0);
  EXPECT_EQ(RowOf(request).substr(RowOf(request).size() - 4), "U\0010\001");
  // Percent signs inside a value stay plain text and take no further values.
  ASSERT_GT(Build({"100%s%d", "5"}, CheckTemplate, request), 0);
  EXPECT_NE(RowOf(request).find("100%s%d\0015\001"), std::string::npos);
  ASSERT_GT(Build({"", "7"}, "a%c,%x,%d", request), 0);
  EXPECT_EQ(RowOf(request), "a0\001");  // an unknown place drops its value
}
