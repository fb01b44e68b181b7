// The compressed formula blob: header layout, pack and unpack, the tag test.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "formulary/manager/FormulaBlob.h"

namespace {

// Repeats a 16-character formula and cuts it to n: for 5000, 313 copies make 5008 characters and
// the last 8 are dropped.
std::string Repetitive(size_t n) {
  std::string s;
  while (s.size() < n) s += "MA5:MA(CLOSE,5);";
  return s.substr(0, n);
}

TEST(FormulaBlob, HeaderIsByteExact) {
  // The header is copied from the image with memcpy, so a shifted field or added padding would
  // misread both lengths.
  EXPECT_EQ(272u, sizeof(CompressedFormulaBlob));
  EXPECT_EQ(260u, offsetof(CompressedFormulaBlob, packedLength));
  EXPECT_EQ(264u, offsetof(CompressedFormulaBlob, plainLength));
  EXPECT_EQ(28u, strlen(kFormulaBlobTag));
}

TEST(FormulaBlob, PackThenUnpackGivesTheInput) {
  std::string plain = Repetitive(5000);
  std::string image = FormulaFileImage(plain);
  ASSERT_GT(image.size(), 272u);
  ASSERT_LT(image.size(), plain.size());
  EXPECT_EQ(0, memcmp(image.data(), kFormulaBlobTag, 28));
  // The 228 bytes between the tag and offset 256 have to be zero.
  EXPECT_TRUE(std::all_of(image.begin() + 28, image.begin() + 256, [](char c) { return c == 0; }));
  CompressedFormulaBlob header;
  memcpy(&header, image.data(), sizeof header);
  EXPECT_EQ(5000, header.plainLength);
  // The image is the 272-byte header followed directly by the packed body.
  EXPECT_EQ((int)(image.size() - 272), header.packedLength);
  EXPECT_EQ(0, header.reserved);
  EXPECT_EQ(0, header.body);
  std::string back;
  ASSERT_TRUE(ReadFormulaFileImage(image, back));
  EXPECT_EQ(plain, back);
}

TEST(FormulaBlob, IncompressibleDataStaysPlain) {
  // The fixed seed gives the same 64 bytes on every run, so the outcome cannot vary.
  std::mt19937 random(7);
  std::string noise;
  for (int i = 0; i < 64; ++i) noise += (char)(random() & 0xFF);
  CompressedFormulaBlob header;
  std::string body;
  EXPECT_FALSE(PackFormulaBlob(noise, header, body));
  // When packing is refused, the image is the input itself, without a header.
  EXPECT_EQ(noise, FormulaFileImage(noise));
  EXPECT_FALSE(PackFormulaBlob("", header, body));
}

TEST(FormulaBlob, BadHeadersAreRefused) {
  std::string image = FormulaFileImage(Repetitive(3000));
  CompressedFormulaBlob header;
  memcpy(&header, image.data(), sizeof header);
  std::string body = image.substr(272), plain;
  // Each case spoils one length and keeps the other right, so a failure points to one field. 3001
  // and 2999 lie on either side of the true 3000, and the last case claims 10 bytes more than the
  // body holds.
  struct Case {
    const char* what;
    int32_t plainLength, packedLength;
  } cases[] = {
      {"plain length larger than the stream inflates to", 3001, header.packedLength},
      {"plain length smaller", 2999, header.packedLength},
      {"zero plain length", 0, header.packedLength},
      {"negative packed length", 3000, -1},
      {"packed length beyond the file", 3000, header.packedLength + 10},
  };
  for (const Case& c : cases) {
    CompressedFormulaBlob h = header;
    h.plainLength = c.plainLength;
    h.packedLength = c.packedLength;
    EXPECT_FALSE(UnpackFormulaBlob(h, body, plain)) << c.what;
  }
  std::string corrupt = body;
  // XOR with a nonzero value is sure to change the byte. Both lengths stay right, so the refusal
  // has to come from the stream itself.
  corrupt[corrupt.size() / 2] ^= 0x5A;
  EXPECT_FALSE(UnpackFormulaBlob(header, corrupt, plain));
  // A header alone has no body.
  EXPECT_FALSE(ReadFormulaFileImage(image.substr(0, 272), plain));
}

TEST(FormulaBlob, OnlyTheWholeTagMarksABlob) {
  std::string image = FormulaFileImage(Repetitive(3000));
  std::string near = image;
  // Index 27 is the last of the tag's 28 characters.
  near[27] = 'X';  // the first 27 characters of the tag, then another byte
  EXPECT_FALSE(IsFormulaBlob(near.data(), near.size()));
  std::string plain;
  // Reading still succeeds: without the full tag the bytes count as plain text and come back
  // unchanged, old header included.
  ASSERT_TRUE(ReadFormulaFileImage(near, plain));
  EXPECT_EQ(near, plain);
  EXPECT_TRUE(IsFormulaBlob(image.data(), image.size()));
  // The buffer holds the whole tag, but the stated size of 27 is one short of it.
  EXPECT_FALSE(IsFormulaBlob(image.data(), 27));
}

}  // namespace
