/*
 * Turns plain formula data into a tagged, zlib-packed file image and back. FormulaFileImage writes
 * through PackFormulaBlob and falls back to the plain bytes when packing fails.
 * ReadFormulaFileImage tells the two forms apart with IsFormulaBlob and hands a blob to
 * UnpackFormulaBlob. No state is kept between calls.
 */
#include "formulary/manager/FormulaBlob.h"

#include <zlib.h>

#include <cstring>
#include <vector>

int IsFormulaBlob(const void* data, size_t length) {
  return data && length >= (size_t)kFormulaBlobTagLength && memcmp(data, kFormulaBlobTag, kFormulaBlobTagLength) == 0;
}

void InitFormulaBlobHeader(CompressedFormulaBlob& header) {
  // Clearing first leaves zeros in the tag's tail (bytes 28 to 255), in reserved and in body, so
  // no stray memory reaches the file.
  memset(&header, 0, sizeof header);
  memcpy(header.tag, kFormulaBlobTag, kFormulaBlobTagLength);
}

bool PackFormulaBlob(const std::string& plain, CompressedFormulaBlob& header, std::string& body) {
  // Both lengths are stored as int32_t, so 0x7FFFFFFF is the largest size a header can state.
  if (plain.empty() || plain.size() > 0x7FFFFFFF) return false;
  // The output may not be larger than the input: data that does not shrink
  // stays plain.
  std::vector<Bytef> out(plain.size());
  // compress reads the room from outLength and leaves the stream's size there.
  uLongf outLength = (uLongf)out.size();
  if (compress(out.data(), &outLength, reinterpret_cast<const Bytef*>(plain.data()), (uLong)plain.size()) != Z_OK)
    return false;
  InitFormulaBlobHeader(header);
  header.packedLength = (int32_t)outLength;
  header.plainLength = (int32_t)plain.size();
  body.assign(reinterpret_cast<const char*>(out.data()), outLength);
  return true;
}

std::string FormulaFileImage(const std::string& plain) {
  CompressedFormulaBlob header;
  std::string body;
  if (!PackFormulaBlob(plain, header, body)) return plain;
  std::string image(reinterpret_cast<const char*>(&header), sizeof header);
  return image + body;
}

bool UnpackFormulaBlob(const CompressedFormulaBlob& header, const std::string& body, std::string& plain) {
  if (header.plainLength <= 0 || header.packedLength <= 0) return false;
  // A header that claims more stream than the file holds is refused.
  if ((size_t)header.packedLength > body.size()) return false;
  std::vector<Bytef> out((size_t)header.plainLength);
  uLongf outLength = (uLongf)out.size();
  if (uncompress(out.data(), &outLength, reinterpret_cast<const Bytef*>(body.data()), (uLong)header.packedLength) !=
      Z_OK)
    return false;
  // A stream of 90 bytes under a plainLength of 100 still gives Z_OK, so the size is compared too;
  // a longer one already fails for want of room.
  if (outLength != (uLongf)header.plainLength) return false;
  plain.assign(reinterpret_cast<const char*>(out.data()), outLength);
  return true;
}

bool ReadFormulaFileImage(const std::string& image, std::string& plain) {
  if (image.size() < sizeof(CompressedFormulaBlob) || !IsFormulaBlob(image.data(), image.size())) {
    plain = image;
    return true;
  }
  if (image.size() == sizeof(CompressedFormulaBlob)) return false;
  CompressedFormulaBlob header;
  memcpy(&header, image.data(), sizeof header);
  return UnpackFormulaBlob(header, image.substr(sizeof header), plain);
}
