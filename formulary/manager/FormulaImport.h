#pragma once
// Reading the files the manager's 引入 and 临时引入 take: a file is read
// whole (a compressed formula blob is unpacked), recognised as the
// library's own formula archive or as a formula file of another analysis
// program (the foreign layout: a record count at 8, the records' offsets
// from 20), whose records are parsed into `ForeignRecord`s and turned into
// formulas of an import map. Every read of the parser stays inside the
// record's bound and the file, so a damaged file loses only its damaged
// records.
#include <afx.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"

// Bits of the import options word.
namespace ImportOption {
constexpr WORD Overwrite = 0x1;
constexpr WORD Rename = 0x2;
constexpr WORD GoBack = 0x4;
constexpr WORD Temporary = 0x8000;
}  // namespace ImportOption

// What an import file is.
enum ImportFileKind {
  IMPORT_UNRECOGNISED = 0,
  IMPORT_FOREIGN = 1,
  IMPORT_OWN_ARCHIVE = 2,
};

// The version word of the library's own formula archive (at offset 4).
constexpr int32_t kFormulaArchiveVersion = 100001001;

// One parsed record of a foreign formula file, owning copies of its texts.
struct ForeignRecord {
  int32_t type = 0;  // 0 condition selection, 1 trade system, 3 and 4 indicator, 5 colour K-line
  CString name;
  std::vector<ForeignParam> params;  // at most four
  std::string description, text, notes, eidolon;
  bool hasEidolon = false;
  CString group;  // empty without a group record

  // The engine's view of the record, valid while this record lives.
  const ForeignExpress* Express();

 private:
  BYTE typeRecord_[8] = {};
  std::unique_ptr<CArray<ForeignParam, const ForeignParam&>> paramArray_;
  ForeignTextHolder holders_[3] = {};
  BYTE eidolonRecord_[9 + sizeof(ForeignTextHolder)] = {};
  ForeignExpress express_ = {};
};

// The file's bytes, a blob unpacked; false for a file that cannot be read,
// is empty, or whose blob does not unpack.
bool ReadImportFile(const CString& path, std::string& data);

// What the data is; for a foreign file its records are appended (a record
// that fails to parse is left out, those before it are kept; trade systems
// are skipped).
int RecogniseImportData(const std::string& data, std::vector<ForeignRecord>* records);

// Parses one record of `length` bytes at most at `start`: 1 parsed, 0
// skipped (a trade system), -1 failed (nothing appended).
int ParseForeignFormula(const std::string& file, size_t start, size_t length, std::vector<ForeignRecord>& list);

// Where a converted formula goes in the import tree.
struct ImportedPlace {
  CString tab;    // "条件选股", "技术指标", "五彩Ｋ线" or "其它"
  BYTE kind = 1;  // of the tab
  CString group;  // the record's group, else "其它"
  bool reused = false;
};

// Makes the formula of a record in `map` under its key (the type's digit
// and the name): an existing formula of that key is overwritten with the
// option Overwrite, else the new one takes a generated name; Temporary
// marks it temporary. The value made or reused; `place` says where it goes.
CExpValue* AddImportedFormula(CMapVariabile* map, WORD options, ForeignRecord& record, ImportedPlace* place);
