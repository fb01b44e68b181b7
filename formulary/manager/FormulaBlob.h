#pragma once
// The compressed container of formula files: a 272-byte header with a kind
// tag and two lengths, then a zlib stream. Readers recognise it by the tag and
// read a file without it as plain data.
#include <stdint.h>

#include <string>

#pragma pack(push, 1)
struct CompressedFormulaBlob {
  char tag[256];
  int32_t reserved;
  int32_t packedLength;
  int32_t plainLength;
  int32_t body;  // zero on disk; in memory the body lives beside the header
};
#pragma pack(pop)
static_assert(sizeof(CompressedFormulaBlob) == 272, "the blob header is 272 bytes on disk");

constexpr char kFormulaBlobTag[] = "!@#$%^&*()QWAZXSDDCFVGH-1971";
constexpr int kFormulaBlobTagLength = 28;

// 1 when the first 28 bytes of data are the tag; data shorter than that is not
// a blob.
int IsFormulaBlob(const void* data, size_t length);
void InitFormulaBlobHeader(CompressedFormulaBlob& header);

// The header and zlib body of plain; false when the data does not pack into
// fewer bytes than its own length (the writer then keeps the plain data).
bool PackFormulaBlob(const std::string& plain, CompressedFormulaBlob& header, std::string& body);
// The whole file image (header followed by body) of plain, or plain itself
// when it does not pack.
std::string FormulaFileImage(const std::string& plain);
// The plain data of a header and its body; false for a non-positive length,
// a corrupt stream, or one that inflates to another size than plainLength.
bool UnpackFormulaBlob(const CompressedFormulaBlob& header, const std::string& body, std::string& plain);
// The plain data of a file image: a blob is unpacked (false when it has no
// body or does not unpack), anything else is taken as it stands.
bool ReadFormulaFileImage(const std::string& image, std::string& plain);
