/*
 * Supplies list panels with their column files, writes cells by column key, looks up texts and
 * turns an order's result into a stored prompt. FittedColumnFile builds on HoldingColumnFile: the
 * file is first made with default widths, and these are then replaced as long as they are still
 * the defaults. The font and notification helpers work on state the caller keeps and passes by
 * reference, so they can be called repeatedly.
 */
#include "client/panels/HoldingParts.h"

#include "client/business/PriceText.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/ScrollList.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TextConst.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/PanelsResource.h"

namespace {
constexpr int kOrderTipKind = 4;
}  // namespace

std::string HoldingColumnFile(const std::string& listName,
                              const std::vector<std::pair<const char*, const char*>>& columns) {
  const std::string file = CConfigMgr::Instance().GetListIniPath(listName);
  // Only a file whose column names read back empty is written, so a stored layout is left
  // untouched.
  if (!CListCtlEx::ReadConfigTexts(file.c_str(), COLKEY_AllColumnNames.c_str()).empty()) return file;
  const std::string::size_type slash = file.find_last_of("\\/");
  // CreateDirectoryA makes just the last folder of the path, so its parent must exist; the failure
  // for a folder already there does no harm.
  if (slash != std::string::npos) ::CreateDirectoryA(file.substr(0, slash).c_str(), nullptr);
  std::vector<CString> keys, captions;
  for (const auto& column : columns) {
    keys.emplace_back(column.first);
    captions.emplace_back(column.second);
  }
  CListCtlEx::WriteDefaultColumns(file.c_str(), keys, captions);
  return file;
}

std::string FittedColumnFile(const std::string& listName,
                             const std::vector<std::pair<const char*, const char*>>& columns,
                             const std::vector<int>& widths) {
  const std::string file = HoldingColumnFile(listName, columns);
  const std::vector<CString> ids = CListCtlEx::ReadConfigTexts(file.c_str(), COLKEY_AllColumnIDs.c_str());
  const std::vector<int> stored = CListCtlEx::ReadConfigNumbers(file.c_str(), COLKEY_AllColumnWidths.c_str());
  // The counts must agree before the loop below indexes ids and stored by column position.
  if (widths.size() != columns.size() || ids.size() != columns.size() || stored.size() != columns.size()) return file;
  for (size_t i = 0; i < columns.size(); ++i)
    if (ids[i] != columns[i].first || stored[i] != CListCtlEx::DefaultWidth(columns[i].second)) return file;
  CString joined;
  // The separator follows each width, the last one too: 80 and 120 give 80, separator, 120,
  // separator.
  for (int width : widths) {
    CString item;
    item.Format("%d", width);
    joined += item + SEP_LEVEL0.c_str();
  }
  ::WritePrivateProfileStringA(COLUMN_FILE_SECTION.c_str(), COLKEY_AllColumnWidths.c_str(), joined, file.c_str());
  return file;
}

void SetCellByKey(CListControl& list, int row, const char* key, const std::string& text) {
  const int column = list.FindColumnById(key);
  // A negative index means the list has no such column, as with a column file that leaves the key
  // out.
  if (column >= 0) list.SetItemText(row, column, text.c_str());
}

std::string TipsText(const char* key, const char* text) { return CLanguageMgr::Instance().GetTipsText(key, text); }

std::string CustomText(const char* key, const char* text) {
  CConfigMgr& config = CConfigMgr::Instance();
  return config.ReadIniString("Custom", key, config.GetLanguageFilePath(), text);
}

bool TipModeShowsSuccess(int mode) { return mode == 0 || mode == 1; }
bool TipModeShowsFailure(int mode) { return mode == 0 || mode == 2; }

void ShowOrderResultTip(const OrderParam& order, int result, const std::string& answer, int tipMode) {
  // A result of 0 is the success case. In mode 2 it is dropped altogether, while a result of 5 in
  // mode 1 goes on and is stored with popup 0.
  const bool shown = result == 0 ? TipModeShowsSuccess(tipMode) : TipModeShowsFailure(tipMode);
  // A failure the options do not show is still kept, unread, among the
  // prompts: the customer can find why nothing was placed.
  if (!shown && result == 0) return;
  PromptMsg tip;
  tip.kind = kOrderTipKind;
  tip.popup = shown ? 1 : 0;
  tip.body = FormatOrderLine(order) + "\r\n" + TipsText("Tips", "提示信息") + CLanguageMgr::Instance().GetColon() +
             answer + "\r\n";
  CAppContext::Instance().AddPrompt(tip);
}

CFont* PriceTableFont(CFont& holder) {
  HFONT handle = SchemeFont("PriceTable");
  if (!handle) return nullptr;
  // Detach lets go of the old handle without deleting it, which Attach needs; an unchanged handle
  // leaves the holder as it is.
  if (holder.GetSafeHandle() != handle) {
    holder.Detach();
    holder.Attach(handle);
  }
  return &holder;
}

void UnregisterGroups(HWND& registered, const std::vector<int>& groups) {
  if (!registered) return;
  // The groups are given up under the handle kept by the caller, so this works even when the
  // window's own m_hWnd is already null.
  for (int group : groups) CMsgNotifyMgr::Instance().Unregister(group, registered);
  registered = nullptr;
}
