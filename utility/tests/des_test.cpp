/*
 * Tests the DES class at three levels: single blocks as raw bytes or hex text, a binary container
 * and a text container. Expected block values come from fixed vectors or from the openssl command,
 * so the tests that use it need that tool installed. Both containers begin with the plain length
 * as eight decimal digits, followed by the enciphered blocks, and are converted in place in the
 * caller's buffer. The rejection tests alter that header or the length and check the result code
 * and the logged text.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>

#include "test_util.h"
#include "utility/BF_DesEnctypt.h"

namespace {

using testutil::Hex;
using testutil::Unhex;

// Enciphers with the OpenSSL command-line tool (the oracle); empty on failure.
std::string OpenSslEnc(const std::string& cipher, const std::string& keyHex, const std::string& plain,
                       const std::string& ivHex = "") {
  testutil::TempDir dir;
  testutil::WriteFile(dir / "in", plain);
  // Without -nopad, openssl would append a whole padding block, so 64 bytes of input would come
  // back as 72.
  std::string cmd = "openssl enc -" + cipher + " -K " + keyHex + " -nopad";
  if (!ivHex.empty()) cmd += " -iv " + ivHex;
  // OpenSSL 3 keeps single DES in its legacy provider. Naming one provider stops the default from
  // loading by itself, so both are named.
  if (cipher == "des-ecb") cmd += " -provider legacy -provider default";
  cmd += " -in " + (dir / "in") + " -out " + (dir / "out") + " 2>&1";
  bool ok = false;
  // The command sends its error output to the same stream, so a failed run shows openssl's own
  // message.
  std::string said = testutil::Run(cmd, &ok);
  EXPECT_TRUE(ok) << cmd << "\n" << said;
  return ok ? testutil::ReadFile(dir / "out") : std::string();
}

TEST(Des, StandardVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},  // the FIPS 46 worked example
      {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},  // "Now is t"
      {"0e329232ea6d0d73", "8787878787878787", "0000000000000000"},
  };
  CBF_DesEnctypt des;
  for (const Case& c : cases) {
    const std::string key = Unhex(c.key), plain = Unhex(c.plain);
    // Sixteen hex digits and a terminator. The X filling makes sure that the terminator is written
    // by DES and wasn't there already.
    char out[17];
    memset(out, 'X', sizeof out);
    des.DES(plain.data(), out, key.data(), key.size(), 'E');
    EXPECT_EQ(std::string(c.cipher), std::string(out)) << "text form";
    char raw[8];
    // The last argument picks the direction: 0 here and 'e' in later tests encipher, while 'x'
    // below deciphers.
    des.DES64(plain.data(), raw, key.data(), key.size(), 0);
    EXPECT_EQ(c.cipher, Hex(std::string(raw, 8))) << "raw form";
    char back[8];
    std::string upper = c.cipher;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    // Deciphering with DES reads sixteen hex digits and writes eight raw bytes, so back has no
    // room for a terminator.
    des.DES(upper.c_str(), back, key.data(), key.size(), 'D');  // either case deciphers
    EXPECT_EQ(c.plain, Hex(std::string(back, 8)));
    des.DES64(raw, back, key.data(), key.size(), 'x');
    EXPECT_EQ(c.plain, Hex(std::string(back, 8)));
  }
}

TEST(Des, AgreesWithOpenSsl) {
  // The fixed seed repeats the same keys and data on every run, so a failure can be reproduced.
  std::mt19937 rng(1234);
  CBF_DesEnctypt des;
  for (int round = 0; round < 4; ++round) {
    std::string key(8, '\0'), data(64, '\0');
    for (char& c : key) c = static_cast<char>(rng());
    for (char& c : data) c = static_cast<char>(rng());
    const std::string expect = OpenSslEnc("des-ecb", Hex(key), data);
    ASSERT_EQ(64u, expect.size());
    std::string got;
    // ECB enciphers each block on its own, so eight single calls must equal one openssl run over
    // all 64 bytes.
    for (int b = 0; b < 8; ++b) {
      char out[8];
      des.DES64(data.data() + 8 * b, out, key.data(), key.size(), 'e');
      got.append(out, 8);
    }
    EXPECT_EQ(Hex(expect), Hex(got)) << "key " << Hex(key);
  }
}

TEST(Des, BinaryContainerOfManyBlocksAgreesWithOpenSsl) {
  // Random keys and lengths through the container's bulk path: the blocks
  // after the header are DES-ECB of the data and its zero filling, and one
  // object reused under changing keys never enciphers with a stale key.
  std::mt19937 rng(4321);
  CBF_DesEnctypt des;
  for (int n : {1, 7, 8, 9, 1000, 4096}) {
    std::string key(8, '\0'), data(static_cast<size_t>(n), '\0');
    for (char& c : key) c = static_cast<char>(rng());
    for (char& c : data) c = static_cast<char>(rng());
    // Fills up to a multiple of eight: 9 bytes need (8 - 1) % 8 = 7 zeros, while 8 bytes need (8 -
    // 0) % 8 = 0.
    std::string padded = data + std::string((8 - n % 8) % 8, '\0');
    const std::string expect = OpenSslEnc("des-ecb", Hex(key), padded);
    // Eight extra bytes hold the header and one the terminator. The non-zero filling shows that
    // encrypt64 itself writes the zero padding.
    std::vector<char> buf(padded.size() + 9, '\x55');
    memcpy(buf.data(), data.data(), data.size());
    // A copy, because encrypt64 replaces the length with that of the container, and unencrypt64
    // then takes it from there.
    int length = n;
    ASSERT_EQ(static_cast<int>(8 + padded.size()), des.encrypt64(buf.data(), length, key.data(), key.size())) << n;
    EXPECT_EQ(Hex(expect), Hex(std::string(buf.data() + 8, padded.size()))) << n;
    EXPECT_EQ('\0', buf[static_cast<size_t>(length)]);
    EXPECT_EQ(n, des.unencrypt64(buf.data(), length, key.data(), key.size())) << n;
    EXPECT_EQ(Hex(data), Hex(std::string(buf.data(), static_cast<size_t>(n)))) << n;
  }
}

TEST(Des, TextContainer) {
  CBF_DesEnctypt des;
  const char* key = "12345678";
  struct Case {
    int n;
    int length;
  } cases[] = {{0, 8}, {1, 24}, {3, 24}, {8, 24}, {9, 40}, {100, 8 + 16 * 13}};
  // The container is 8 header digits plus 16 hex digits for each started block: 9 bytes take two
  // blocks, 8 + 32 = 40. Empty text gives the header alone.
  for (const Case& c : cases) {
    std::string plain;
    for (int i = 0; i < c.n; ++i) plain.push_back(static_cast<char>('a' + i % 26));
    // The worst case is one byte over a full block: 8 + 2 * (n + 7) digits and a terminator make
    // 2n + 23, which fits. The filling isn't a hex digit, so an unwritten byte fails the digit
    // check below.
    std::vector<char> buf(2 * c.n + 25, '\x7f');
    memcpy(buf.data(), plain.data(), plain.size());
    int len = des.encryptchar(buf.data(), c.n, key);
    ASSERT_EQ(c.length, len) << c.n;
    EXPECT_EQ('\0', buf[len]);
    char head[16];
    snprintf(head, sizeof head, "%08d", c.n);
    EXPECT_EQ(std::string(head), std::string(buf.data(), 8));
    for (int i = 8; i < len; ++i) EXPECT_TRUE(isdigit(buf[i]) || (buf[i] >= 'a' && buf[i] <= 'f')) << i;
    EXPECT_EQ(c.n, des.unencryptchar(buf.data(), len, key)) << c.n;
    // Builds the string without a length, so it also checks that deciphering terminates the text.
    EXPECT_EQ(plain, std::string(buf.data()));
  }
  // The first block of "abc" is the DES of "abc" and five zero bytes.
  char buf[64] = "abc";
  ASSERT_EQ(24, des.encryptchar(buf, 3, key));
  char block[8] = {'a', 'b', 'c'};
  char hex[17];
  des.DES(block, hex, key, 'E');
  EXPECT_EQ(std::string("00000003") + hex, std::string(buf));
}

TEST(Des, OnlyTheFirstEightKeyBytesCount) {
  CBF_DesEnctypt des;
  char a[64] = "secret list", b[64] = "secret list";
  int la = des.encryptchar(a, 11, "ABCDEFGHIJKLMN");
  int lb = des.encryptchar(b, 11, "ABCDEFGH");
  // Compares using the returned lengths, so a difference in length fails as well as one in
  // content.
  EXPECT_EQ(std::string(a, la), std::string(b, lb));
}

TEST(Des, ZeroBytesInsideTheKeyCount) {
  // Given with their length, two binary keys that differ only after a zero
  // byte are two keys, and a key with a zero byte agrees with OpenSSL.
  CBF_DesEnctypt des;
  // The explicit length is needed because a literal alone would end at its zero byte. DES ignores
  // the lowest bit of each key byte, so the tails must differ in other bits, as B (0x42) and X
  // (0x58) do.
  const std::string k1("A\0BCDEFG", 8), k2("A\0XXXXXX", 8);
  const std::string plain("8 bytes!");
  char out1[8], out2[8];
  des.DES64(plain.data(), out1, k1.data(), 8, 'e');
  des.DES64(plain.data(), out2, k2.data(), 8, 'e');
  EXPECT_NE(std::string(out1, 8), std::string(out2, 8));
  EXPECT_EQ(Hex(OpenSslEnc("des-ecb", Hex(k1), plain)), Hex(std::string(out1, 8)));
}

TEST(Des, ATextKeyShorterThanEightIsZeroPadded) {
  // A short text key is read to its end only and padded with zero bytes,
  // so it enciphers the same whatever lies behind it in memory.
  CBF_DesEnctypt des;
  const std::string plain("8 bytes!");
  char text[8], padded[8], again[8];
  // The block is only as large as the key and its terminator, so a memory checker would report any
  // read beyond it.
  char* heap = new char[4];
  memcpy(heap, "abc", 4);  // exactly the key and its end
  des.DES64(plain.data(), text, heap, 'e');
  delete[] heap;
  // The temporary string lives until the end of this statement, long enough for the call to read
  // its bytes.
  des.DES64(plain.data(), padded, std::string("abc\0\0\0\0\0", 8).data(), 8, 'e');
  EXPECT_EQ(std::string(padded, 8), std::string(text, 8));
  EXPECT_EQ(Hex(OpenSslEnc("des-ecb", "6162630000000000", plain)), Hex(std::string(text, 8)));
  // Binary keys shorter than eight are padded the same way.
  des.DES64(plain.data(), again, "abcXYZ", 3, 'e');
  // The stated length of 3 must hide XYZ, which gives the same key as "abc" followed by five
  // zeros.
  EXPECT_EQ(std::string(padded, 8), std::string(again, 8));
}

// Two codes are told apart: -100 for a length or header that can't be read as a container, and
// -101 for a readable header that doesn't fit the blocks after it.
TEST(Des, TextContainerRejectsWhatNoEncipheringProduces) {
  CBF_DesEnctypt des;
  const char* key = "12345678";
  char good[64] = "abc";
  int len = des.encryptchar(good, 3, key);
  struct Case {
    const char* name;
    std::string container;
    int result;
    const char* logged;
  } cases[] = {
      // The header claims 9 bytes but one block (8 bytes) follows: reading
      // on would take stale bytes and write past the data.
      {"header above data", "00000009" + std::string(good + 8, 16), -101, "要解密的数据头[9]和数据长度[24]不符\n"},
      {"header far above data", "99999999" + std::string(good + 8, 16), -101,
       "要解密的数据头[99999999]和数据长度[24]不符\n"},
      {"no blocks", "00000003", -101, "要解密的数据头[3]和数据长度[8]不符\n"},
      {"short header", "0000", -100, "要解密的数据长度不符[4]\n"},
      {"non-digit header", "0000000x" + std::string(good + 8, 16), -100, "要解密的数据长度不符[24]\n"},
  };
  for (const Case& c : cases) {
    std::vector<char> buf(c.container.begin(), c.container.end());
    buf.push_back('\0');
    // Kept to show that a rejected container is left untouched, terminator included.
    const std::vector<char> before = buf;
    testing::internal::CaptureStderr();
    // The length passed leaves out the terminator added above, so it matches the figure in the
    // logged message.
    EXPECT_EQ(c.result, des.unencryptchar(buf.data(), static_cast<int>(c.container.size()), key)) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged) << c.name;
    EXPECT_EQ(before, buf) << c.name << ": buffer changed";
  }
  // An empty container is fine.
  char empty[16] = "00000000";
  // A zero header with no blocks is valid here, whereas the binary container rejects a zero header
  // with -102.
  EXPECT_EQ(0, des.unencryptchar(empty, 8, key));
  EXPECT_EQ('\0', empty[0]);
  (void)len;
}

TEST(Des, BinaryContainer) {
  CBF_DesEnctypt des;
  const char* key = "k3y!k3y!";
  char buf[64] = "twelve bytes";
  int len = 12;
  // Twelve bytes fill up to 16, and the header adds 8. The new length is both returned and written
  // back through len.
  EXPECT_EQ(24, des.encrypt64(buf, len, key));
  EXPECT_EQ(24, len);
  EXPECT_EQ("00000012", std::string(buf, 8));
  EXPECT_EQ(12, des.unencrypt64(buf, len, key));
  EXPECT_EQ(12, len);
  EXPECT_EQ("twelve bytes", std::string(buf));

  int zero = 0;
  // The binary form refuses empty data, while encryptchar turns it into a bare header.
  EXPECT_EQ(-1, des.encrypt64(buf, zero, key));

  struct Case {
    const char* name;
    std::string header;
    int length;
    int result;
    const char* logged;
  } cases[] = {
      {"length 8", "00000001", 8, -1, ""},
      {"header 0", "00000000", 16, -102, "要解密的数据长度不符[16]\n"},
      {"length 20", "00000004", 20, -100, "要解密的数据长度不符[20]\n"},
      {"header above length", "00000030", 24, -101, "要解密的数据头[30]和数据长度[24]不符\n"},
      {"header above the data after it", "00000020", 24, -101, "要解密的数据头[20]和数据长度[24]不符\n"},
  };
  // A length of 20 fails because the 12 bytes after the header aren't whole blocks. A header of 20
  // fails at length 24 because only 16 data bytes follow, although 20 is below 24.
  for (const Case& c : cases) {
    char b[64] = {0};
    memcpy(b, c.header.data(), 8);
    int l = c.length;
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.result, des.unencrypt64(b, l, key)) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged) << c.name;
    // On rejection the caller's length must stay as it was; only a successful call changes it.
    EXPECT_EQ(c.length, l) << c.name;
  }
}

}  // namespace
