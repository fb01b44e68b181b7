// The tools' data routines: date searches over a stock's statements, the
// finance field ids and values, the current finance record, and block files
// read as lists or tested for one instrument (an older file converted on
// disk, its unknown codes kept).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <fstream>
#include <string>

#include "formulary/analysis/FormularyData.h"
#include "formulary/analysis/tests/support.h"
#include "platform/paths.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/tests/test_market.h"

namespace {

// Builds a statement block by hand, one record per date in the order given, so a date's position
// in the list is the index the searches should return. Sorted searches therefore need the dates
// listed in ascending order.
class Statements {
 public:
  explicit Statements(std::initializer_list<int> dates) {
    block.Resize(int(dates.size()) * kStatementSize);
    int i = 0;
    for (int date : dates) {
      // The index is raised here, so the value written below counts from one: record 0 carries
      // 1.5, record 1 carries 2.5.
      BYTE* record = block.m_pData + size_t(i++) * kStatementSize;
      memcpy(record, "600000", 6);
      memcpy(record + 6, &date, sizeof date);
      const float value = float(i) + 0.5f;
      // The floats start at byte 14, four bytes each, so this fills slot 7 at byte 42. The field
      // test reads it back as id 50007.
      memcpy(record + 14 + 4 * 7, &value, sizeof value);
    }
  }
  ~Statements() { block.Resize(0); }
  StatementBlock block;
};

// With records at 20050331, 20050630 and 20050930, a nearest search for 20050815 gives 2, the
// first later record. For 20051231 there is no later one, so the last record examined, again 2, is
// the answer. An exact date gives its own index in either mode, and without nearest a missing date
// gives -1.
TEST(StatementDates, TheNearestSearchGivesTheFirstRecordAfterADateOrTheLastOneExamined) {
  Statements s({20050331, 20050630, 20050930});
  struct Case {
    int date;
    bool nearest, sorted;
    int expected;
  } cases[] = {
      {20050815, true, true, 2},    {20051231, true, true, 2},  {20050630, true, true, 1},
      {20050815, false, true, -1},  {20050630, false, true, 1}, {20050930, false, false, 2},
      {20050101, false, false, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, FindStatementByDate(s.block, c.date, 0, 3, c.nearest, c.sorted))
        << c.date << " " << c.nearest << c.sorted;
  EXPECT_EQ(2, FindStatementByDate(s.block, 20050930, -1, -1, false, false)) << "negative bounds: every record";
  StatementBlock empty;
  // The nearest mode has no last examined record to fall back on here, so an empty block gives -1
  // even though the bounds ask for records 0 to 3.
  EXPECT_EQ(-1, FindStatementByDate(empty, 20050930, 0, 3, true, true));
}

TEST(StatementDates, ARangeOfDatesTheLastRecordAndTheRecordOfOneDate) {
  Statements s({20040331, 20050331, 20050630, 20050930});
  // Starting values that are no valid index, so an output left unset would show up in the checks.
  int first = -9, last = -9;
  GetStatementDateRange(s.block, -1, -1, first, last);
  EXPECT_EQ(3, first);
  // The end index goes past a matching end date: 20050630 is record 2, yet last becomes 3. Only
  // when no later record exists, as with 20050930 below, does it stay on the record of the end
  // date itself.
  GetStatementDateRange(s.block, 20050630, 20050630, first, last);
  EXPECT_EQ(2, first);
  EXPECT_EQ(3, last);
  GetStatementDateRange(s.block, 0, 20050701, first, last);
  EXPECT_EQ(0, first);
  EXPECT_EQ(3, last) << "the record after the end date";
  GetStatementDateRange(s.block, 20050701, 20050930, first, last);
  EXPECT_EQ(3, first) << "the first record after the start date";
  EXPECT_EQ(3, last);
}

TEST(FinanceFields, NamesNumbersAndTheDateOfARecord) {
  // The item names are kept outside the test, so they are cleared before and after it: a leftover
  // name would win over the numeric reading of an id.
  ClearStatementItemNames();
  SetStatementItemName("3年利润", 50042);
  FinanceFieldEntry entry;
  entry.reserved = 7;
  // Surrounding blanks are ignored and the number is added to 50000, so 12 becomes 50012. The text
  // 1000 is refused below instead of becoming 51000.
  EXPECT_EQ(50012, GetFinanceFieldId(" 12 ", &entry));
  EXPECT_EQ(50012, entry.id);
  EXPECT_EQ(0, entry.reserved) << "the entry is cleared first";
  EXPECT_EQ(-1, GetFinanceFieldId("1000", nullptr));
  EXPECT_EQ(-1, GetFinanceFieldId("ABC", nullptr));
  EXPECT_EQ(50042, GetFinanceFieldId("3年利润", nullptr)) << "a known name wins over its leading digit";
  ClearStatementItemNames();

  Statements s({20050630});
  const BYTE* record = s.block.GetRecord(0);
  // Id 50118 is the record's date, stored as an int at byte 6 and returned as a double; 50007 is a
  // float slot.
  EXPECT_EQ(20050630.0, GetFinanceFieldValue(record, 50118).m_dValue);
  EXPECT_FLOAT_EQ(1.5f, float(GetFinanceFieldValue(record, 50007).m_dValue));
  // One id just below the range, one just past the date's, and one far beyond. Each gives the
  // value of a default DoubleValue, as a null record does.
  for (int id : {49999, 50119, 50999})
    EXPECT_EQ(DoubleValue().m_dValue, GetFinanceFieldValue(record, id).m_dValue) << id;
  EXPECT_EQ(DoubleValue().m_dValue, GetFinanceFieldValue(nullptr, 50118).m_dValue);
}

TEST(FinanceFields, TheCurrentRecordsValuesAfterItsHead) {
  // A four-byte head followed by 39 floats, float i holding 2 * i, which a float stores exactly,
  // so the checks can compare for equality.
  BYTE record[4 + 39 * 4] = {};
  for (int i = 0; i < 39; ++i) {
    const float value = float(i) * 2;
    memcpy(record + 4 + 4 * i, &value, sizeof value);
  }
  // Indexes count from -1: index n reads float n + 1. Index 37 therefore reads float 38, the last
  // one, giving 76, while -2 and 38 fall just outside and give the default value.
  EXPECT_EQ(0.0, GetCurrentFinanceValue(record, -1).m_dValue);
  EXPECT_EQ(2.0, GetCurrentFinanceValue(record, 0).m_dValue);
  EXPECT_EQ(76.0, GetCurrentFinanceValue(record, 37).m_dValue);
  for (int index : {-2, 38}) EXPECT_EQ(DoubleValue().m_dValue, GetCurrentFinanceValue(record, index).m_dValue) << index;
}

}  // namespace

namespace formulary_data_tests {

// Host allocation hooks that count what goes through them.
int g_keyAllocs = 0, g_keyFrees = 0;
// The call is counted before the request is judged, so a refused one counts too. Memory comes from
// the global operator new, which CountingFree must match with the global operator delete.
void* CountingAlloc(INT_PTR size, int kind) {
  ++g_keyAllocs;
  return kind == kHostBytes && size > 0 ? ::operator new(size_t(size)) : nullptr;
}
// Ignores the kind and returns null in every case. A null block is counted as well, though
// deleting it does nothing.
void* CountingFree(void* block, int) {
  ++g_keyFrees;
  ::operator delete(block);
  return nullptr;
}

TEST(StatementTable, RecordsCountAndWhetherTheTableServesAnInstrument) {
  FinanceStatementTable table;
  EXPECT_FALSE(table.HasData());
  EXPECT_EQ(0, table.GetCount());
  EXPECT_EQ(nullptr, table.GetRecord(0));
  EXPECT_TRUE(table.IsUnusable("")) << "nothing loaded";

  // two whole records of 000001 and a tail shorter than a record
  StatementBlock& block = table.Statements();
  // The count takes whole records only, so the 100 spare bytes add nothing to it.
  block.Resize(2 * kStatementSize + 100);
  for (int i = 0; i < 2; ++i) {
    BYTE* record = block.m_pData + size_t(i) * kStatementSize;
    memcpy(record, "000001", 6);
    const int date = 19710101 + i * 10000;
    memcpy(record + 6, &date, sizeof date);
  }
  EXPECT_TRUE(table.HasData());
  EXPECT_EQ(2, table.GetCount());
  EXPECT_EQ(block.m_pData, table.GetRecord(0));
  EXPECT_EQ(block.m_pData + kStatementSize, table.GetRecord(1));
  // Index 2 would begin inside the buffer but run over its end. With 1 << 30, multiplying by the
  // record size in int would overflow, so the index has to be checked before an offset is formed
  // from it.
  for (int outside : {-1, 2, 3, 1 << 30})
    EXPECT_EQ(nullptr, table.GetRecord(outside)) << "record " << outside << " (the tail is no record)";

  struct Case {
    int firstDate;
    const char* code;
    bool unusable;
  } cases[] = {
      {19710101, "000001", false}, {19710101, "", false}, {19710101, nullptr, false},  {19710101, "600000", true},
      {19700101, "000001", true},  {19700101, "", true},  {20240331, "000001", false}, {0, "000001", true},
  };
  for (const Case& c : cases) {
    // Only the first record's date changes; the second keeps 19720101. A first date of 19700101
    // makes the table unusable despite that good second record. An empty or null code leaves the
    // date as the sole test.
    memcpy(block.m_pData + 6, &c.firstDate, sizeof c.firstDate);
    EXPECT_EQ(c.unusable, table.IsUnusable(c.code)) << c.firstDate << " " << (c.code ? c.code : "(null)");
  }
}

TEST(StatementTableKey, TheKeyMatchesItsParameterAndItsNameOnly) {
  FinanceStatementTable table;
  EXPECT_FALSE(table.IsKey(0, "")) << "no key yet";
  table.SetKey(3, 20240101, "银行");
  ASSERT_NE(nullptr, table.Key());
  // Kept to show further down that a second SetKey refills the same record, so a pointer from
  // Key() then shows the new contents.
  const FinanceTableKey* key = table.Key();
  const std::string long_name(40, 'B');
  struct Case {
    int parameter;
    const char* name;
    bool matches;
  } cases[] = {
      {20240101, "银行", true}, {20240102, "银行", false},  {20240101, "银行2", false},
      {20240101, "", false},    {20240101, nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.matches, table.IsKey(c.parameter, c.name)) << c.parameter << c.name;
  // The kind is stored but takes no part in matching: IsKey has no argument for it.
  EXPECT_EQ(3, key->kind);

  // a second key replaces the first in the same record; a name is cut to
  // 31 bytes, and the long name itself never matches the cut one
  table.SetKey(4, 7, long_name.c_str());
  EXPECT_EQ(key, table.Key());
  EXPECT_EQ(4, key->kind);
  EXPECT_EQ(std::string(31, 'B'), std::string(key->name));
  EXPECT_EQ('\0', key->name[31]);
  EXPECT_FALSE(table.IsKey(7, long_name.c_str()));
  EXPECT_TRUE(table.IsKey(7, std::string(31, 'B').c_str()));
  EXPECT_FALSE(table.IsKey(20240101, "银行")) << "the first key is gone";
  table.SetKey(4, 7, nullptr);
  EXPECT_TRUE(table.IsKey(7, "")) << "no name is the empty name";
  // The two bytes are joined with OR, so the result is zero only if both are.
  EXPECT_EQ(0, key->cleared[0] | key->cleared[7]);
}

TEST(StatementTableKey, TheKeyComesFromTheHostHookAndGoesBackToItWithTheTable) {
  // The counters are shared by the whole program, so they start from zero here.
  g_keyAllocs = g_keyFrees = 0;
  // The hooks must stay set until the inner scope ends, because the table gives its key back in
  // its destructor.
  SetHostHooks(CountingAlloc, CountingFree);
  {
    FinanceStatementTable table;
    table.SetKey(1, 2, "A");
    table.SetKey(1, 3, "B");
    EXPECT_EQ(1, g_keyAllocs) << "one key, made once";
    EXPECT_TRUE(table.IsKey(3, "B"));
  }
  EXPECT_EQ(1, g_keyFrees);
  SetHostHooks(nullptr, nullptr);
  // a key made without hooks is freed by the table itself even when hooks
  // are set meanwhile (the leak check of the sanitized build sees it)
  {
    FinanceStatementTable table;
    table.SetKey(1, 2, "A");
    // Set after the key was made, so the count staying at 1 shows that a table frees its key by
    // where it came from, not by the hooks in force at its end.
    SetHostHooks(CountingAlloc, CountingFree);
  }
  EXPECT_EQ(1, g_keyFrees);
  SetHostHooks(nullptr, nullptr);
}

TEST(InfoIndexList, ClearingDeletesTheRecordsAndEmptiesTheListAsTheHoldersEndDoes) {
  InfoIndexHolder holder;
  // The list owns these records: they are made with new and nothing here deletes them directly.
  for (int i = 0; i < 3; ++i) holder.indexes.Add(new InfoRecord{});
  ClearInfoIndexList(&holder);
  EXPECT_EQ(0, holder.indexes.GetSize());
  ClearInfoIndexList(nullptr);
  // the holder frees what is left at its end (the sanitized build's leak
  // check sees a record left behind)
  auto* held = static_cast<InfoIndexHolder*>(NewTypedObject((intptr_t)&holder.indexes, TypedObjectKind::IndexHolder));
  ASSERT_NE(nullptr, held);
  held->indexes.Add(new InfoRecord{});
  FreeTypedObject(held, TypedObjectKind::IndexHolder);
  // RemoveAll drops pointers without deleting them. It must run before the outer holder ends,
  // since that holder deletes what its list still contains and this object is already freed.
  holder.indexes.RemoveAll();  // the list only carried the holder itself
}

}  // namespace formulary_data_tests

namespace {

class BlockFiles : public kwtest::KeyboardFixture {
 protected:
  // Binary mode keeps the bytes untouched, and the string's own length lets zero bytes through.
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it.
  void Write(const char* name, const std::string& bytes) { std::ofstream(BlockPath(name), std::ios::binary) << bytes; }
  std::string BlockPath(const char* name) { return platform::NativePath(GetBlockFilePath(name).GetString()); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The key is zeroed first, so a short code is padded with zeros and the whole record can be
  // compared byte for byte with what the reader wrote.
  static std::string Record(short type, const char* code) {
    CodeInfo key{};
    key.type = type;
    memcpy(key.code, code, std::min(strlen(code), sizeof key.code));
    return std::string(reinterpret_cast<const char*>(&key), sizeof key);
  }
  // Twelve bytes: two zeros, six code characters, four zeros. The code must have at least six
  // characters, as six are copied unconditionally.
  static std::string OldRecord(const char* code) {
    std::string record(12, '\0');
    memcpy(&record[2], code, 6);
    return record;
  }
};

TEST_F(BlockFiles, AnOlderFileIsRewrittenKeepingItsUnknownCodeAndListedWithNamesAndCodes) {
  // The market knows just these two codes, which is what makes 777777 unknown in the file below.
  quotetests::TestMarket market(0x1101, {"600000", "600001"});
  // The length 4 is needed because the head contains zero bytes, at which a plain literal would
  // end. The file is 4 + 3 * 12 = 40 bytes.
  Write("old", std::string("\xA5\x00\x00\x00", 4) + OldRecord("600000") + OldRecord("777777") + OldRecord("600001"));
  std::vector<StockUserInfo*> stocks;
  CStringArray names, codes;
  // The blanks around the name are trimmed, so this opens the file written as old. The result is 3
  // because a code list is passed, while the stocks and names get only the two known entries.
  EXPECT_EQ(3, ReadBlockFile(&stocks, " old ", 0, nullptr, &names, &codes));
  const int32_t magic = 888;
  // After the read the file has a new head, 888, and full keys: known codes have gained the
  // market's type 0x1101, and the unknown one has type 0.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&magic), 4) + Record(0x1101, "600000") + Record(0, "777777") +
                Record(0x1101, "600001"),
            Read(BlockPath("old")));
  ASSERT_EQ(2u, stocks.size());
  EXPECT_EQ(CString("600000"), stocks[0]->GetCode());
  EXPECT_EQ(2, names.GetSize());
  ASSERT_EQ(3, codes.GetSize());
  EXPECT_EQ(CString("777777"), codes[1]) << "an unknown code keeps its place in the codes";
  // without a code list only the known ones count
  EXPECT_EQ(2, ReadBlockFile(nullptr, "old", 0, nullptr, nullptr, nullptr));
  // the test mode looks for the whole key
  const CodeInfo wanted = *reinterpret_cast<const CodeInfo*>(Record(0x1101, "600001").data());
  // Same code as the wanted key, different type, so a match on the code alone would wrongly give
  // 1.
  const CodeInfo other = *reinterpret_cast<const CodeInfo*>(Record(0x1201, "600001").data());
  EXPECT_EQ(1, ReadBlockFile(nullptr, "old", 1, &wanted, nullptr, nullptr));
  EXPECT_EQ(0, ReadBlockFile(nullptr, "old", 1, &other, nullptr, nullptr));
}

TEST_F(BlockFiles, MissingEmptyOrForeignFilesGiveNothing) {
  EXPECT_EQ(0, ReadBlockFile(nullptr, "nothere", 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, ReadBlockFile(nullptr, "   ", 0, nullptr, nullptr, nullptr));
  Write("empty", "");
  EXPECT_EQ(0, ReadBlockFile(nullptr, "empty", 0, nullptr, nullptr, nullptr));
  // A head of 7 is neither the older file's 0xA5 nor 888, so the record behind it is not read even
  // though it is well formed.
  Write("foreign", std::string("\x07\x00\x00\x00", 4) + OldRecord("600000"));
  EXPECT_EQ(0, ReadBlockFile(nullptr, "foreign", 0, nullptr, nullptr, nullptr));
  // Four bytes of head and one twelve-byte record; the size is compared, not the contents.
  EXPECT_EQ(16u, Read(BlockPath("foreign")).size()) << "left as it was";
}

}  // namespace
