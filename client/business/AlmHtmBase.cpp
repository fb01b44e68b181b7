/*
 * Chooses where a table comes from and hands the message to the subclass for parsing. Load tries
 * the list, then the subclass's query, then the cache file, while TakeTableAnswer is the point
 * where a query's answer is both cached and parsed. The form flag saved beside the text tells
 * LoadFromCache which message type to try first. The free functions read profile values and format
 * text without a length limit, and the logging here is built on them.
 */
#include "client/business/AlmHtmBase.h"

#include <cstdarg>
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MyLog.h"

namespace {
// The form flag is read into a buffer of this size, terminator included.
constexpr int kFormFlagBufferSize = 2;
}  // namespace

std::string ReadWholeProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                   const std::string& file, int initialSize) {
  // At least two bytes, so that doubling always grows the buffer. With an initial size of 0 and a
  // value of 5 characters the sizes run 2, 4, 8, and 8 is accepted because 5 + 2 < 8.
  std::vector<char> buffer(initialSize > 1 ? static_cast<size_t>(initialSize) : 2, '\0');
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), file.c_str());
    // A value that comes within two bytes of the end may have been cut (a
    // cut never splits a double-byte character).
    if (length + 2 < buffer.size()) return std::string(buffer.data(), length);
    buffer.assign(buffer.size() * 2, '\0');
  }
}

std::string FormatTextV(const char* format, va_list args) {
  va_list again;
  // The measuring pass uses up its argument list, so it works on a copy and leaves `args` for the
  // writing pass.
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (length <= 0) return std::string();
  // One byte more for the terminator vsnprintf writes; the resize cuts it off again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  vsnprintf(&text[0], text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  return text;
}

void BusinessLog(const char* source, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatTextV(format, args);
  va_end(args);
  // The finished text goes through "%s", so a percent sign in it is not taken as a format.
  if (!text.empty()) CMyLog::Instance().Log(source, line, 1, 0, "%s", text.c_str());
}

CAlmHtmBase::CAlmHtmBase(const std::string& dataKey, const std::string& formKey, int readBufferSize)
    : m_dataKey(dataKey), m_formKey(formKey), m_readBufferSize(readBufferSize) {}

bool CAlmHtmBase::Load(const ArrayListMsg* list) {
  bool filled = false;
  if (list && list->size() > 0) {
    LoadFromList(*list);
    SaveCache(list->ToString(), false);
    filled = true;
  } else {
    // The cache file is read only when the query gave nothing, and its text is not written back.
    filled = QueryServer() || LoadFromCache();
  }
  if (filled) m_loaded = true;
  else
    BusinessLog("CAlmHtmBase::Load", __LINE__, "缓存表[%s]加载失败：无列表、查询失败且无可用的缓存数据",
                m_dataKey.c_str());
  return filled;
}

bool CAlmHtmBase::SaveCache(const std::string& text, bool isTableForm) {
  const std::string file = CConfigMgr::Instance().GetServerDataIniPath();
  bool written = true;
  if (!m_formKey.empty())
    written = WritePrivateProfileStringA(kServerDataWriteSection, m_formKey.c_str(), isTableForm ? "1" : "",
                                         file.c_str()) != FALSE;
  // The write stands to the left of `written`, so it runs even after the flag's write failed, and
  // either failure is reported.
  if (!m_dataKey.empty())
    written =
        WritePrivateProfileStringA(kServerDataWriteSection, m_dataKey.c_str(), text.c_str(), file.c_str()) != FALSE &&
        written;
  if (!written)
    BusinessLog("CAlmHtmBase::SaveCache", __LINE__, "缓存表[%s]写入文件失败：%s", m_dataKey.c_str(), file.c_str());
  return written;
}

bool CAlmHtmBase::IsCachedTableForm() const {
  char flag[kFormFlagBufferSize] = {0};
  GetPrivateProfileStringA(kServerDataReadSection, m_formKey.c_str(), "", flag, sizeof flag,
                           CConfigMgr::Instance().GetServerDataIniPath().c_str());
  return !m_formKey.empty() && std::string(flag) == "1";
}

std::string CAlmHtmBase::ReadCache() const {
  if (m_dataKey.empty()) return std::string();
  return ReadWholeProfileString(kServerDataReadSection, m_dataKey, "", CConfigMgr::Instance().GetServerDataIniPath(),
                                m_readBufferSize);
}

bool CAlmHtmBase::LoadFromCache() {
  const std::string text = ReadCache();
  if (text.empty()) return false;
  // A text flagged as a table that does not parse, or has no rows, is still tried as a list below.
  if (IsCachedTableForm()) {
    HashtableMsg table;
    if (table.Parse(text) == 0 && table.size() > 0) {
      LoadFromTable(table);
      return true;
    }
  }
  ArrayListMsg list;
  if (list.Parse(text, 0) == 0 && list.size() > 0) {
    LoadFromList(list);
    return true;
  }
  return false;
}

bool CAlmHtmBase::TakeTableAnswer(int result, HashtableMsg& table) {
  // An answer without rows counts as a failure: the cached text is not overwritten, and Load can
  // still fall back to it.
  if (result != 0 || table.size() == 0) return false;
  SaveCache(table.ToString(), true);
  LoadFromTable(table);
  return true;
}
