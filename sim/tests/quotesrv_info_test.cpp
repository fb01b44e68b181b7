// The information, finance and ex-rights requests of the simulated quote
// server: an instrument's index in either order, an item's text by its
// place in the index, a whole file, and the latest finance figures and
// ex-rights items of the shares, laid out as the market program saves and
// reads them; what the server does not hold gets no answer at all.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/tests/test_support.h"

using namespace simtest;

namespace quotesrv_info {

std::string Frame(const std::string& payload) {
  std::string out = "2010";
  for (int i = 0; i < 4; ++i) out += static_cast<char>(payload.size() >> (8 * i) & 0xFF);
  return out + payload;
}
int32_t I32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return static_cast<int32_t>(v);
}
int U16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
float F32(const std::string& b, size_t at) {
  const int32_t bits = I32(b, at);
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
std::string Text(const std::string& b, size_t at, size_t n) { return b.substr(at, strnlen(b.data() + at, n)); }
void Put32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}
std::string CodeEntry(uint16_t type, const std::string& code) {
  std::string e(8, '\0');
  e[0] = static_cast<char>(type & 0xFF), e[1] = static_cast<char>(type >> 8);
  memcpy(&e[2], code.data(), code.size());
  return e;
}

// An information request as the market program builds it: the head (type,
// index 7, requester key 0x1234, the instrument, 50 payload units), the state
// words (the item's start and end at 24 and 28), the key at 36, the title
// at 164, the path at 228.
std::string InfoAsk(uint16_t type, const std::string& code, const std::string& key, const std::string& path,
                    int32_t start = 0, int32_t end = 0, const std::string& title = "") {
  std::string r(type == 0x0505 ? 436 : 420, '\0');
  r[0] = static_cast<char>(type & 0xFF), r[1] = static_cast<char>(type >> 8), r[2] = 7, r[3] = 1 << 2;
  Put32(r, 4, 0x1234);
  if (!code.empty()) r.replace(8, 8, CodeEntry(0x1101, code));
  r[16] = type == 0x0505 ? 51 : 50;
  Put32(r, 20, 11);
  Put32(r, 24, start);
  Put32(r, 28, end);
  Put32(r, 32, 1);
  memcpy(&r[36], key.data(), key.size());
  memcpy(&r[164], title.data(), title.size());
  memcpy(&r[228], path.data(), path.size());
  return r;
}

const std::string F10Key = "%sF10资讯路径;综合资讯;上证F10资讯路径;infopath.ini";

struct Record {
  int group, time;
  std::string title, path;
  int start, length;
};

class QuoteServerInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(srv_.Start({"--data", dir_ / "data", "--stocks", "--compress-limit", "1000000000"}, "quotesrv"));
    fd_ = Dial(srv_.port());
    ASSERT_GE(fd_, 0);
    std::string login(48, '\0');
    login[0] = 0x00, login[1] = 0x0A;
    memcpy(&login[16], "trader", 6);
    std::string answer;
    ASSERT_TRUE(SendAll(fd_, Frame(login)) && ReadQuoteFrame(fd_, 5000, &answer));
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }
  std::string Ask(const std::string& request) {
    std::string answer;
    EXPECT_TRUE(SendAll(fd_, Frame(request)) && ReadQuoteFrame(fd_, 5000, &answer));
    return answer;
  }
  // The answer's bytes after checking the layout every information answer
  // shares with its request.
  std::string Bytes(const std::string& answer, const std::string& request) {
    EXPECT_GE(answer.size(), 422u);
    if (answer.size() < 422) return std::string();
    EXPECT_EQ(request.substr(0, 16), answer.substr(0, 16)) << "type, index, key and instrument";
    EXPECT_EQ(request.substr(20, 16), answer.substr(16, 16)) << "the state words";
    EXPECT_EQ(Text(request, 36, 128), Text(answer, 32, 128));
    EXPECT_EQ(Text(request, 228, 192), Text(answer, 224, 192));
    const int32_t count = I32(answer, 416);
    EXPECT_EQ(422u + size_t(count), answer.size());
    EXPECT_EQ(std::string(2, '\0'), answer.substr(answer.size() - 2));
    return answer.substr(420, size_t(count));
  }
  std::vector<Record> Index(uint16_t type, const std::string& code) {
    const std::string request = InfoAsk(type, code, F10Key, "f10\\shase\\" + code + ".idx");
    const std::string b = Bytes(Ask(request), request);
    EXPECT_EQ(0u, b.size() % 256);
    std::vector<Record> records;
    for (size_t at = 0; at + 256 <= b.size(); at += 256)
      records.push_back({I32(b, at + 3), I32(b, at + 7), Text(b, at + 11, 64), Text(b, at + 75, 80), I32(b, at + 155),
                         I32(b, at + 159)});
    return records;
  }

  TempDir dir_;
  Server srv_;
  int fd_ = -1;
};

// The index comes newest first (0x0502) or in date order (0x0501); each
// item's place in its file gives its own text (0x0503), whole when the
// place asked for is unusable; the notice is a whole file (0x0505).
TEST_F(QuoteServerInfo, TheIndexNamesItemsWhoseTextsTheServerSendsByTheirPlace) {
  const std::vector<Record> newest = Index(0x0502, "600001"), ordered = Index(0x0501, "600001");
  ASSERT_EQ(3u, newest.size());
  ASSERT_EQ(3u, ordered.size());
  const char* headings[] = {"【基本资料】", "【最新公告】", "【盘中提示】"};
  std::string whole;
  for (size_t k = 0; k < 3; ++k) {
    const Record& r = ordered[k];
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.title, newest[2 - k].title);
    EXPECT_EQ(1, r.group) << "one group of the day's items";
    if (k) EXPECT_GT(r.time, ordered[k - 1].time);
    EXPECT_EQ("600001.txt", r.path);
    EXPECT_EQ(int(whole.size()), r.start) << "the items follow each other in their file";
    const std::string request = InfoAsk(0x0503, "600001", F10Key, r.path, r.start, r.start + r.length, r.title);
    const std::string text = Bytes(Ask(request), request);
    EXPECT_EQ(size_t(r.length), text.size());
    EXPECT_EQ(0u, text.find(headings[k]));
    EXPECT_NE(std::string::npos, text.find("600001"));
    whole += text;
  }
  // a start before or beyond the file reads from its beginning; an end not
  // after the start, the rest of the file; an end beyond it, up to its end
  const int size = int(whole.size()), second = ordered[1].start;
  struct Case {
    int start, end;
    std::string expected;
  } cases[] = {{-5, 10, whole.substr(0, 15)},
               {size + 1, 0, whole},
               {second, second, whole.substr(second)},
               {second, size + 100, whole.substr(second)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
    const std::string request = InfoAsk(0x0503, "600001", F10Key, "f10\\" + ordered[0].path, c.start, c.end);
    EXPECT_EQ(c.expected, Bytes(Ask(request), request));
  }

  const std::string notice = InfoAsk(0x0505, "", "", "notice.txt");
  const std::string answer = Ask(notice);
  EXPECT_EQ("notice.txt", Text(answer, 160, 64));
  EXPECT_EQ(0u, Bytes(answer, notice).find("【系统公告】"));
}

// The market reports' index, an item file, a user page or a whole file the
// server does not hold, an instrument it does not know and a short request
// get no answer: the probe sent after them is the next thing to come.
TEST_F(QuoteServerInfo, WhatTheServerDoesNotHoldGetsNoAnswer) {
  const std::string unanswered[] = {
      InfoAsk(0x0502, "600001", "%s报表资讯路径; ;%s报表资讯路径;infopath.ini", "600001.idx"),
      InfoAsk(0x0502, "600001", F10Key, ""),
      InfoAsk(0x0502, "999999", F10Key, "999999.idx"),
      InfoAsk(0x0503, "600001", F10Key, "600002.txt"),
      InfoAsk(0x0504, "", "", "nothing.txt"),
      // a GBK character whose second byte is a backslash is no folder part
      InfoAsk(0x0504, "", "", "乗userinfo.txt"),
      InfoAsk(0x0505, "", "", "missing.txt"),
      InfoAsk(0x0502, "600001", F10Key, "600001.idx").substr(0, 300),
  };
  for (const std::string& r : unanswered) ASSERT_TRUE(SendAll(fd_, Frame(r)));
  std::string next;
  ASSERT_TRUE(SendAll(fd_, Frame(std::string("\x05\x09\0\0", 4))) && ReadQuoteFrame(fd_, 5000, &next));
  EXPECT_EQ(std::string("\x05\x09\0\0", 4), next);
  // a folder part, GBK text and the characters no file name holds are
  // taken off the name; the user page is served by its name
  const std::string user = InfoAsk(0x0504, "", "", "用户\\user<info>.txt");
  EXPECT_EQ(0u, Bytes(Ask(user), user).find("【自定义资讯】"));
}

// The latest finance figures (0x0801) and the ex-rights items (0x0803) of
// the codes asked for, shares only, every share when none is listed.
TEST_F(QuoteServerInfo, TheFinanceFiguresAndExRightsItemsOfTheSharesAskedFor) {
  auto request = [](uint16_t type, const std::string& codes) {
    std::string r(20, '\0');
    r[0] = static_cast<char>(type & 0xFF), r[1] = static_cast<char>(type >> 8), r[2] = 3;
    r[16] = static_cast<char>(codes.size() / 8);
    return r + codes;
  };
  const std::string asked = CodeEntry(0x1101, "600003") + CodeEntry(0x6101, "AU9999") + CodeEntry(0x1101, "600000");
  const std::string figures = Ask(request(0x0801, asked));
  ASSERT_EQ(2, U16(figures, 16));
  ASSERT_EQ(20u + 2 * 168, figures.size());
  EXPECT_EQ(3, figures[2]) << "the request's index";
  EXPECT_EQ(CodeEntry(0x1101, "600003"), figures.substr(20, 8));
  EXPECT_EQ(CodeEntry(0x1101, "600000"), figures.substr(20 + 168, 8));
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(1, I32(figures, 20 + 168 * k + 8));
    // the share structure adds up: total = A + B + H + others + tradable
    auto value = [&](size_t v) { return F32(figures, 20 + 168 * k + 12 + 4 * v); };
    EXPECT_GT(value(2), 0);
    EXPECT_FLOAT_EQ(value(2), value(3) + value(4) + value(5) + value(8));
  }
  EXPECT_EQ(8, U16(Ask(request(0x0801, "")), 16)) << "every share";

  // 0x0803: per share a 16-byte head, 20-byte items and -1; a closing -1
  const std::string rights = Ask(request(0x0803, asked));
  ASSERT_GE(rights.size(), 24u);
  EXPECT_EQ(int(rights.size() - 20), I32(rights, 16));
  struct Item {
    std::string code;
    int date;
    float bonus, rights, price, dividend;
  };
  std::vector<Item> items;
  size_t at = 20;
  while (at + 4 <= rights.size() && I32(rights, at) != -1) {
    const std::string code = rights.substr(at + 2, 6);
    EXPECT_EQ(0x1101, U16(rights, at));
    for (at += 16; at + 4 <= rights.size() && I32(rights, at) != -1; at += 20)
      items.push_back({code, I32(rights, at), F32(rights, at + 4), F32(rights, at + 8), F32(rights, at + 12),
                       F32(rights, at + 16)});
    at += 4;
  }
  EXPECT_EQ(rights.size(), at + 4) << "the list ends with -1";
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ("600003", items[0].code);
  EXPECT_EQ(20250715, items[0].date);
  EXPECT_FLOAT_EQ(0.3f, items[0].bonus);
  EXPECT_FLOAT_EQ(5.0f, items[0].price);
  EXPECT_EQ("600000", items[1].code);
  EXPECT_EQ(20240105, items[1].date) << "the bonus of the login files";
  EXPECT_FLOAT_EQ(1.0f, items[1].bonus);
  EXPECT_EQ(20250620, items[2].date);
  EXPECT_FLOAT_EQ(0.1f, items[2].dividend);
  const std::string none = Ask(request(0x0803, CodeEntry(0x6101, "AU9999")));
  EXPECT_EQ(24u, none.size()) << "no share asked: the closing -1 alone";
  EXPECT_EQ(-1, I32(none, 20));
}

}  // namespace quotesrv_info
