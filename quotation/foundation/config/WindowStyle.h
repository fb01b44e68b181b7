#pragma once
// The page styles of the market program in "Setting\windowstyle.ini": the
// current style's name, the colour and font templates shared by all
// styles, and per style its hot-key template, default page, index bar and
// default instrument. CQVWindowStyleConfig reads every value from the file
// when asked and caches only the file's path. Main thread only.
#include <afx.h>
#include <stdint.h>

#include "quotation/foundation/config/IniConfig.h"
#include "quotation/foundation/stocks/CodeInfo.h"

extern const char* const PageStyleSection;  // "页面风格"
extern const char* const DefaultPageName;   // "市场报价"
constexpr int DefaultIndexBar = 4096;

// One page style as read from the file.
struct PageStyle {
  CString name;
  CString colorTemplate;
  CString hotkeyTemplate;
  CString defaultPage;
  CodeInfo defaultStock{};  // left as it was when the style has none
  int16_t indexBar = 0;
};

// The page styles' file.
class CQVWindowStyleConfig : public CQVIniConfig {
 public:
  // The given file, or "windowstyle.ini" of the Setting folder.
  explicit CQVWindowStyleConfig(const char* path = nullptr);
  ~CQVWindowStyleConfig() override;
  CString GetFileName() override;

  CString GetCurrentStyleName();
  // 1 when the style has a default page; an empty name changes nothing.
  int LoadPageStyle(const char* name, PageStyle& style);
  int LoadCurrentPageStyle(PageStyle& style);

 private:
  CString path_;
};

// The process-wide configuration, made on first use.
CQVWindowStyleConfig* GetWindowStyleConfig();
