// What the grid writes to a file: tab-separated and comma-separated texts of
// its cells and a bitmap of its client area.
#include <string>

#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
constexpr char kSaveFailed[] = "Unable to save grid list";
constexpr char kBitmapFailed[] = "保存失败";
constexpr char kOverwritePrompt[] = "文件\"%s\"已经存在，确定覆盖吗(Y/N)？";
constexpr char kPromptCaption[] = "提示：";
constexpr int kBitmapKind = 2;

// A quote value: an optional sign, digits with at most one point, an
// optional "%". Such texts are kept as they are even with a leading sign.
bool IsPlainNumber(const CString& text) {
  int i = 0;
  const int length = text.GetLength();
  if (i < length && (text[i] == '+' || text[i] == '-' || text[i] == ' ')) ++i;
  bool digits = false, point = false;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == '%' && i == length - 1) {
      break;
    } else {
      return false;
    }
  }
  return digits;
}

bool OpenForWriting(const char* path, HANDLE* file) {
  *file = ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (*file != INVALID_HANDLE_VALUE) return true;
  CString message;
  message.Format("无法打开文件\"%s\"。", path);
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  return false;
}

bool WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  const bool ok =
      ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  return ::CloseHandle(file) && ok;
}

// Writes the exported text to the file; 1 when it is all written, else 0
// (a failed write is said in a box).
int SaveText(const char* path, const std::string& text) {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (!OpenForWriting(path, &file)) return 0;
  if (!WriteAll(file, text)) {
    AfxMessageBox(kSaveFailed);
    return 0;
  }
  return 1;
}
}  // namespace

// A field of the comma-separated text.
CString CsvField(const CString& text) {
  CString field = text;
  if (!field.IsEmpty() &&
      (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@' || field[0] == '\t' ||
       field[0] == '\r') &&
      !IsPlainNumber(field))
    field = "'" + field;
  if (field.FindOneOf(",\"\r\n") >= 0) {
    field.Replace("\"", "\"\"");
    field = "\"" + field + "\"";
  }
  return field;
}

CString CQVGridCtrl::ShownText(int row, int col) {
  // a text the painting leaves out (such as the heading of a column without
  // a title) is left out of the file too
  GridCellItem item;
  item.row = row;
  item.col = col;
  item.text = GetItemText(row, col);
  const RECT none{};
  return SkipCellText(nullptr, row, col, none, &item, GetColumnItem(col)) ? CString() : item.text;
}

int CQVGridCtrl::Save(const char* path, int kind) {
  if (kind == kBitmapKind) {
    if (SaveAsBitmap(path, this)) return 0;
    AfxMessageBox(kBitmapFailed);
    return -1;
  }
  std::string text;
  for (int row = 0; row < m_nRowCount; ++row) {
    for (int col = 1; col < m_nColCount; ++col) {
      text += (LPCSTR)ShownText(row, col);
      text += '\t';
    }
    text += "\r\n";
  }
  return SaveText(path, text);
}

int CQVGridCtrl::SaveCsv(const char* path) {
  if (::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
    CString question;
    question.Format(kOverwritePrompt, path);
    if (::MessageBox(GetSafeHwnd(), question, kPromptCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  }
  std::string text;
  for (int row = 0; row < m_nRowCount; ++row) {
    for (int col = 0; col < m_nColCount; ++col) {
      if (col) text += ',';
      text += (LPCSTR)CsvField(ShownText(row, col));
    }
    text += "\r\n";
  }
  return SaveText(path, text);
}

int CQVGridCtrl::SaveAsBitmap(const char* path, CWnd* window) {
  if (!window || !window->GetSafeHwnd() || !GetSafeHwnd()) return 0;
  CRect client;
  GetClientRect(&client);
  CClientDC dc(window);
  CDC memory;
  CBitmap bitmap;
  if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) return 0;
  CBitmap* old = memory.SelectObject(&bitmap);
  OnDraw(&memory);
  memory.SelectObject(old);
  HGLOBAL dib = BitmapToDib(static_cast<HBITMAP>(bitmap.GetSafeHandle()), 0, nullptr);
  if (!dib) return 0;
  const int written = WriteDibFile(path, dib);
  ::GlobalFree(dib);
  return written;
}
