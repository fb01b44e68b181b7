// Page styles of the market program.
#include "quotation/foundation/config/WindowStyle.h"

#include <string.h>

#include <memory>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"

const char* const PageStyleSection = "页面风格";
const char* const DefaultPageName = "市场报价";

namespace {

constexpr const char* StyleFileName = "windowstyle.ini";
constexpr const char* CurrentStyleKey = "当前风格";
constexpr const char* ColorTemplateKey = "配色模板";
constexpr const char* HotkeyTemplateKey = "快键模板";
constexpr const char* DefaultPageKey = "默认页面";
constexpr const char* IndexBarKey = "指数条";
constexpr const char* DefaultStockKey = "默认股票";
constexpr DWORD ValueLength = 4096;

}  // namespace

CQVWindowStyleConfig::CQVWindowStyleConfig(const char* path)
    : path_(path && *path ? CString(path) : GetSettingFilePath(StyleFileName)) {}

CQVWindowStyleConfig::~CQVWindowStyleConfig() = default;

CString CQVWindowStyleConfig::GetFileName() { return path_; }

int CQVWindowStyleConfig::ReadInt(const char* section, const char* key, int defaultValue) {
  return (int)GetPrivateProfileInt(section, key, defaultValue, GetFileName());
}

BOOL CQVWindowStyleConfig::WriteInt(const char* section, const char* key, int value) {
  CString text;
  text.Format("%d", value);
  return WriteString(section, key, text);
}

CString CQVWindowStyleConfig::ReadString(const char* section, const char* key, const char* defaultValue) {
  std::vector<char> buffer(ValueLength, 0);
  DWORD length = GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer.data(), ValueLength,
                                         GetFileName());
  return CString(buffer.data(), (int)length);
}

BOOL CQVWindowStyleConfig::WriteString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, GetFileName());
}

BOOL CQVWindowStyleConfig::ReadBinary(const char* section, const char* key, std::vector<uint8_t>& data) {
  CString letters = ReadString(section, key, "");
  data.assign(letters.GetLength() / 2, 0);
  if (data.empty()) return FALSE;
  DecodeLetterPairs(letters, letters.GetLength(), data.data(), (int)data.size());
  return TRUE;
}

BOOL CQVWindowStyleConfig::WriteBinary(const char* section, const char* key, const void* data, int length) {
  return WriteString(section, key, EncodeLetterPairs(data, length));
}

CString CQVWindowStyleConfig::GetCurrentStyleName() { return ReadString(PageStyleSection, CurrentStyleKey, ""); }

int CQVWindowStyleConfig::LoadPageStyle(const char* name, PageStyle& style) {
  if (!name || !*name) return 0;
  style.name = name;
  style.colorTemplate = ReadString(PageStyleSection, ColorTemplateKey, "");
  style.hotkeyTemplate = ReadString(name, HotkeyTemplateKey, "");
  style.defaultPage = ReadString(name, DefaultPageKey, DefaultPageName);
  style.indexBar = (int16_t)ReadInt(name, IndexBarKey, DefaultIndexBar);
  if (style.defaultPage.IsEmpty()) return 0;
  std::vector<uint8_t> stock;
  if (ReadBinary(name, DefaultStockKey, stock) && stock.size() == sizeof style.defaultStock)
    memcpy(&style.defaultStock, stock.data(), sizeof style.defaultStock);
  return 1;
}

int CQVWindowStyleConfig::LoadCurrentPageStyle(PageStyle& style) { return LoadPageStyle(GetCurrentStyleName(), style); }

CQVWindowStyleConfig* GetWindowStyleConfig() {
  static std::unique_ptr<CQVWindowStyleConfig> instance(new CQVWindowStyleConfig(nullptr));
  return instance.get();
}
