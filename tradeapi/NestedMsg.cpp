/*
 * Reads and writes two kinds of nested text: a table of named columns, and a list whose elements
 * are strings or further lists. Parse cuts the text with nested_split::Split, one separator per
 * depth, and the writers put a separator behind each item, the last one too, which fits a splitter
 * that drops the empty item at the end. The table keeps its column order apart from the row maps,
 * which sort by key; the list keeps strings and lists in two vectors and the element order in
 * m_vecIndex. Values are written unescaped, so a separator inside one is read back as a division.
 */
#include "tradeapi/NestedMsg.h"

#include <iomanip>
#include <sstream>

#include "tradeapi/strutils.h"

const char* const NESTED_SEPARATORS[4] = {"\xA1\xC4", "\xA3\xFC", "\xA1\xA6", "\xA1\xA7"};

namespace {
const std::string kDepth0 = "\xA1\xC4";  // table: fields | rows
const std::string kDepth1 = "\xA3\xFC";  // table: one field name or one row
const std::string kDepth2 = "\xA1\xA6";  // table: one value of a row

// Two decimals apply to floating-point values alone: 3.14159 becomes "3.14" and 2.0 "2.00", while
// the integer 7 stays "7".
template <typename T>
std::string NumberText(T value) {
  std::ostringstream os;
  os << std::fixed << std::setprecision(2) << std::left << value;
  return os.str();
}

// Reads the number at the front and ignores what follows: "12.75" read as int gives 12. No number,
// or one too large for the type, gives 0, so "70000" read as short is 0.
template <typename T>
T ReadNumber(const std::string& text) {
  std::istringstream is(text);
  T value = T();
  if (!(is >> value)) return T();
  return value;
}
}  // namespace

// ---------------------------------------------------------------- HashtableMsg

HashtableMsg::HashtableMsg() {}
HashtableMsg::HashtableMsg(const std::string& text) { Parse(text); }
HashtableMsg::HashtableMsg(const HashtableMsg& other) = default;
HashtableMsg& HashtableMsg::operator=(const HashtableMsg& other) = default;
HashtableMsg::HashtableMsg(HashtableMsg&& other) noexcept = default;
HashtableMsg& HashtableMsg::operator=(HashtableMsg&& other) noexcept = default;
HashtableMsg::~HashtableMsg() {}

int HashtableMsg::Parse(const std::string& text) {
  std::vector<std::string> parts = nested_split::Split(kDepth0, text);
  if (parts.size() != 2) return 0;
  // The columns are replaced here, but the rows below are added to those already held; clear()
  // empties both.
  m_vecFields = nested_split::Split(kDepth1, parts[0]);
  std::vector<std::string> rowTexts = nested_split::Split(kDepth1, parts[1]);
  for (const std::string& rowText : rowTexts) {
    std::vector<std::string> values = nested_split::Split(kDepth2, rowText);
    std::map<std::string, std::string> row;
    // A row short of values gets empty strings and surplus values are dropped: with columns id and
    // px, the row "2ˇ" gives id "2" and px "". If a column name occurs twice, its first value
    // stays, as insert does not overwrite.
    for (size_t i = 0; i < m_vecFields.size(); ++i)
      row.insert(std::make_pair(m_vecFields[i], i < values.size() ? values[i] : std::string()));
    m_vecRows.push_back(std::move(row));
  }
  if (!rowTexts.empty()) m_strText = text;
  return 0;
}

// Writes the values in column order, not in the map's key order. A value the row lacks becomes an
// empty item, so that later ones stay under their columns: columns id and px and a row with just
// px 5 give "id｜px｜∧ˇ5ˇ｜∧". Without rows the text is empty, even when there are columns.
std::string HashtableMsg::BuildText() const {
  if (m_vecRows.empty()) return std::string();
  std::string out;
  for (const std::string& f : m_vecFields) {
    out += f;
    out += kDepth1;
  }
  out += kDepth0;
  for (const auto& row : m_vecRows) {
    for (const std::string& f : m_vecFields) {
      auto it = row.find(f);
      if (it != row.end()) out += it->second;
      out += kDepth2;
    }
    out += kDepth1;
  }
  out += kDepth0;
  return out;
}

void HashtableMsg::ToString(std::string& out) const { out = BuildText(); }

std::string HashtableMsg::ToString() {
  m_strText = BuildText();
  return m_strText;
}

std::string HashtableMsg::ToStringEx() const { return BuildText(); }

unsigned int HashtableMsg::size() const { return static_cast<unsigned int>(m_vecRows.size()); }

std::vector<std::string> HashtableMsg::GetFields() const { return m_vecFields; }

// Throws std::out_of_range for a row that does not exist, where GetString gives an empty string.
// Adding a row may invalidate the reference.
std::map<std::string, std::string>& HashtableMsg::GetMap(unsigned int row) { return m_vecRows.at(row); }

// Adds no columns: BuildText leaves out keys of the row that m_vecFields does not hold.
void HashtableMsg::InsertMap(std::map<std::string, std::string> row) { m_vecRows.push_back(std::move(row)); }

void HashtableMsg::AddValue(unsigned int row, const std::string& key, const std::string& value) {
  // A key the table has no column for becomes a new column, so that a table
  // built value by value can be written out again.
  bool known = false;
  for (const std::string& f : m_vecFields)
    if (f == key) known = true;
  if (!known) m_vecFields.push_back(key);
  // Rows are made one at a time, in order: with two rows held, row 2 becomes the third, while for
  // row 5 no value is stored.
  if (row == m_vecRows.size()) {
    std::map<std::string, std::string> fresh;
    fresh[key] = value;
    m_vecRows.push_back(fresh);
  } else if (row < m_vecRows.size()) {
    m_vecRows[row].insert(std::make_pair(key, value));  // the first value stays
  }
}

void HashtableMsg::AddValue(unsigned int row, const std::string& key, const char* value) {
  AddValue(row, key, std::string(value ? value : ""));
}
void HashtableMsg::AddValue(unsigned int row, const std::string& key, char value) {
  AddValue(row, key, std::string(1, value));
}
// Stored as the character itself, not as a number: 65 becomes "A".
void HashtableMsg::AddValue(unsigned int row, const std::string& key, unsigned char value) {
  AddValue(row, key, std::string(1, static_cast<char>(value)));
}
void HashtableMsg::AddValue(unsigned int row, const std::string& key, short value) {
  AddValue(row, key, NumberText(value));
}
void HashtableMsg::AddValue(unsigned int row, const std::string& key, unsigned short value) {
  AddValue(row, key, NumberText(value));
}
void HashtableMsg::AddValue(unsigned int row, const std::string& key, int value) {
  AddValue(row, key, NumberText(value));
}
void HashtableMsg::AddValue(unsigned int row, const std::string& key, unsigned int value) {
  AddValue(row, key, NumberText(value));
}
void HashtableMsg::AddValue(unsigned int row, const std::string& key, long value) {
  AddValue(row, key, NumberText(value));
}
void HashtableMsg::AddValue(unsigned int row, const std::string& key, unsigned long value) {
  AddValue(row, key, NumberText(value));
}
void HashtableMsg::AddValue(unsigned int row, const std::string& key, double value) {
  AddValue(row, key, NumberText(value));
}

// The typed getters below go through here, so for the numeric ones a missing row or key reads as 0
// and cannot be told from a stored 0.
std::string HashtableMsg::GetString(unsigned int row, const std::string& key) const {
  if (row >= m_vecRows.size()) return std::string();
  auto it = m_vecRows[row].find(key);
  return it == m_vecRows[row].end() ? std::string() : it->second;
}

char HashtableMsg::GetChar(unsigned int row, const std::string& key) const {
  std::string v = GetString(row, key);
  return v.empty() ? 0 : v[0];
}
unsigned char HashtableMsg::GetUChar(unsigned int row, const std::string& key) const {
  return static_cast<unsigned char>(GetChar(row, key));
}
short HashtableMsg::GetShort(unsigned int row, const std::string& key) const {
  return ReadNumber<short>(GetString(row, key));
}
unsigned short HashtableMsg::GetUShort(unsigned int row, const std::string& key) const {
  return ReadNumber<unsigned short>(GetString(row, key));
}
int HashtableMsg::GetInt(unsigned int row, const std::string& key) const {
  return ReadNumber<int>(GetString(row, key));
}
unsigned int HashtableMsg::GetUInt(unsigned int row, const std::string& key) const {
  return ReadNumber<unsigned int>(GetString(row, key));
}
long HashtableMsg::GetLong(unsigned int row, const std::string& key) const {
  return ReadNumber<long>(GetString(row, key));
}
unsigned long HashtableMsg::GetULong(unsigned int row, const std::string& key) const {
  return ReadNumber<unsigned long>(GetString(row, key));
}
double HashtableMsg::GetDouble(unsigned int row, const std::string& key) const {
  return ReadNumber<double>(GetString(row, key));
}

void HashtableMsg::clear() {
  m_vecFields.clear();
  m_vecRows.clear();
  m_strText.clear();
}

// ---------------------------------------------------------------- ArrayListMsg

ArrayListMsg::ArrayListMsg() : m_nDepth(0) {}
// m_nDepth is set here and not by Parse; it decides with which separator ToString starts.
ArrayListMsg::ArrayListMsg(const std::string& text, int depth) : m_nDepth(depth) { Parse(text, depth); }
ArrayListMsg::ArrayListMsg(const ArrayListMsg& other) = default;
ArrayListMsg& ArrayListMsg::operator=(const ArrayListMsg& other) = default;
ArrayListMsg::ArrayListMsg(ArrayListMsg&& other) noexcept = default;
ArrayListMsg& ArrayListMsg::operator=(ArrayListMsg&& other) noexcept = default;
ArrayListMsg::~ArrayListMsg() {}

namespace {
// Whether the separator stands in the text where this build's splitter
// splits (the client's splitter: only where a character begins).
bool HoldsSeparator(const char* separator, const std::string& text) {
  if (text.find(separator) == std::string::npos) return false;
  const std::vector<std::string> pieces = nested_split::Split(separator, text);
  // One piece as long as the text means that nothing was cut. The length matters: "a｜" also gives
  // a single piece, but a shorter one, and counts as holding the separator.
  return !(pieces.size() == 1 && pieces[0].size() == text.size());
}
}  // namespace

int ArrayListMsg::Parse(const std::string& text, int depth) {
  if (strutils::trim(text).empty()) return 0;
  if (depth < 0 || depth > 3) return 0;  // no separator for such a depth
  std::vector<std::string> items = nested_split::Split(NESTED_SEPARATORS[depth], text);
  for (const std::string& item : items) {
    // An item becomes a list when it holds the next separator: at depth 0, "a∧b｜c｜∧" gives the
    // string "a" and the list of "b" and "c". Depth 3 has no next separator, so its items stay
    // strings.
    if (depth <= 2 && HoldsSeparator(NESTED_SEPARATORS[depth + 1], item)) {
      ArrayListMsg child;
      child.Parse(item, depth + 1);
      // The position is taken before the push, while the size is still the index of the coming
      // entry.
      m_vecIndex.push_back(Entry{1, static_cast<int>(m_vecLists.size())});
      m_vecLists.push_back(std::move(child));
    } else {
      m_vecIndex.push_back(Entry{0, static_cast<int>(m_vecStrings.size())});
      m_vecStrings.push_back(item);
    }
  }
  return 0;
}

// The depth is handed down; the m_nDepth of nested lists plays no part. A nested list ends with
// its own separator and then the outer one: "b｜c｜∧".
void ArrayListMsg::AppendText(std::string& out, int depth) const {
  // Lists nested deeper than the last separator keep using it.
  const char* sep = NESTED_SEPARATORS[depth < 0 ? 0 : (depth > 3 ? 3 : depth)];
  for (const Entry& e : m_vecIndex) {
    if (e.kind == 0) out += m_vecStrings[e.position];
    else m_vecLists[e.position].AppendText(out, depth + 1);
    out += sep;
  }
}

void ArrayListMsg::ToString(std::string& out) const { AppendText(out, m_nDepth); }

std::string ArrayListMsg::ToString() const {
  std::string out;
  AppendText(out, m_nDepth);
  return out;
}

unsigned int ArrayListMsg::size() const { return static_cast<unsigned int>(m_vecIndex.size()); }

// Element access checks both the place and the kind: a wrong index or a
// string asked for as a list gives an empty value instead of reading past a
// vector.
std::string ArrayListMsg::GetStringEx(unsigned int element) const {
  if (element >= m_vecIndex.size() || m_vecIndex[element].kind != 0) return std::string();
  return m_vecStrings[m_vecIndex[element].position];
}

// The pointer is into m_vecLists, so it holds only until a list is added or cleared.
const ArrayListMsg* ArrayListMsg::ListAt(unsigned int element) const {
  if (element >= m_vecIndex.size() || m_vecIndex[element].kind != 1) return nullptr;
  return &m_vecLists[m_vecIndex[element].position];
}

std::string ArrayListMsg::GetStringEx(unsigned int element, unsigned int sub) const {
  const ArrayListMsg* list = ListAt(element);
  return list ? list->GetStringEx(sub) : std::string();
}

ArrayListMsg ArrayListMsg::GetValue(unsigned int element) const {
  const ArrayListMsg* list = ListAt(element);
  return list ? *list : ArrayListMsg();
}

ArrayListMsg ArrayListMsg::GetValue(unsigned int element, unsigned int sub) const {
  const ArrayListMsg* list = ListAt(element);
  return list ? list->GetValue(sub) : ArrayListMsg();
}

// Here n counts the nested lists alone, not the elements: for the string "a" followed by one list,
// GetValue(0, out) gives that list, while GetValue(0) gives an empty one.
void ArrayListMsg::GetValue(unsigned int n, ArrayListMsg& out) const {
  out = n < m_vecLists.size() ? m_vecLists[n] : ArrayListMsg();
}

void ArrayListMsg::AddValue(const ArrayListMsg& list) {
  m_vecIndex.push_back(Entry{1, static_cast<int>(m_vecLists.size())});
  m_vecLists.push_back(list);
}

void ArrayListMsg::AddString(const std::string& value) {
  m_vecIndex.push_back(Entry{0, static_cast<int>(m_vecStrings.size())});
  m_vecStrings.push_back(value);
}

void ArrayListMsg::AddValue(unsigned int element, const ArrayListMsg& list) {
  if (element >= m_vecIndex.size() || m_vecIndex[element].kind != 1) return;
  m_vecLists[m_vecIndex[element].position].AddValue(list);
}

// Looks at one vector: the strings once there is a string, else the lists. Reserve makes the same
// choice.
unsigned int ArrayListMsg::Capacity() const {
  return static_cast<unsigned int>(m_vecStrings.empty() ? m_vecLists.capacity() : m_vecStrings.capacity());
}

void ArrayListMsg::Reserve(unsigned int n) {
  if (!m_vecStrings.empty()) m_vecStrings.reserve(n);
  else m_vecLists.reserve(n);
}

void ArrayListMsg::clear() {
  // The three go together, as m_vecIndex holds positions in the other two; m_nDepth stays.
  m_vecStrings.clear();
  m_vecLists.clear();
  m_vecIndex.clear();
}
