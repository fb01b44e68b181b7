#pragma once
// Nested text values carried inside one field of a pair packet: a table
// (HashtableMsg) and a list of strings and lists (ArrayListMsg), written
// with four GBK separators by depth:
//   depth 0 "∧" A1 C4, depth 1 "｜" A3 FC, depth 2 "ˇ" A1 A6, depth 3 "¨" A1 A7.
//
// The trading client builds the same classes into itself with a splitter
// that respects GBK character boundaries; this library's build splits by
// plain byte search. The choice lives in nested_split::Split, defined in a
// separate source file so that each build supplies its own.
#include <map>
#include <string>
#include <vector>

#include "tradeapi/ApiExport.h"

namespace nested_split {
// Splits `text` at every occurrence of `separator`. Empty items between two
// separators count, an empty item after the last one is dropped, an empty
// text gives no items.
std::vector<std::string> Split(const std::string& separator, const std::string& text);
}  // namespace nested_split

extern const char* const NESTED_SEPARATORS[4];

class VELTRAAPI_API HashtableMsg {
 public:
  HashtableMsg();
  explicit HashtableMsg(const std::string& text);
  HashtableMsg(const HashtableMsg& other);
  HashtableMsg& operator=(const HashtableMsg& other);
  HashtableMsg(HashtableMsg&& other) noexcept;
  HashtableMsg& operator=(HashtableMsg&& other) noexcept;
  ~HashtableMsg();

  int Parse(const std::string& text);
  void ToString(std::string& out) const;
  std::string ToString();
  std::string ToStringEx() const;

  unsigned int size() const;
  std::vector<std::string> GetFields() const;
  std::map<std::string, std::string>& GetMap(unsigned int row);
  void InsertMap(std::map<std::string, std::string> row);

  void AddValue(unsigned int row, const std::string& key, const std::string& value);
  void AddValue(unsigned int row, const std::string& key, const char* value);
  void AddValue(unsigned int row, const std::string& key, char value);
  void AddValue(unsigned int row, const std::string& key, unsigned char value);
  void AddValue(unsigned int row, const std::string& key, short value);
  void AddValue(unsigned int row, const std::string& key, unsigned short value);
  void AddValue(unsigned int row, const std::string& key, int value);
  void AddValue(unsigned int row, const std::string& key, unsigned int value);
  void AddValue(unsigned int row, const std::string& key, long value);
  void AddValue(unsigned int row, const std::string& key, unsigned long value);
  void AddValue(unsigned int row, const std::string& key, double value);

  std::string GetString(unsigned int row, const std::string& key) const;
  char GetChar(unsigned int row, const std::string& key) const;
  unsigned char GetUChar(unsigned int row, const std::string& key) const;
  short GetShort(unsigned int row, const std::string& key) const;
  unsigned short GetUShort(unsigned int row, const std::string& key) const;
  int GetInt(unsigned int row, const std::string& key) const;
  unsigned int GetUInt(unsigned int row, const std::string& key) const;
  long GetLong(unsigned int row, const std::string& key) const;
  unsigned long GetULong(unsigned int row, const std::string& key) const;
  double GetDouble(unsigned int row, const std::string& key) const;

  void clear();

 private:
  std::string BuildText() const;

  std::vector<std::string> m_vecFields;
  std::vector<std::map<std::string, std::string> > m_vecRows;
  std::string m_strText;
};

class VELTRAAPI_API ArrayListMsg {
 public:
  ArrayListMsg();
  ArrayListMsg(const std::string& text, int depth);
  ArrayListMsg(const ArrayListMsg& other);
  ArrayListMsg& operator=(const ArrayListMsg& other);
  ArrayListMsg(ArrayListMsg&& other) noexcept;
  ArrayListMsg& operator=(ArrayListMsg&& other) noexcept;
  ~ArrayListMsg();

  int Parse(const std::string& text, int depth);
  void ToString(std::string& out) const;
  std::string ToString() const;

  unsigned int size() const;
  std::string GetStringEx(unsigned int element) const;
  std::string GetStringEx(unsigned int element, unsigned int sub) const;
  ArrayListMsg GetValue(unsigned int element) const;
  ArrayListMsg GetValue(unsigned int element, unsigned int sub) const;
  void GetValue(unsigned int n, ArrayListMsg& out) const;
  void AddValue(const ArrayListMsg& list);
  void AddValue(unsigned int element, const ArrayListMsg& list);
  // Appends one text value (an element of kind 0) as it stands.
  void AddString(const std::string& value);
  unsigned int Capacity() const;
  void Reserve(unsigned int n);
  void clear();

 private:
  struct Entry {
    int kind;      // 0 string, 1 list
    int position;  // index into the strings or the lists
  };
  void AppendText(std::string& out, int depth) const;
  const ArrayListMsg* ListAt(unsigned int element) const;

  std::vector<std::string> m_vecStrings;
  std::vector<ArrayListMsg> m_vecLists;
  int m_nDepth;
  std::vector<Entry> m_vecIndex;
};
