// Page styles of the market program.
#include "quotation/foundation/config/WindowStyle.h"

#include <string.h>

#include <memory>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"

// Reads page styles from an ini file through the inherited readers, fetching the values again on
// each call. The current style's name comes from the shared section, and that name is then itself
// the section holding the style's own values.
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

}  // namespace

CQVWindowStyleConfig::CQVWindowStyleConfig(const char* path)
    : path_(path && *path ? CString(path) : GetSettingFilePath(StyleFileName)) {}

CQVWindowStyleConfig::~CQVWindowStyleConfig() = default;

CString CQVWindowStyleConfig::GetFileName() { return path_; }

CString CQVWindowStyleConfig::GetCurrentStyleName() { return ReadString(PageStyleSection, CurrentStyleKey, ""); }

int CQVWindowStyleConfig::LoadPageStyle(const char* name, PageStyle& style) {
  if (!name || !*name) return 0;
  style.name = name;
  // The colour template is read from the shared section, not from the style's own, so it is the
  // same whichever style is loaded.
  style.colorTemplate = ReadString(PageStyleSection, ColorTemplateKey, "");
  style.hotkeyTemplate = ReadString(name, HotkeyTemplateKey, "");
  style.defaultPage = ReadString(name, DefaultPageKey, DefaultPageName);
  style.indexBar = (int16_t)ReadInt(name, IndexBarKey, DefaultIndexBar);
  // By now the name, templates and index bar are already overwritten; a result of 0 leaves only
  // the default stock untouched.
  if (style.defaultPage.IsEmpty()) return 0;
  std::vector<uint8_t> stock;
  // The value is copied as raw bytes, so one of another length is ignored rather than half filling
  // the structure.
  if (ReadBinary(name, DefaultStockKey, stock) && stock.size() == sizeof style.defaultStock)
    memcpy(&style.defaultStock, stock.data(), sizeof style.defaultStock);
  return 1;
}

// With no current style the name is empty, and the result is 0 with the style unchanged.
int CQVWindowStyleConfig::LoadCurrentPageStyle(PageStyle& style) { return LoadPageStyle(GetCurrentStyleName(), style); }

CQVWindowStyleConfig* GetWindowStyleConfig() {
  static std::unique_ptr<CQVWindowStyleConfig> instance(new CQVWindowStyleConfig(nullptr));
  return instance.get();
}
