#include "quotation/chart/tests/formula_files.h"

#include <string.h>
#include <zlib.h>

#include "formulary/engine/Expression.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/ValueNodes.h"

std::string TechnicalTreeImage(const std::vector<std::pair<std::string, std::string>>& formulas, bool packed) {
  return KindTreeImage(formulas, packed, KIND_TECHNICAL, "技术指标");
}

std::string KindTreeImage(const std::vector<std::pair<std::string, std::string>>& formulas, bool packed,
                          unsigned char kind, const char* root) {
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    FormulaArchiveHeader header;
    header.m_nCount = static_cast<int>(formulas.size()) + 1;
    header.m_strMarker = root;
    header.Serialize(archive);
    // the root: no value, its kind, its label, type 1 (a root), two images
    archive << static_cast<BYTE>(EXPVALUE_NONE) << static_cast<BYTE>(kind) << CString(root) << static_cast<BYTE>(1) << 0
            << 0;
    for (const auto& entry : formulas) {
      auto* formula = new CExpression;
      formula->SetName(entry.first.c_str());
      formula->m_cKind = kind;
      formula->SetText(entry.second.c_str());
      ClearErrors();
      CExpValue value(formula);
      value.Serialize(archive);
      // a formula node (type 4) below the root
      archive << static_cast<BYTE>(kind) << CString(entry.first.c_str()) << static_cast<BYTE>(4) << 0 << 0;
    }
    archive.Close();
  }
  const ULONGLONG length = file.GetLength();
  BYTE* data = file.Detach();
  std::string plain(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  free(data);
  if (!packed) return plain;
  std::string image(272, '\0');
  memcpy(&image[0], "!@#$%^&*()QWAZXSDDCFVGH-1971", 28);
  std::vector<Bytef> body(compressBound(static_cast<uLong>(plain.size())));
  uLongf bodyLength = static_cast<uLongf>(body.size());
  compress(body.data(), &bodyLength, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()));
  const int32_t lengths[2] = {static_cast<int32_t>(bodyLength), static_cast<int32_t>(plain.size())};
  memcpy(&image[260], lengths, sizeof lengths);
  image.append(reinterpret_cast<const char*>(body.data()), bodyLength);
  return image;
}
