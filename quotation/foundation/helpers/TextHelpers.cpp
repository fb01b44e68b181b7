// Text, file and record helpers.
#include "quotation/foundation/helpers/TextHelpers.h"

#include <string.h>

#include "platform/winuser.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

// Collects independent helpers around a few shared conventions. The ini helpers chain: section
// names are filtered by a mark, then the keys of those sections are gathered. Binary data is
// stored as two characters per byte, low half first, and file stamps use that form to live in an
// ini file. The factory and the mark lists hand out raw pointers, so objects must be released with
// the kind they were made with, and lists delete what they own when cleared.
constexpr const char* OnlineInfoMark = "网上个股资料";
constexpr unsigned char BinaryTextPrefix = 0xFE;
constexpr int BinaryTextPrefixLength = 4;
constexpr int MarkSlotCount = 3;

CString InfoTreeFile() { return GetSystemPath(FolderKind::Setting) + "InfoTree.ini"; }

}  // namespace

// Empties `pieces` first, so `text` must not be one of its elements. Runs of delimiters yield no
// empty pieces: "a,,b" split at "," gives "a" and "b". Null delimiters leave the text whole.
int SplitString(const CString& text, const char* delimiters, CStringArray& pieces) {
  pieces.RemoveAll();
  const char* cursor = text.GetString();
  const char* end = cursor + text.GetLength();
  while (cursor < end) {
    size_t length = strcspn(cursor, delimiters ? delimiters : "");
    if (cursor + length > end) length = end - cursor;
    if (length > 0) pieces.Add(CString(cursor, (int)length));
    cursor += length + 1;
  }
  return (int)pieces.GetSize();
}

int GetOnlineInfoSections(CStringArray& sections) {
  sections.RemoveAll();
  CStringArray all;
  ReadIniKeys(nullptr, all, InfoTreeFile());
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (all[i].Find(OnlineInfoMark) >= 0) sections.Add(all[i]);
  return (int)sections.GetSize();
}

int GetSectionsKeys(const CStringArray& sections, CStringArray& keys) {
  keys.RemoveAll();
  CString file = InfoTreeFile();
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    if (sections[i].IsEmpty()) continue;
    // A fresh array for each section, so the joined result does not depend on what ReadIniKeys
    // does with earlier contents.
    CStringArray sectionKeys;
    ReadIniKeys(sections[i], sectionKeys, file);
    keys.Append(sectionKeys);
  }
  return (int)keys.GetSize();
}

bool HasOnlineStockInfo() {
  CStringArray sections, keys;
  // The left call fills `sections` for the right one, which is skipped when no section carries the
  // mark.
  return GetOnlineInfoSections(sections) > 0 && GetSectionsKeys(sections, keys) > 0;
}

int MakeValidFileName(CString& path) {
  char drive[_MAX_DRIVE], folder[_MAX_DIR], name[_MAX_FNAME], extension[_MAX_EXT];
  _splitpath(path, drive, folder, name, extension);
  // Only the name part is cut; folder and extension pass through unchanged. "C:\a\x*y.txt" becomes
  // "C:\a\x.txt". With no forbidden character, strcspn gives the full length and the terminator is
  // rewritten in place.
  name[strcspn(name, "/\\:*?\"<>|")] = 0;
  char joined[_MAX_PATH];
  _makepath(joined, drive, folder, name, extension);
  path = joined;
  return 1;
}

int DeleteMenuItemsFrom(HMENU menu, int firstPosition) {
  if (!menu) return 0;
  int deleted = 0;
  // Going from the end keeps the positions still to be visited valid, since a deletion shifts the
  // items after it. A failed count of -1 starts the loop at -2, so nothing is deleted.
  for (int position = GetMenuItemCount(menu) - 1; position >= firstPosition && position >= 0; --position)
    if (DeleteMenu(menu, (UINT)position, MF_BYPOSITION)) ++deleted;
  return deleted;
}

CString EncodeBinaryText(const void* data, int length) {
  CString text;
  // A negative length yields just the prefix, and `data` is not read.
  if (length < 0) length = 0;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  int total = length + BinaryTextPrefixLength;
  char* out = text.GetBuffer(total * 2);
  for (int i = 0; i < total; ++i) {
    // The byte is taken as signed, so values from 0x80 up give characters below 'A': 0xFE is -2,
    // with remainder -2 and quotient 0, written as "?A". Remainder plus 16 times quotient still
    // restores the byte, so DecodeLetterPairs can read this form too.
    signed char value =
        (signed char)(i < BinaryTextPrefixLength ? BinaryTextPrefix : bytes[i - BinaryTextPrefixLength]);
    out[2 * i] = (char)('A' + value % 16);
    out[2 * i + 1] = (char)('A' + value / 16);
  }
  // The loop writes no terminator, so the length must be given explicitly.
  text.ReleaseBuffer(total * 2);
  return text;
}

// The meaning of the first argument depends on `kind`: a byte count, a CPtrArray pointer or a text
// pointer. FormulaValue and DoubleValues fall to the default and give null.
void* NewTypedObject(intptr_t sizeOrSource, int kind) {
  switch (kind) {
    case TypedObjectKind::ZeroBlock:
      return sizeOrSource >= 1 ? new unsigned char[(size_t)sizeOrSource]() : nullptr;
    case TypedObjectKind::ListedBlock: {
      CPtrArray* list = reinterpret_cast<CPtrArray*>(sizeOrSource);
      if (!list) return nullptr;
      unsigned char* block = new unsigned char[ListedBlockSize]();
      // The list and the caller now hold the same pointer. FreeTypedObject does not take it out of
      // the list, so whoever frees the block must also see to the list's entry.
      list->Add(block);
      return block;
    }
    case TypedObjectKind::IndexHolder: {
      CPtrArray* list = reinterpret_cast<CPtrArray*>(sizeOrSource);
      if (!list) return nullptr;
      InfoIndexHolder* holder = new InfoIndexHolder;
      list->Add(holder);
      return holder;
    }
    case TypedObjectKind::EmptyText:
      return new CString;
    case TypedObjectKind::TextCopy: {
      const char* text = reinterpret_cast<const char*>(sizeOrSource);
      return new CString(text ? text : "");
    }
    default:
      return nullptr;
  }
}

InfoIndexHolder::~InfoIndexHolder() { ClearInfoIndexList(this); }

// Deletes through InfoRecord because the array holds untyped pointers. Emptying the list
// afterwards lets the holder's destructor call this again after an explicit clear.
void ClearInfoIndexList(InfoIndexHolder* owner) {
  if (!owner) return;
  for (INT_PTR i = 0; i < owner->indexes.GetSize(); ++i) delete static_cast<InfoRecord*>(owner->indexes.GetAt(i));
  owner->indexes.RemoveAll();
}

// The pointer carries no type, so `kind` must be the one used to create the object: blocks need
// the array delete, while holders and texts need their destructors run.
void FreeTypedObject(void* object, int kind) {
  if (!object) return;
  switch (kind) {
    case TypedObjectKind::ZeroBlock:
    case TypedObjectKind::ListedBlock:
      delete[] static_cast<unsigned char*>(object);
      break;
    case TypedObjectKind::IndexHolder:
      delete static_cast<InfoIndexHolder*>(object);
      break;
    case TypedObjectKind::EmptyText:
    case TypedObjectKind::TextCopy:
      delete static_cast<CString*>(object);
      break;
    default:
      break;
  }
}

// On an entry from MarkList::AddEntry, k from 0 to 2 reaches a slot; a negative k or one past the
// chain's end gives null.
MarkNode* MarkNode::GetSlot(int k) {
  MarkNode* node = next;
  for (int i = 0; i < k && node; ++i) node = node->next;
  return k >= 0 ? node : nullptr;
}

// Walks to the end of the chain first, so nodes already attached stay in front of the new ones. A
// count of zero or less adds nothing.
void MarkNode::AppendNodes(short count) {
  MarkNode* tail = this;
  while (tail->next) tail = tail->next;
  for (short i = 0; i < count; ++i) {
    tail->next = new MarkNode;
    tail = tail->next;
  }
}

MarkNode* MarkList::AddEntry() {
  MarkNode* head = new MarkNode;
  head->AppendNodes(MarkSlotCount);
  Add(head);
  return head;
}

// Deleting a head also deletes its slots through the MarkNode destructor. The array is emptied
// because the list's destructor calls Clear again.
void MarkList::Clear() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete static_cast<MarkNode*>(GetAt(i));
  RemoveAll();
}

void ChangeAsciiCase(char* text, LetterCase wanted) {
  const unsigned char from = wanted == LetterCase::Lower ? 'A' : 'a';
  const unsigned char to = wanted == LetterCase::Lower ? 'a' : 'A';
  for (unsigned char* p = (unsigned char*)text; *p; ++p) {
    // A trail byte can have the value of an ASCII letter, so the pair is skipped whole. The test
    // of p[1] keeps a lone lead byte at the end from carrying the loop past the terminator.
    if (*p >= 0x81 && *p <= 0xFE && p[1]) {  // a GBK lead byte and its trail byte
      ++p;
      continue;
    }
    if (*p >= from && *p <= from + 25) *p = (unsigned char)(*p - from + to);
  }
}

CString ChangeAsciiCase(const CString& text, LetterCase wanted) {
  CString changed = text;
  ChangeAsciiCase(changed.GetBuffer(), wanted);
  changed.ReleaseBuffer(text.GetLength());
  return changed;
}

// Works on unsigned bytes, so the letters run from 'A' to 'P': 0x3C has low half 12 and high half
// 3 and becomes "MD".
CString EncodeLetterPairs(const void* data, int length) {
  CString letters;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < length; ++i) {
    letters += (char)('A' + (bytes[i] & 0x0F));
    letters += (char)('A' + (bytes[i] >> 4));
  }
  return letters;
}

// An odd last letter is ignored. "MD" gives 12 + 16 * 3 = 60, which is 0x3C. Letters are not
// checked for range.
int DecodeLetterPairs(const char* text, int textLength, void* out, int capacity) {
  unsigned char* bytes = static_cast<unsigned char*>(out);
  int count = 0;
  for (int i = 0; i + 1 < textLength && count < capacity; i += 2)
    bytes[count++] = (unsigned char)((text[i] - 'A') + 16 * (text[i + 1] - 'A'));
  return count;
}

namespace {

constexpr const char* FileStampKey = "1";

}  // namespace

int WriteFileStamp(const void* stamp, const char* base, const char* name, const char* iniName) {
  if (!stamp) return 0;
  // The parts are joined as they stand, so a folder in `base` must bring its own trailing
  // backslash. Reader and writer must pass the same parts, since the joined path is the section
  // name.
  CString dataFile = CString(base) + name;
  CString letters = EncodeLetterPairs(stamp, FileStampSize);
  return WritePrivateProfileString(dataFile, FileStampKey, letters, CString(base) + iniName) ? 1 : 0;
}

// Returns the number of characters read, not bytes: a full stamp gives 32. When the data file is
// gone, `stamp` is left untouched.
int ReadFileStamp(void* stamp, const char* base, const char* name, const char* iniName) {
  if (!stamp) return 0;
  CString dataFile = CString(base) + name;
  CString ini = CString(base) + iniName;
  if (GetFileAttributes(dataFile) == INVALID_FILE_ATTRIBUTES) {
    // A null key makes the call remove the whole section.
    WritePrivateProfileString(dataFile, nullptr, nullptr, ini);
    return 0;
  }
  // Zeroed first, so a missing or short entry leaves the undecoded bytes at zero.
  memset(stamp, 0, FileStampSize);
  char letters[2 * FileStampSize + 2] = {};
  DWORD read = GetPrivateProfileString(dataFile, FileStampKey, "", letters, sizeof letters, ini);
  DecodeLetterPairs(letters, (int)read, stamp, FileStampSize);
  return (int)read;
}
