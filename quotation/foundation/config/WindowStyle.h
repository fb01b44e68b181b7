#pragma once
// The page styles of the market program in "Setting\windowstyle.ini": the
// current style's name, the colour and font templates shared by all
// styles, and per style its hot-key template, default page, index bar and
// default instrument. CQVWindowStyleConfig reads every value from the file
// when asked and caches only the file's path. Main thread only.
#include <afx.h>
#include <stdint.h>

#include <vector>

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

// The ini operations of the market program's configuration objects over
// one file; binary values are stored as letter pairs.
class CQVWindowStyleConfig {
 public:
  // The given file, or "windowstyle.ini" of the Setting folder.
  explicit CQVWindowStyleConfig(const char* path = nullptr);
  virtual ~CQVWindowStyleConfig();
  virtual int ReadInt(const char* section, const char* key, int defaultValue);
  virtual BOOL WriteInt(const char* section, const char* key, int value);
  virtual CString ReadString(const char* section, const char* key, const char* defaultValue = nullptr);
  virtual BOOL WriteString(const char* section, const char* key, const char* value);
  // The value decoded into `data`; false when it is empty.
  virtual BOOL ReadBinary(const char* section, const char* key, std::vector<uint8_t>& data);
  virtual BOOL WriteBinary(const char* section, const char* key, const void* data, int length);
  virtual CString GetFileName();

  CString GetCurrentStyleName();
  // 1 when the style has a default page; an empty name changes nothing.
  int LoadPageStyle(const char* name, PageStyle& style);
  int LoadCurrentPageStyle(PageStyle& style);

 private:
  CString path_;
};

// The process-wide configuration, made on first use.
CQVWindowStyleConfig* GetWindowStyleConfig();
