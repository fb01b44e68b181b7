#include <gtest/gtest.h>
#include <string.h>
#include <time.h>

#include <random>
#include <string>

#include "test_util.h"
#include "utility/Encode.h"
#include "utility/strutils.h"

namespace {

using testutil::Hex;

// Restores the delivered default key after each test.
class EncodeTest : public ::testing::Test {
 protected:
  void TearDown() override { CEncode::SetDefaultKey(CEncode::DeliveredDefaultKey()); }
};

TEST_F(EncodeTest, Base64) {
  struct Case {
    std::string plain;
    const char* coded;
  } cases[] = {{"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff", 2), "AP8="}};
  for (const Case& c : cases) {
    char out[32];
    int n = CEncode::enbase64(c.plain.data(), static_cast<int>(c.plain.size()), out);
    EXPECT_EQ(c.coded, std::string(out)) << c.coded;
    EXPECT_EQ(static_cast<int>(strlen(c.coded)), n);
    char back[32];
    int m = CEncode::unbase64(out, n, back);
    EXPECT_EQ(c.plain, std::string(back, m)) << c.coded;
  }
  char out[8] = "x";
  EXPECT_EQ(0, CEncode::enbase64("abc", 0, out));
  EXPECT_EQ('\0', out[0]);
  char back[8];
  EXPECT_EQ(1, CEncode::unbase64("Zg", 2, back));  // without filling
}

TEST_F(EncodeTest, TripleDesAgreesWithOpenSsl) {
  // Two-key E-D-E is three-key E-D-E with K3 = K1; the oracle runs in
  // CBC with a zero IV, so the chaining is done here block by block.
  std::mt19937 rng(99);
  std::string key(16, '\0'), data(32, '\0');
  for (char& c : key) c = static_cast<char>('0' + rng() % 75);
  for (char& c : data) c = static_cast<char>(rng());
  testutil::TempDir dir;
  testutil::WriteFile(dir / "in", data);
  bool ok = false;
  std::string said =
      testutil::Run("openssl enc -des-ede3-cbc -nopad -iv 0000000000000000 -K " + Hex(key) + Hex(key.substr(0, 8)) +
                        " -in " + (dir / "in") + " -out " + (dir / "out") + " 2>&1",
                    &ok);
  ASSERT_TRUE(ok) << said;
  const std::string expect = testutil::ReadFile(dir / "out");
  std::string chained, prev(8, '\0');
  for (int b = 0; b < 4; ++b) {
    std::string block = data.substr(8 * b, 8);
    for (int i = 0; i < 8; ++i) block[i] ^= prev[i];
    CEncode::rmt_encode(key.c_str(), &block[0], 8);
    chained += block;
    prev = block;
  }
  EXPECT_EQ(Hex(expect), Hex(chained));
  std::string back = chained.substr(0, 8);
  CEncode::rmt_decode(key.c_str(), &back[0], 8);
  EXPECT_EQ(Hex(data.substr(0, 8)), Hex(back));
}

TEST_F(EncodeTest, TripleDesOfManyBlocksAgreesWithOpenSsl) {
  // Two-key ECB over many blocks in place, keys of every byte value that a
  // text key may hold, and back again.
  std::mt19937 rng(7);
  for (int n : {8, 64, 4096}) {
    std::string key(16, '\0'), data(static_cast<size_t>(n), '\0');
    for (char& c : key) c = static_cast<char>(1 + rng() % 255);
    for (char& c : data) c = static_cast<char>(rng());
    testutil::TempDir dir;
    testutil::WriteFile(dir / "in", data);
    bool ok = false;
    std::string said = testutil::Run(
        "openssl enc -des-ede-ecb -nopad -K " + Hex(key) + " -in " + (dir / "in") + " -out " + (dir / "out") + " 2>&1",
        &ok);
    ASSERT_TRUE(ok) << said;
    std::string work = data;
    CEncode::rmt_encode(key.c_str(), &work[0], n);
    EXPECT_EQ(Hex(testutil::ReadFile(dir / "out")), Hex(work)) << n;
    CEncode::rmt_decode(key.c_str(), &work[0], n);
    EXPECT_EQ(Hex(data), Hex(work)) << n;
  }
}

TEST_F(EncodeTest, Base64OfEveryByteAgreesWithOpenSsl) {
  // Every byte value and each length modulo 3, encoded and decoded, against
  // the command-line encoder; characters outside the alphabet read as zero
  // bits, as they always have.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (size_t n : {size_t{256}, size_t{255}, size_t{254}, size_t{1}}) {
    const std::string plain = all.substr(256 - n);
    testutil::TempDir dir;
    testutil::WriteFile(dir / "in", plain);
    bool ok = false;
    std::string expect = testutil::Run("openssl base64 -A -in " + (dir / "in"), &ok);
    ASSERT_TRUE(ok) << expect;
    std::vector<char> out(4 * n / 3 + 8);
    int length = CEncode::enbase64(plain.data(), static_cast<int>(n), out.data());
    EXPECT_EQ(expect, std::string(out.data())) << n;
    EXPECT_EQ(static_cast<int>(expect.size()), length);
    std::vector<char> back(n + 8);
    ASSERT_EQ(static_cast<int>(n), CEncode::unbase64(out.data(), length, back.data()));
    EXPECT_EQ(Hex(plain), Hex(std::string(back.data(), n)));
  }
  char back[8];
  ASSERT_EQ(3, CEncode::unbase64("Z\x80m9", 4, back));
  EXPECT_EQ(Hex(std::string("\x64\x09\xbd", 3)), Hex(std::string(back, 3)));
}

// Deciphers an encoded password block under the default key.
std::string Block(const char* encoded) {
  std::string raw = strutils::base64Decode(encoded);
  std::string key = CEncode::GetDefaultKey();
  CEncode::rmt_decode(key.c_str(), &raw[0], 8);
  return raw;
}

TEST_F(EncodeTest, PasswordBlocks) {
  char enc[16];
  const time_t before = time(nullptr);
  CEncode::EncodePass("abc", enc);
  const time_t after = time(nullptr);
  ASSERT_EQ(12u, strlen(enc));
  EXPECT_EQ('=', enc[11]);
  const std::string block = Block(enc);
  EXPECT_EQ(std::string("abc\0\0\0", 6), block.substr(0, 6));
  unsigned salt = static_cast<unsigned char>(block[6]) | (static_cast<unsigned char>(block[7]) << 8);
  EXPECT_TRUE(salt == (static_cast<unsigned>(before) & 0xFFFF) || salt == (static_cast<unsigned>(after) & 0xFFFF));

  char plain[8];
  CEncode::DecodePass(enc, plain);
  EXPECT_STREQ("abc", plain);
  EXPECT_EQ(1, CEncode::CheckPassB(enc, "abc"));
  EXPECT_EQ(0, CEncode::CheckPassB(enc, "abd"));

  // The same password under another salt: a different text, same password.
  std::string other = block;
  other[6] = static_cast<char>(other[6] + 1);
  std::string key = CEncode::GetDefaultKey();
  CEncode::rmt_encode(key.c_str(), &other[0], 8);
  std::string otherText = strutils::base64Encode(other);
  EXPECT_NE(std::string(enc), otherText);
  EXPECT_EQ(1, CEncode::CheckPass(enc, otherText.c_str()));
  char xyz[16];
  CEncode::EncodePass("xyz", xyz);
  EXPECT_EQ(0, CEncode::CheckPass(enc, xyz));

  char longer[16];
  CEncode::EncodePass("1234567890", longer);
  CEncode::DecodePass(longer, plain);
  EXPECT_STREQ("123456", plain);
  EXPECT_EQ(1, CEncode::CheckPassB(longer, "1234567"));  // compared on 6 characters
  CEncode::DecodePass("", plain);                        // a short text reads nothing past its end
}

TEST_F(EncodeTest, BlockCipherInPlace) {
  const char* key = "0123456789ABCDEF";
  char buf[32] = "hello";
  int len = 5;
  EXPECT_EQ(8, CEncode::encryptchar(buf, len, key));
  EXPECT_EQ(8, len);
  EXPECT_EQ(5, CEncode::unencryptchar(buf, len, key));
  EXPECT_STREQ("hello", buf);

  for (const char* bad : {"0123456789ABCDE", "0123456789ABCDEF0"}) {
    char b[32] = "keep";
    int l = 4;
    EXPECT_EQ(-1, CEncode::encryptchar(b, l, bad));
    EXPECT_EQ(-1, CEncode::unencryptchar(b, l, bad));
    EXPECT_STREQ("keep", b);
    EXPECT_EQ(4, l);
  }
  int zero = 0;
  EXPECT_EQ(0, CEncode::encryptchar(buf, zero, key));

  std::vector<char> big(9000, 'x');
  int bigLen = 9000;
  EXPECT_EQ(-1, CEncode::unencryptchar(big.data(), bigLen, key));  // above the 8192-byte limit
}

TEST_F(EncodeTest, DecipheringACutCiphertextStaysInsideTheBuffer) {
  // Ten bytes of a sixteen-byte ciphertext: the last block deciphers to
  // bytes that are no zeros, and none of them may land past the ten bytes
  // and their terminator.
  const char* key = "0123456789ABCDEF";
  char full[32] = "0123456789abcdef";
  int len = 16;
  ASSERT_EQ(16, CEncode::encryptchar(full, len, key));
  std::vector<char> buf(11 + 8, '#');
  memcpy(buf.data(), full, 10);
  int cut = 10;
  int plain = CEncode::unencryptchar(buf.data(), cut, key);
  EXPECT_LE(plain, 10);
  EXPECT_EQ(std::string(buf.begin() + 11, buf.end()), std::string(8, '#'));
}

TEST_F(EncodeTest, PasswordTextContainers) {
  char out[64];
  const char text[] = "pass5";
  EXPECT_EQ(12, CEncode::Pwd3DesBase64Enc(text, out, sizeof out));
  EXPECT_STREQ("pass5", text);  // the caller's text is left alone
  char back[64];
  EXPECT_EQ(5, CEncode::PwdBase64Dec3Des(out, back, sizeof back));
  EXPECT_STREQ("pass5", back);
  EXPECT_EQ(-1, CEncode::Pwd3DesBase64Enc(text, out, 12));  // no room for the NUL
  EXPECT_EQ(-1, CEncode::PwdBase64Dec3Des(out, back, 5));

  const std::string longText(20, 'q');
  EXPECT_EQ(32, CEncode::Pwd3DesBase64Enc(longText.c_str(), out, sizeof out));
  EXPECT_EQ(20, CEncode::PwdBase64Dec3Des(out, back, sizeof back));
}

TEST_F(EncodeTest, DefaultKeyIsASetting) {
  EXPECT_EQ("7093561820947315", CEncode::GetDefaultKey());
  char a[64], b[64];
  ASSERT_EQ(12, CEncode::Pwd3DesBase64Enc("pass5", a, sizeof a));
  EXPECT_EQ(-1, CEncode::SetDefaultKey("short"));
  EXPECT_EQ("7093561820947315", CEncode::GetDefaultKey());
  ASSERT_EQ(0, CEncode::SetDefaultKey("FEDCBA9876543210"));
  ASSERT_EQ(12, CEncode::Pwd3DesBase64Enc("pass5", b, sizeof b));
  EXPECT_STRNE(a, b);
  char back[64];
  CEncode::PwdBase64Dec3Des(b, back, sizeof back);
  EXPECT_STREQ("pass5", back);
  // Text made under the delivered key is not readable under another one.
  int n = CEncode::PwdBase64Dec3Des(a, back, sizeof back);
  EXPECT_FALSE(n == 5 && strcmp(back, "pass5") == 0);
}

}  // namespace
