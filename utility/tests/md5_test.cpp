/*
 * Checks the one-shot MD5 calls against fixed digests and the openssl command, and the init,
 * update, final sequence against the one-shot result. Raw 16-byte digests go through
 * testutil::Hex, so every comparison is between lowercase hex strings. The padding test needs an
 * openssl command that the shell can find.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"
#include "utility/MD5.h"

namespace {

TEST(Md5, Rfc1321Suite) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.digest, MD5::ToMD5(c.input.data(), static_cast<unsigned>(c.input.size()))) << c.input;
    unsigned char raw[16];
    MD5::ToMD5(raw, c.input.data(), static_cast<unsigned>(c.input.size()));
    // The length 16 is passed explicitly because a raw digest may contain zero bytes.
    EXPECT_EQ(c.digest, testutil::Hex(std::string(reinterpret_cast<char*>(raw), 16)));
  }
}

TEST(Md5, PaddingBoundariesAgreeWithOpenSsl) {
  testutil::TempDir dir;
  // Padding adds one 0x80 byte and an 8-byte length: 55 + 1 + 8 fills one 64-byte block, while 56
  // spills into a second. 119 and 120 repeat this a block later.
  for (int n : {55, 56, 63, 64, 65, 119, 120, 128}) {
    std::string data;
    for (int i = 0; i < n; ++i) data.push_back(static_cast<char>(i * 7 + 1));
    testutil::WriteFile(dir / "in", data);
    bool ok = false;
    std::string out = testutil::Run("openssl dgst -md5 -r " + (dir / "in"), &ok);
    ASSERT_TRUE(ok) << out;
    // With -r the digest comes first on the line, so its 32 hex digits are cut off before the file
    // name.
    EXPECT_EQ(out.substr(0, 32), MD5::ToMD5(data.data(), n)) << n << " bytes";
  }
}

TEST(Md5, SplitUpdateEqualsOneCall) {
  const std::string text = "The quick brown fox jumps over the lazy dog, twice over: 黄金白银";
  // Cuts 0 and text.size() make one update empty, and 64 ends the first on a block boundary.
  for (size_t cut : {size_t(0), size_t(1), size_t(30), size_t(64), text.size()}) {
    MD5_CTX ctx;
    MD5::MD5Init(&ctx);
    MD5::MD5Update(&ctx, reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(cut));
    MD5::MD5Update(&ctx, reinterpret_cast<const unsigned char*>(text.data()) + cut,
                   static_cast<unsigned>(text.size() - cut));
    unsigned char raw[16];
    MD5::MD5Final(raw, &ctx);
    EXPECT_EQ(MD5::ToMD5(text.data(), static_cast<unsigned>(text.size())),
              testutil::Hex(std::string(reinterpret_cast<char*>(raw), 16)))
        << cut;
    EXPECT_EQ(0u, ctx.state[0] | ctx.count[0]);  // the context is cleared
  }
}

}  // namespace
