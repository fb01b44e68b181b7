#pragma once
// Text, file and record helpers of the market program: splitting text, the
// online stock-information entries of "Setting\InfoTree.ini", file-name
// cleaning, trimming a menu, the letter form of binary data, the typed-object
// factory through which the chart library and the formula engine create and
// release host objects, and the mark entries that ex-rights processing
// attaches to price records. Every helper reports failure by its result.
#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>

#include "platform/wintypes.h"

// Appends every non-empty piece of `text` between delimiter characters;
// returns the number of pieces.
int SplitString(const CString& text, const char* delimiters, CStringArray& pieces);
int GetOnlineInfoSections(CStringArray& sections);
int GetSectionsKeys(const CStringArray& sections, CStringArray& keys);
bool HasOnlineStockInfo();
// Cuts the file name at its first character that a file name cannot hold;
// returns 1.
int MakeValidFileName(CString& path);
// Deletes the menu's items from the last one down to `firstPosition`;
// returns the number deleted.
int DeleteMenuItemsFrom(HMENU menu, int firstPosition);
// The data prefixed with four 0xFE bytes, each byte as two characters.
CString EncodeBinaryText(const void* data, int length);

enum class LetterCase { Lower, Upper };
// Changes the case of the ASCII letters of a GBK text, leaving double-byte
// characters whole.
void ChangeAsciiCase(char* text, LetterCase wanted);
CString ChangeAsciiCase(const CString& text, LetterCase wanted);

// Binary values of ini files as letter pairs: "A" plus the low four bits,
// then "A" plus the high four bits of each byte.
CString EncodeLetterPairs(const void* data, int length);
// Decodes at most `capacity` bytes; the number decoded.
int DecodeLetterPairs(const char* text, int textLength, void* out, int capacity);

// The 16-byte stamp of the data file `base` + `name`, kept in the ini file
// `base` + `iniName` under the data file's path, key "1", as letter pairs.
constexpr int FileStampSize = 16;
int WriteFileStamp(const void* stamp, const char* base, const char* name, const char* iniName);
// Non-zero when a stamp was found; a data file that is gone loses its
// section and gives 0.
int ReadFileStamp(void* stamp, const char* base, const char* name, const char* iniName);

// Kinds of the typed-object factory.
namespace TypedObjectKind {
constexpr int ZeroBlock = 0;
constexpr int ListedBlock = 1;
constexpr int IndexHolder = 2;
constexpr int FormulaValue = 3;
constexpr int DoubleValues = 4;
constexpr int EmptyText = 5;
constexpr int TextCopy = 6;
}  // namespace TypedObjectKind
constexpr int ListedBlockSize = 256;

// What kind 2 makes: an information index list (owned InfoRecord records
// of the information index) and a word.
struct InfoIndexHolder {
  InfoIndexHolder() = default;
  InfoIndexHolder(const InfoIndexHolder&) = delete;
  InfoIndexHolder& operator=(const InfoIndexHolder&) = delete;
  ~InfoIndexHolder();
  CPtrArray indexes;
  int32_t word = 0;
};
// Deletes every record of the holder's list and empties it.
void ClearInfoIndexList(InfoIndexHolder* owner);

// Makes an object of a kind from a size (kind 0), a pointer array (kinds 1
// and 2, which also take the object in) or a text (kind 6); null for a kind
// this library cannot make.
void* NewTypedObject(intptr_t sizeOrSource, int kind);
void FreeTypedObject(void* object, int kind);

// A node of a mark entry: a head node followed by slot nodes.
struct MarkNode {
  int32_t value = 0;
  MarkNode* next = nullptr;
  ~MarkNode() { delete next; }
  // The k-th node after this one (0: the next), or null.
  MarkNode* GetSlot(int k);
  // Chains `count` zeroed nodes after this one.
  void AppendNodes(short count);
};

class MarkList : public CPtrArray {
 public:
  ~MarkList() override { Clear(); }
  // A head node with three slot nodes, appended to the list.
  MarkNode* AddEntry();
  void Clear();
};
