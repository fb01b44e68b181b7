// The formula files the program keeps: the formula manager's kind trees in
// the Setting folder ("技术指标.exp" and the others), each a compressed
// formula blob around the archive or the plain archive. At start their
// formulas go into the chart settings' formula table, made by the program's
// own engine, so the charts find the user's formulas with or without the
// formula library; the library, binding the table later, finds them there
// and keeps these values. Only the formulas are read; the trees are the
// library's.
#include "quotation/chart/FormulaFiles.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/paths.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

// The trees of the four kinds the manager keeps, in the order it loads them.
const char* const KindTreeFiles[] = {"技术指标.exp", "交易系统.exp", "条件选股.exp", "五彩Ｋ线.exp"};

// The blob: a 272-byte header whose first 28 bytes are the tag, the packed
// and the plain length at 260 and 264, then the zlib stream.
constexpr char BlobTag[] = "!@#$%^&*()QWAZXSDDCFVGH-1971";
constexpr size_t BlobTagLength = 28, BlobHeaderSize = 272, PackedAt = 260, PlainAt = 264;
// Formula files are small; a header claiming more is not believed.
constexpr int32_t MaxPlainLength = 64 << 20;

bool ReadWholeFile(const CString& path, std::string& bytes) {
  FILE* file = fopen(platform::NativePath(path).c_str(), "rb");
  if (!file) return false;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  const bool ok = !ferror(file);
  fclose(file);
  return ok;
}

// The archive of a file image: a blob unpacked, anything else as it stands.
bool PlainArchive(const std::string& image, std::string& plain) {
  if (image.size() < BlobHeaderSize || memcmp(image.data(), BlobTag, BlobTagLength) != 0) {
    plain = image;
    return true;
  }
  int32_t packed = 0, length = 0;
  memcpy(&packed, image.data() + PackedAt, sizeof packed);
  memcpy(&length, image.data() + PlainAt, sizeof length);
  if (packed <= 0 || length <= 0 || length > MaxPlainLength) return false;
  if (static_cast<size_t>(packed) > image.size() - BlobHeaderSize) return false;
  std::vector<Bytef> out(static_cast<size_t>(length));
  uLongf outLength = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &outLength, reinterpret_cast<const Bytef*>(image.data() + BlobHeaderSize),
                 static_cast<uLong>(packed)) != Z_OK ||
      outLength != static_cast<uLongf>(length))
    return false;
  plain.assign(reinterpret_cast<const char*>(out.data()), outLength);
  return true;
}

// A value read goes into the table under its key; a formula the table holds
// already keeps its value, which takes the content read.
bool Enter(CExpValue* read, CMapVariabile* table) {
  const CString key = read->GetMapKey();
  if (key.IsEmpty()) {
    delete read;
    return false;
  }
  CValue* existing = nullptr;
  if (table->Lookup(key, existing)) {
    CExpValue* held = AsFormulaValue(existing);
    if (held && !read->IsConditionMode() && read->GetExpression()) held->CopyFrom(read->GetExpression());
    delete read;
    return false;
  }
  table->AddValue(key, read);
  return true;
}

}  // namespace

int ReadFormulaFileImage(const std::string& image, CMapVariabile* table) {
  if (!table) return 0;
  std::string plain;
  if (!PlainArchive(image, plain) || plain.empty()) return 0;
  CMemFile file(reinterpret_cast<BYTE*>(&plain[0]), static_cast<UINT>(plain.size()));
  int entered = 0;
  try {
    CArchive archive(&file, CArchive::load);
    FormulaArchiveHeader header;
    header.Serialize(archive);
    if (!header.IsCurrentVersion() || header.m_nCount < 0) return 0;
    // A node: its value (none, a formula or a condition), then the tree's
    // own fields (kind, text, type, two images).
    for (int i = 0; i < header.m_nCount; ++i) {
      CExpValue* value = CExpValue::LoadFromArchive(archive);
      BYTE kind = 0, type = 0;
      CString text;
      int image = 0, selected = 0;
      try {
        archive >> kind >> text >> type >> image >> selected;
      } catch (...) {
        delete value;
        throw;
      }
      if (value && Enter(value, table)) ++entered;
    }
  } catch (CException* e) {
    e->Delete();  // a file that ends early keeps the formulas read before
  } catch (...) {
  }
  return entered;
}

int LoadFormulaFiles(CMapVariabile* table, const char* folder) {
  if (!table) return 0;
  const CString base = folder ? CString(folder) : GetSystemPath(FolderKind::Setting);
  int entered = 0;
  for (const char* name : KindTreeFiles) {
    std::string image;
    if (ReadWholeFile(base + name, image)) entered += ReadFormulaFileImage(image, table);
  }
  return entered;
}
