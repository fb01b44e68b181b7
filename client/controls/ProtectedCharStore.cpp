/*
 * Turns each typed character into a scrambled heap record and keeps the records in a map numbered
 * from 1. MakeRecord hides the character in a random block, encodes it, wraps the result behind a
 * second random block and encodes again; Unwrap undoes these steps in reverse for ReadRecord.
 * GetText reads the records one after another to build the plain text. The position methods keep
 * the map's keys gapless from 1 to m_count, which the shifting loops rely on.
 */
#include "client/controls/ProtectedCharStore.h"

#include <cstring>

#include "client/controls/SystemRandom.h"
#include "client/foundation/Base64Coder.h"

namespace {
constexpr int kBlockSize = 16;
constexpr int kHiddenByte = 5;    // the character (block A) or the inner XOR byte (block B)
constexpr int kLengthOffset = 8;  // block B: the length of the inner text
constexpr int kWorkBufferSize = 128;

unsigned int RandomValue() { return SystemRandom()(); }

void PutDword(unsigned char* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

DWORD GetDword(const unsigned char* at) {
  DWORD value = 0;
  for (int i = 0; i < 4; ++i) value |= DWORD(at[i]) << (8 * i);
  return value;
}

// Bytes 0-3, 4, 5 (never 0), 8-11 and 12-15 random; 6 and 7 stay zero.
void MakeRandomBlock(unsigned char* block) {
  std::memset(block, 0, kBlockSize);
  PutDword(block, RandomValue());
  block[4] = static_cast<unsigned char>(RandomValue());
  // A zero here would leave the inner text unchanged by its XOR, so the byte is drawn from 1 to
  // 255.
  block[kHiddenByte] = static_cast<unsigned char>(1 + SystemRandomBelow(255));
  PutDword(block + 8, RandomValue());
  PutDword(block + 12, RandomValue());
}

void XorBytes(unsigned char* bytes, int length, unsigned char key) {
  for (int i = 0; i < length; ++i) bytes[i] ^= key;
}

void FreeWiped(char* text) {
  if (!text) return;
  SecureZeroMemory(text, std::strlen(text));
  ::HeapFree(::GetProcessHeap(), 0, text);
}

// The two steps of reading a record back, each into a zeroed work buffer;
// false when the text does not decode or its inner length does not fit.
bool Unwrap(const CProtectedChar& record, unsigned char* outer, unsigned char* inner) {
  if (!record.text || record.length <= 0 || record.length >= kWorkBufferSize) return false;
  std::memcpy(outer, record.text, size_t(record.length));
  XorBytes(outer, record.length, static_cast<unsigned char>(record.scramble));
  CBase64Decoder coder;
  const int decoded = coder.Decode(reinterpret_cast<const char*>(outer), inner, record.length);
  if (decoded < kBlockSize) return false;
  const DWORD innerLength = GetDword(inner + kLengthOffset);
  // The length comes from the decoded bytes, so it is checked against what follows the block
  // before the XOR and the second decoding use it.
  if (innerLength == 0 || innerLength > DWORD(decoded - kBlockSize) || innerLength >= kWorkBufferSize) return false;
  XorBytes(inner + kBlockSize, int(innerLength), inner[kHiddenByte]);
  std::memset(outer, 0, kWorkBufferSize);
  return coder.Decode(reinterpret_cast<const char*>(inner + kBlockSize), outer, int(innerLength)) > kHiddenByte;
}
}  // namespace

CProtectedChar::~CProtectedChar() {
  if (!text) return;
  // strlen would not do here: the XOR turns a byte equal to the key into 0, which may fall in the
  // middle of the text.
  SecureZeroMemory(text, size_t(length));
  ::HeapFree(::GetProcessHeap(), 0, text);
}

CProtectedCharStore::~CProtectedCharStore() { Clear(); }

CProtectedChar* CProtectedCharStore::MakeRecord(unsigned char character) {
  unsigned char blockA[kBlockSize];
  MakeRandomBlock(blockA);
  blockA[kHiddenByte] = character;
  CBase64Decoder coder;
  char* first = coder.Encode(blockA, kBlockSize);
  SecureZeroMemory(blockA, sizeof blockA);
  if (!first) return nullptr;
  const int firstLength = int(std::strlen(first));

  // 16 bytes encode to 24 Base64 characters, and the 40 bytes of this block with its text to 56,
  // so 128 is enough in both directions.
  unsigned char buffer[kWorkBufferSize] = {};
  MakeRandomBlock(buffer);
  PutDword(buffer + kLengthOffset, DWORD(firstLength));
  std::memcpy(buffer + kBlockSize, first, size_t(firstLength));
  XorBytes(buffer + kBlockSize, firstLength, buffer[kHiddenByte]);
  FreeWiped(first);
  char* second = coder.Encode(buffer, kBlockSize + firstLength);
  SecureZeroMemory(buffer, sizeof buffer);
  if (!second) return nullptr;

  auto* record = new CProtectedChar;
  record->scramble = RandomValue();
  record->text = second;
  // Measured before the XOR, while the text still ends at its first zero byte.
  record->length = int(std::strlen(second));
  XorBytes(reinterpret_cast<unsigned char*>(second), record->length, static_cast<unsigned char>(record->scramble));
  return record;
}

unsigned char CProtectedCharStore::ReadRecord(const CProtectedChar* record) {
  if (!record) return 0;
  unsigned char outer[kWorkBufferSize] = {};
  unsigned char inner[kWorkBufferSize] = {};
  const unsigned char character = Unwrap(*record, outer, inner) ? outer[kHiddenByte] : 0;
  SecureZeroMemory(outer, sizeof outer);
  SecureZeroMemory(inner, sizeof inner);
  return character;
}

void CProtectedCharStore::Append(CProtectedChar* record) {
  if (!record) return;
  ++m_count;
  m_records[int(m_count)] = record;
}

void CProtectedCharStore::InsertAt(CProtectedChar* record, int position) {
  if (!record) return;
  if (position < 1) {
    delete record;
    return;
  }
  if (m_count < UINT(position)) {
    Append(record);
    return;
  }
  ++m_count;
  // From the top down, so that no pointer is overwritten before it has moved: inserting at 2 of 3
  // moves 3 to 4, then 2 to 3.
  for (int at = int(m_count); at > position; --at) m_records[at] = m_records[at - 1];
  m_records[position] = record;
}

void CProtectedCharStore::RemoveAt(int position) {
  auto found = m_records.find(position);
  if (found == m_records.end()) return;
  delete found->second;
  for (int at = position; at < int(m_count); ++at) m_records[at] = m_records[at + 1];
  // The last entry's pointer now also stands one place lower, or was the deleted one, so its key
  // goes without another delete.
  m_records.erase(int(m_count));
  --m_count;
}

void CProtectedCharStore::RemoveRange(int position, int count) {
  if (position < 1 || count < 1) return;
  // The position stays the same since the later records move down: two removals at 2 of 4 leave
  // the former 1 and 4.
  for (int i = 0; i < count; ++i) RemoveAt(position);
}

int CProtectedCharStore::GetText(char* buffer, int size) const {
  if (!buffer || size <= 0 || UINT(size) <= m_count) return 0;
  int written = 0;
  for (const auto& entry : m_records) {
    const unsigned char character = ReadRecord(entry.second);
    if (character) buffer[written++] = char(character);
  }
  return written;
}

void CProtectedCharStore::Clear() {
  for (auto& entry : m_records) delete entry.second;
  m_records.clear();
  m_count = 0;
}
