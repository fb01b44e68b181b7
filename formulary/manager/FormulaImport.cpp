/*
 * Reads formula files for import and turns foreign records into formulas of a map. ReadImportFile
 * delivers the decoded bytes, and RecogniseImportData tells the library's own archive from the
 * foreign layout and, given a list, has ParseForeignFormula fill it record by record.
 * AddImportedFormula then stores one record under a key made of a type digit and the name, passing
 * its contents on through the pointer structure that Express builds. Positions come from the file
 * itself, so reads are checked against its length.
 */
#include "formulary/manager/FormulaImport.h"

#include <cstring>

#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/FormulaTree.h"

namespace {

// The foreign file: the word at 4, the record count at 8, the offsets
// from 20.
constexpr size_t kVersionAt = 4;
constexpr size_t kCountAt = 8;
constexpr size_t kOffsetsAt = 20;
// The record: its type at 4, its name from 8, the parameter count at 26,
// the parameter blocks from 30.
constexpr size_t kTypeAt = 4;
constexpr size_t kNameAt = 8;
constexpr size_t kNameSize = 18;
constexpr size_t kParamCountAt = 26;
constexpr size_t kParamsAt = 30;
constexpr size_t kBlockSize = 32;
constexpr int kMostParams = 4;
constexpr int32_t kTradeSystemType = 1;
// The trailer: 9, five bytes, the wizard text's counted text at 9.
constexpr int32_t kTrailerMark = 9;
constexpr size_t kTrailerCheck = 14;
constexpr size_t kWizardAt = 9;
constexpr size_t kGroupCheck = 12;
constexpr int32_t kEmptyGroup[3] = {0, 8, 784};
constexpr float kSmallestValue = 0.0000001f;

// Gives 0 when the four bytes are not all in the file, which looks the same as a stored 0; where
// that matters, the caller checks the range first. memcpy is used because offsets need not be
// aligned.
int32_t Int(const std::string& file, size_t at) {
  int32_t value = 0;
  if (at + sizeof value <= file.size()) memcpy(&value, file.data() + at, sizeof value);
  return value;
}

// A value block: a count and seven numbers, each 0 or not below 1e-7, the
// count being that of the numbers that are not 0.
bool IsValueBlock(const std::string& file, size_t at) {
  if (at + kBlockSize > file.size()) return false;
  int32_t count = Int(file, at);
  int nonZero = 0;
  for (int i = 0; i < 7; i++) {
    float number;
    memcpy(&number, file.data() + at + 4 + 4 * i, sizeof number);
    if (number == 0) continue;
    // Written as a negated comparison so that NaN is refused along with negative and tiny numbers.
    if (!(number >= kSmallestValue)) return false;
    nonZero++;
  }
  return count == nonZero;
}

// The running count of a record's bytes, checked against the record's
// bound, the file's length and the bytes left after the record's start.
struct ByteCount {
  size_t start, bound, fileLength;
  size_t d = 0;
  bool Holds(size_t count) const { return count < bound && count < fileLength && start + count <= fileLength; }
  // The sum stays raised even on failure. With start 100, bound 200 and a file of 250 bytes, a
  // count of 150 holds and 151 does not.
  bool Add(size_t more) {
    d += more;
    return Holds(d);
  }
};

// A counted text at `at`; false when its length is not below the file's
// length or its bytes run past the file.
bool ReadCounted(const std::string& file, size_t at, std::string& text, size_t* length) {
  if (at + 4 > file.size()) return false;
  const int32_t n = Int(file, at);
  if (n < 0 || static_cast<size_t>(n) >= file.size() || at + 4 + static_cast<size_t>(n) > file.size()) return false;
  text.assign(file.data() + at + 4, static_cast<size_t>(n));
  *length = static_cast<size_t>(n);
  return true;
}

}  // namespace

// Builds a structure of pointers into this record's own strings and buffers, so the result is
// valid only while the record lives, stays where it is and keeps its strings unchanged. Each call
// rebuilds it from the current fields and overwrites the previous result.
const ForeignExpress* ForeignRecord::Express() {
  memcpy(typeRecord_ + kTypeAt, &type, sizeof type);
  if (!paramArray_) paramArray_ = std::make_unique<CArray<ForeignParam, const ForeignParam&>>();
  paramArray_->RemoveAll();
  for (const ForeignParam& param : params) paramArray_->Add(param);
  holders_[0].m_pszText = description.c_str();
  holders_[1].m_pszText = text.c_str();
  holders_[2].m_pszText = notes.c_str();
  ForeignTextHolder wizard{eidolon.c_str()};
  memcpy(eidolonRecord_ + kWizardAt, &wizard, sizeof wizard);
  express_.m_pType = typeRecord_;
  express_.m_pParams = paramArray_.get();
  express_.m_pDescription = &holders_[0];
  express_.m_pText = &holders_[1];
  express_.m_pNotes = &holders_[2];
  express_.m_pEidolonRecord = hasEidolon ? eidolonRecord_ : nullptr;
  return &express_;
}

bool ReadImportFile(const CString& path, std::string& data) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes) || bytes.empty()) return false;
  return ReadFormulaFileImage(bytes, data) && !data.empty();
}

int ParseForeignFormula(const std::string& file, size_t start, size_t length, std::vector<ForeignRecord>& list) {
  if (start + kTypeAt + 4 > file.size()) return -1;
  ForeignRecord record;
  record.type = Int(file, start + kTypeAt);
  if (record.type == kTradeSystemType) return 0;
  ByteCount d{start, length, file.size()};
  if (!d.Add(kParamsAt)) return -1;
  const char* name = file.data() + start + kNameAt;
  // A name that fills all 18 bytes has no terminator, so strnlen sets its length. The count of 30
  // just checked covers these bytes.
  record.name = CString(name, static_cast<int>(strnlen(name, kNameSize)));
  const int32_t paramCount = Int(file, start + kParamCountAt);
  size_t p = start + kParamsAt;
  for (int i = 0; i < paramCount && i < kMostParams; i++) {
    if (!d.Add(kBlockSize)) return -1;
    ForeignParam param;
    memcpy(&param, file.data() + p, sizeof param);
    record.params.push_back(param);
    p += kBlockSize;
  }
  // The run of value blocks: a ends on the last block of the first run.
  if (!d.Add(kBlockSize + 1)) return -1;
  // b stays one byte after a. The pair slides until a block is found at a, then on while the next
  // offset holds one too: blocks at p+3, p+4 and p+5 but not at p+6 leave a at p+5. Runs arise
  // because an all-zero block with count 0 is valid and overlaps its neighbours. The count reaches
  // to the end of the block at b, hence the extra 1 before the loop.
  size_t a = p, b = p + 1;
  for (;;) {
    if (!IsValueBlock(file, a)) a = b;
    else if (IsValueBlock(file, b)) a = b;
    else break;
    b++;
    if (!d.Add(1)) return -1;
  }
  // The description, the source and the notes, then the trailer; the texts
  // may start four bytes early.
  const size_t textsCount = d.d;
  for (int attempt = 0;; attempt++) {
    // The second try starts from the same count and overwrites the texts of the first. Only a
    // wrong trailer mark leads to it; a text that cannot be read rejects the record at once.
    d.d = textsCount;
    size_t s = a + (attempt == 0 ? kBlockSize : kBlockSize - 4);
    std::string* texts[] = {&record.description, &record.text, &record.notes};
    for (std::string* text : texts) {
      size_t n = 0;
      if (!ReadCounted(file, s, *text, &n) || !d.Add(n)) return -1;
      s += 4 + n;
    }
    const size_t trailer = s;
    if (!d.Add(kTrailerCheck)) break;  // no wizard text; the record stands
    if (Int(file, trailer) != kTrailerMark) {
      if (attempt == 0) continue;
      return -1;
    }
    size_t w = 0;
    if (!ReadCounted(file, trailer + kWizardAt, record.eidolon, &w) || !d.Holds(d.d + w)) return -1;
    record.hasEidolon = true;
    const size_t group = trailer + kWizardAt + 4 + w;
    if (!d.Add(kGroupCheck)) return -1;
    // These three numbers stand where the group's counted text would be and mean that there is
    // none. A group that cannot be read is left empty too, and the record is still kept.
    const bool empty = Int(file, group) == kEmptyGroup[0] && Int(file, group + 4) == kEmptyGroup[1] &&
                       Int(file, group + 8) == kEmptyGroup[2];
    std::string groupText;
    size_t g = 0;
    if (!empty && ReadCounted(file, group, groupText, &g))
      record.group = CString(groupText.c_str(), static_cast<int>(strnlen(groupText.c_str(), g)));
    break;
  }
  list.push_back(std::move(record));
  return 1;
}

int RecogniseImportData(const std::string& data, std::vector<ForeignRecord>* records) {
  const size_t length = data.size();
  if (length >= kVersionAt + 4 && Int(data, kVersionAt) == kFormulaArchiveVersion) return IMPORT_OWN_ARCHIVE;
  const int32_t n = Int(data, kCountAt);
  if (length < kOffsetsAt + 4 || n < 1 || static_cast<size_t>(n) >= length) return IMPORT_UNRECOGNISED;
  const size_t offsetsEnd = kOffsetsAt + 4 * static_cast<size_t>(n);
  if (offsetsEnd > length) return IMPORT_UNRECOGNISED;
  const int32_t first = Int(data, kOffsetsAt);
  if (first < 1 || static_cast<size_t>(first) >= length) return IMPORT_UNRECOGNISED;
  if (!records) return IMPORT_FOREIGN;
  // From the second record on, a record starts 4 bytes after the previous entry's offset: entries
  // 500 and 900 give a start of 504 and a bound of 900 - 500 + 16 = 416. The first starts right
  // after the offset table, at 32 for three entries. A record that fails to parse is skipped, so
  // the list may hold fewer than n.
  for (int32_t k = 0; k < n; k++) {
    const int32_t off = Int(data, kOffsetsAt + 4 * static_cast<size_t>(k));
    if (k == 0) {
      ParseForeignFormula(data, offsetsEnd, static_cast<size_t>(first), *records);
      continue;
    }
    const int32_t previous = Int(data, kOffsetsAt + 4 * static_cast<size_t>(k - 1));
    const int64_t bound = static_cast<int64_t>(off) - previous + 16;
    if (previous < 0 || bound <= 0) continue;
    ParseForeignFormula(data, static_cast<size_t>(previous) + 4, static_cast<size_t>(bound), *records);
  }
  return IMPORT_FOREIGN;
}

CExpValue* AddImportedFormula(CMapVariabile* map, WORD options, ForeignRecord& record, ImportedPlace* place) {
  if (!map) return nullptr;
  // The digit keeps equal names of different types apart: type 3 named "MA" gets the key "1MA",
  // type 0 gets "3MA".
  const char digit = record.type == 1 ? '2' : record.type == 3 || record.type == 4 ? '1' : record.type == 5 ? '4' : '3';
  CString name = record.name;
  CString key = CString(digit) + name;
  CValue* found = nullptr;
  CExpValue* value = nullptr;
  bool reused = false;
  if (map->Lookup(key, found) && AsFormulaValue(found) && (options & ImportOption::Overwrite)) {
    value = AsFormulaValue(found);
    // The manager is told while the old expression is still attached; the next step detaches it.
    // The value object itself stays in the map under its key.
    if (map == Library().formulas && Library().manager)
      Library().manager->FormulaObjectGoing(value->GetExpression(), nullptr);
    value->SetExpression(nullptr);
    reused = true;
  } else if (found) {
    // Taken without Overwrite, or when the entry found is no formula value. The key is rebuilt so
    // that it matches the new name.
    name = MakeUniqueName(key, name, map);
    key = CString(digit) + name;
  }
  if (!value) {
    value = new CExpValue;
    map->AddValue(key, value);
  }
  auto* formula = new CExpression;
  formula->SetName(name);
  value->SetExpression(formula);
  value->ImportFrom(record.Express());
  if (options & ImportOption::Temporary) formula->AddStyle(STYLE_TEMPORARY);
  if (place) {
    place->reused = reused;
    place->group = record.group.IsEmpty() ? CString("其它") : record.group;
    if (record.type == 0) {
      place->tab = "条件选股";
      place->kind = 2;
    } else if (record.type == 3 || record.type == 4) {
      place->tab = "技术指标";
      place->kind = 1;
    } else if (record.type == 5) {
      place->tab = "五彩Ｋ线";
      place->kind = 8;
    } else {
      place->tab = "其它";
      place->kind = 1;
    }
  }
  return value;
}
