// Import files: recognition of the own archive and of the foreign layout,
// the foreign records' parser (skipped trade systems, at most four
// parameters, damaged records dropped alone), and their conversion into
// the formulas of an import map.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaImport.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/tests/foreign_files.h"

namespace {

using namespace foreignfiles;

// Three records go in and two come out, in file order. The trade system in the middle leaves no
// gap, so the selection record moves up to index 1.
TEST(ImportFiles, AForeignFileGivesItsRecordsAndSkipsTradeSystems) {
  const std::string file = ForeignFile({Record(kIndicator), Record(kTradeSystem), Record(kSelection)});
  std::vector<ForeignRecord> records;
  ASSERT_EQ(IMPORT_FOREIGN, RecogniseImportData(file, &records));
  ASSERT_EQ(2u, records.size());
  const ForeignRecord& ma = records[0];
  EXPECT_EQ(4, ma.type);
  EXPECT_EQ("MYMA", std::string(ma.name));
  ASSERT_EQ(2u, ma.params.size());
  EXPECT_EQ(std::string("N2"), ma.params[1].m_szName);
  EXPECT_FLOAT_EQ(6, ma.params[1].m_fValue);
  EXPECT_EQ("均线", ma.description);
  EXPECT_EQ("MA1:MA(CLOSE,N1);", ma.text);
  EXPECT_EQ("用法", ma.notes);
  EXPECT_EQ("参数N1", ma.eidolon);
  EXPECT_EQ("均线", std::string(ma.group));
  const ForeignRecord& pick = records[1];
  EXPECT_EQ("PICK", std::string(pick.name));
  EXPECT_EQ(4u, pick.params.size()) << "six parameters, four read";
  EXPECT_EQ("CLOSE>OPEN;", pick.text) << "the value blocks are found after the fourth parameter's";
  EXPECT_TRUE(pick.group.IsEmpty()) << "the empty-group pattern";
}

TEST(ImportFiles, ADamagedRecordIsDroppedAndTheOthersKept) {
  std::string damaged = Record(kSelection);
  // the source's length runs past the file
  const size_t sourceLength = damaged.find("CLOSE>OPEN;") - 4;
  const int32_t huge = 1 << 30;
  // The four bytes right before the source text hold its length. Overwriting them with 1 << 30
  // claims about a billion bytes, while the record's other bytes stay as they were.
  memcpy(&damaged[sourceLength], &huge, 4);
  std::vector<ForeignRecord> records;
  ASSERT_EQ(IMPORT_FOREIGN,
            RecogniseImportData(ForeignFile({Record(kIndicator), damaged, Record(kIndicator)}), &records));
  // The damaged record stands between two good ones. Finding MYMA again at index 1 shows that the
  // parser goes on to the next record instead of stopping at the first failure.
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ("MYMA", std::string(records[1].name));

  // a record cut short by the end of the file
  std::string cut = ForeignFile({Record(kIndicator)});
  // This keeps the 24 bytes in front of the only record and 140 bytes of the record itself, 164
  // bytes in all.
  cut.resize(24 + 140);
  const int32_t last = static_cast<int32_t>(cut.size() - 1);
  // The word at 20 is the first offset, which must lie inside the file for the file to be
  // recognised. It becomes 163, the last byte of the 164, so recognition still succeeds and only
  // the reading of the record fails.
  memcpy(&cut[20], &last, 4);
  // The two records of the first half are removed, so that an empty list afterwards can only mean
  // that the cut record was dropped.
  records.clear();
  EXPECT_EQ(IMPORT_FOREIGN, RecogniseImportData(cut, &records));
  EXPECT_TRUE(records.empty());
}

TEST(ImportFiles, RecognitionByTheVersionWordAndTheRecordTable) {
  // Only the version word at offset 4 is given a meaning here. The first word and the rest remain
  // 'x' bytes, so the result cannot depend on them. No record list is needed for the own archive.
  std::string archive(64, 'x');
  const int32_t version = kFormulaArchiveVersion;
  memcpy(&archive[4], &version, 4);
  EXPECT_EQ(IMPORT_OWN_ARCHIVE, RecogniseImportData(archive, nullptr)) << "whatever its first word";

  std::string file = ForeignFile({Record(kIndicator)});
  // Each case overwrites one 32-bit word of a valid file: the record count at offset 8 or the
  // first record's offset at 20. The last case marks the border, since an offset of size - 1 is
  // still accepted while 0 or a value past the end is not.
  const struct {
    const char* name;
    size_t at;
    int32_t value;
    int kind;
  } cases[] = {{"no records", 8, 0, IMPORT_UNRECOGNISED},
               {"a negative count", 8, -3, IMPORT_UNRECOGNISED},
               {"more records than bytes", 8, 1 << 20, IMPORT_UNRECOGNISED},
               {"a first offset of 0", 20, 0, IMPORT_UNRECOGNISED},
               {"a first offset past the end", 20, 1 << 20, IMPORT_UNRECOGNISED},
               {"the first offset one short of the end", 20, static_cast<int32_t>(file.size() - 1), IMPORT_FOREIGN}};
  for (const auto& c : cases) {
    // Each case patches a fresh copy. Otherwise the count of 0 from the first case would still be
    // in the file when the offsets are tried.
    std::string changed = file;
    memcpy(&changed[c.at], &c.value, 4);
    std::vector<ForeignRecord> records;
    EXPECT_EQ(c.kind, RecogniseImportData(changed, &records)) << c.name;
    if (c.kind == IMPORT_FOREIGN) {
      // The patched offset points at the last byte, and yet the record is read. Record 0 is
      // therefore taken from the fixed position 24, and its table entry serves for recognition
      // only.
      EXPECT_EQ(1u, records.size()) << c.name << ": record 0 from offset 24";
    }
  }
  // Five bytes cannot hold the version word, which takes up bytes 4 to 7, so the length has to be
  // checked before that word is read.
  EXPECT_EQ(IMPORT_UNRECOGNISED, RecogniseImportData(std::string("short"), nullptr));
}

TEST(ImportFiles, AFileIsReadWholeAndABlobUnpacked) {
  // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
  // array and not a pointer to a literal.
  char pattern[] = "/tmp/fmgr-import-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string folder = std::string(pattern) + "/";
  const std::string plain = ForeignFile({Record(kIndicator)});
  ASSERT_TRUE(WriteFileBytes(CString((folder + "plain.fnc").c_str()), plain));
  // The same bytes are stored once plain and once through FormulaFileImage. Both must read back
  // equal to the plain bytes, so a caller need not know which form a file had.
  ASSERT_TRUE(WriteFileBytes(CString((folder + "packed.exp").c_str()), FormulaFileImage(plain)));
  ASSERT_TRUE(WriteFileBytes(CString((folder + "empty.exp").c_str()), ""));
  std::string data;
  ASSERT_TRUE(ReadImportFile(CString((folder + "plain.fnc").c_str()), data));
  EXPECT_EQ(plain, data);
  ASSERT_TRUE(ReadImportFile(CString((folder + "packed.exp").c_str()), data));
  EXPECT_EQ(plain, data);
  // An empty file exists but has nothing to import, so it fails in the same way as a file that is
  // not there.
  EXPECT_FALSE(ReadImportFile(CString((folder + "empty.exp").c_str()), data));
  EXPECT_FALSE(ReadImportFile(CString((folder + "missing.exp").c_str()), data));
  system(("rm -rf '" + folder + "'").c_str());
}

TEST(ImportFiles, RecordsBecomeFormulasOfTheImportMap) {
  std::vector<ForeignRecord> records;
  ASSERT_EQ(IMPORT_FOREIGN, RecogniseImportData(ForeignFile({Record(kIndicator), Record(kSelection)}), &records));
  CMapVariabile map;
  ImportedPlace place;
  // The converted formula comes back inside its map value, while the tab, group, kind and reuse
  // flag for showing it are delivered through place.
  CExpValue* first = AddImportedFormula(&map, 0, records[0], &place);
  ASSERT_NE(nullptr, first);
  CExpression* formula = first->GetExpression();
  ASSERT_NE(nullptr, formula);
  EXPECT_EQ("MYMA", std::string(formula->GetName()));
  EXPECT_EQ(1, formula->m_cKind);
  EXPECT_EQ("用法", std::string(formula->GetNotes()));
  EXPECT_EQ("参数N1", std::string(formula->GetEidolon()));
  EXPECT_FALSE(formula->IsStyle(STYLE_TEMPORARY));
  EXPECT_EQ("技术指标", std::string(place.tab));
  EXPECT_EQ("均线", std::string(place.group));
  CValue* found = nullptr;
  // The lookup key is a digit followed by the name. The digit is not simply the kind: PICK further
  // down has kind 2 but is stored as "3PICK".
  EXPECT_TRUE(map.Lookup("1MYMA", found));

  // the same name again: a generated name, unless overwriting is asked
  CExpValue* second = AddImportedFormula(&map, 0, records[0], &place);
  ASSERT_NE(first, second);
  EXPECT_EQ("MYMA(1)", std::string(second->GetExpression()->GetName()));
  EXPECT_FALSE(place.reused);
  // With Overwrite the existing map value is returned, so pointers to it stay valid, and
  // place.reused tells the caller that no new entry was made. Temporary then marks that same
  // formula, which was not temporary after the first import.
  CExpValue* third = AddImportedFormula(&map, ImportOption::Overwrite | ImportOption::Temporary, records[0], &place);
  EXPECT_EQ(first, third);
  EXPECT_TRUE(place.reused);
  EXPECT_TRUE(third->GetExpression()->IsStyle(STYLE_TEMPORARY));

  AddImportedFormula(&map, 0, records[1], &place);
  EXPECT_EQ("条件选股", std::string(place.tab));
  EXPECT_EQ(2, place.kind);
  // The record's group is empty, so the place falls back to the group "其它" instead of leaving the
  // formula without one.
  EXPECT_EQ("其它", std::string(place.group));
  EXPECT_TRUE(map.Lookup("3PICK", found));
  ClearMap(&map, FALSE);
}

}  // namespace
