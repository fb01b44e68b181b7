// The pinyin character table and the abbreviation builder.
#include "quotation/foundation/stocks/Pinyin.h"

#include <string.h>

#include <vector>

#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"

namespace {

// Builds the letter abbreviations of names from a table mapping a character to its initials.
// LoadPyjcTable must have filled the table first; without it, two-byte characters yield no letters
// while single bytes still stand for themselves. MakePyjc splits the name into one array of
// initials per character, then writes the letters in up to four passes, the later ones partly
// overwriting the first.
constexpr int DefaultOutputSize = 16;
constexpr int GroupSize = 4;
constexpr int FirstPassLetters = 8;

CMapStringToString& PinyinTable() {
  static CMapStringToString table;
  return table;
}

// Adds one reading and ignores a repeated one. As LoadPyjcTable goes from A to Z, the initials end
// up in alphabetical order, which decides what counts as the first reading.
void Record(const CString& character, char letter) {
  CString initials;
  if (!PinyinTable().Lookup(character, initials)) {
    PinyinTable().SetAt(character, CString(letter));
    return;
  }
  CStringArray known;
  SplitString(initials, ",", known);
  for (INT_PTR i = 0; i < known.GetSize(); ++i)
    if (known[i] == CString(letter)) return;
  PinyinTable().SetAt(character, initials + "," + CString(letter));
}

class OutputText {
 public:
  OutputText(char* out, int size) : out_(out), size_(size) {}
  void Put(int position, char letter) {
    // Drops letters beyond the output, so the passes below can use fixed positions even for a
    // short buffer.
    if (position >= 0 && position < size_) out_[position] = letter;
  }

 private:
  char* out_;
  int size_;
};

}  // namespace

void ClearPyjcTable() {
  if (PinyinTable().GetCount() > 0) PinyinTable().RemoveAll();
}

int PyjcTableCount() { return static_cast<int>(PinyinTable().GetCount()); }

void LoadPyjcTable() {
  // Cleared before the file is looked for, so a missing file leaves an empty table rather than the
  // old one.
  ClearPyjcTable();
  CString path = GetSystemPath(FolderKind::Setting) + "pyjc.dat";
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    CString key(letter), list;
    if (!ReadIniString(key, key, list, path)) continue;
    CStringArray characters;
    SplitString(list, ",", characters);
    for (INT_PTR i = 0; i < characters.GetSize(); ++i) Record(characters[i], letter);
  }
}

namespace {

// The initials of the next character; a lead byte without its trail byte
// within `remaining` bytes counts as a single byte.
CStringArray* NextInitials(const char*& cursor, int& byteCount, int remaining) {
  CStringArray* initials = new CStringArray;
  unsigned char lead = (unsigned char)cursor[0];
  unsigned char trail = lead && remaining > 1 ? (unsigned char)cursor[1] : 0;
  if ((lead & 0x80) && (trail & 0x80)) {
    CString character(cursor, 2);
    CString known;
    // An unknown character leaves the array empty: it uses up two bytes of the name but gives no
    // letter.
    if (PinyinTable().Lookup(character, known)) SplitString(known, ",", *initials);
    cursor += 2;
    byteCount += 2;
  } else {
    initials->Add(CString(cursor, 1));
    cursor += 1;
    byteCount += 1;
  }
  return initials;
}

}  // namespace

// Passing 2 suits terminated text, where a non-zero byte is followed by at least one more. At the
// terminator the cursor still advances, so the caller must stop there itself.
CStringArray* GetCharInitials(const char*& cursor, int& byteCount) { return NextInitials(cursor, byteCount, 2); }

void MakePyjc(const char* name, char* out, int lengths) {
  int inputSize = lengths & 0xFFFF;
  // Taken as signed, so a high half of 0x8000 or more counts as negative and also selects the
  // default size.
  int outputSize = (short)(lengths >> 16);
  if (outputSize <= 0) outputSize = DefaultOutputSize;
  memset(out, 0, outputSize);
  if (!name) return;
  OutputText text(out, outputSize);

  std::vector<CStringArray*> characters;
  const char* cursor = name;
  int consumed = 0;
  while (consumed < inputSize) characters.push_back(NextInitials(cursor, consumed, inputSize - consumed));

  // Writes up to eight first readings. For characters A, (H,X), C, D this gives "AHCD".
  int written = 0, ambiguous = 0;
  for (CStringArray* initials : characters) {
    if (initials->GetSize() > 1) ++ambiguous;
    if (written < FirstPassLetters && initials->GetSize() > 0) text.Put(written++, (*initials)[0][0]);
  }
  // Overwrites positions 4 to 7 with the last readings, so the example becomes "AHCDAXCD". An
  // ambiguous character anywhere in the name, even after the fourth, cuts the first group to four
  // letters.
  if (ambiguous >= 1) {
    int position = GroupSize;
    for (CStringArray* initials : characters) {
      if (position >= 2 * GroupSize) break;
      if (initials->GetSize() > 0) text.Put(position++, (*initials)[initials->GetSize() - 1][0]);
    }
  }
  // With A, (H,X), C, (C,Z) the first two groups are "AHCC" and "AXCZ"; the loop adds "AHCZ" and
  // "AXCC".
  if (ambiguous >= 2) {
    // Two more groups pair the readings the other way: the first ambiguous
    // character with its first reading and the later ones with their
    // second, then the opposite.
    for (int group = 2; group < 4; ++group) {
      int position = group * GroupSize;
      bool firstAmbiguous = true;
      for (CStringArray* initials : characters) {
        if (position >= (group + 1) * GroupSize) break;
        if (initials->GetSize() == 0) continue;
        int reading = 0;
        if (initials->GetSize() > 1) {
          bool takeSecond = (group == 2) != firstAmbiguous;
          reading = takeSecond ? 1 : 0;
          firstAmbiguous = false;
        }
        text.Put(position++, (*initials)[reading][0]);
      }
    }
  }
  for (CStringArray* initials : characters) delete initials;
}

// Both halves are 16. Four full groups fill the field completely, leaving no terminator, so
// readers must go by its size.
void MakeStockPyjc(const char* name16, char* pyjc16) { MakePyjc(name16, pyjc16, (16 << 16) | 16); }
