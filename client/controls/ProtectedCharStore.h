#pragma once
// The characters of a password entry, one scrambled heap record per
// character. A record holds its character Base64-encoded twice, behind random
// blocks and XOR bytes drawn from the system's random source; the plain
// character exists only for the moment it is read back. This hides a
// password from a casual look at the process memory; it is not encryption.
// Every buffer that held a character, plain or scrambled, is wiped before it
// is freed.
//
// The store keeps its records in input order at positions 1 to the count and
// owns them; a record handed to Append or InsertAt belongs to the store from
// then on, even when the store refuses it (it is deleted then).
#include <map>

#include <windows.h>

struct CProtectedChar {
  CProtectedChar() = default;
  ~CProtectedChar();
  CProtectedChar(const CProtectedChar&) = delete;
  CProtectedChar& operator=(const CProtectedChar&) = delete;

  // Drawn when the record is made; its low byte is the outer XOR byte.
  DWORD scramble = 0;
  // The number of bytes of the text.
  int length = 0;
  // The scrambled text in a process-heap block.
  char* text = nullptr;
};

class CProtectedCharStore {
 public:
  CProtectedCharStore() = default;
  ~CProtectedCharStore();
  CProtectedCharStore(const CProtectedCharStore&) = delete;
  CProtectedCharStore& operator=(const CProtectedCharStore&) = delete;

  // A new record of the character, or null when memory runs out.
  static CProtectedChar* MakeRecord(unsigned char character);
  // The record's character; 0 for a missing or damaged record.
  static unsigned char ReadRecord(const CProtectedChar* record);

  // A null record is ignored; otherwise it takes position count + 1.
  void Append(CProtectedChar* record);
  // Past the end (position above the count) the record is appended; at
  // 1..count it takes the position and the records from there move up.
  // A position below 1 refuses the record.
  void InsertAt(CProtectedChar* record, int position);
  // Deletes the record at the position; the later ones move down.
  void RemoveAt(int position);
  // RemoveAt at the position, count times (both at least 1).
  void RemoveRange(int position, int count);
  // Writes the non-zero characters in order into the buffer, without a
  // terminating zero (the caller passes a zeroed buffer); returns how many
  // were written, 0 when the size is not larger than the count.
  int GetText(char* buffer, int size) const;
  void Clear();
  UINT GetCount() const { return m_count; }

 private:
  UINT m_count = 0;
  std::map<int, CProtectedChar*> m_records;
};
