/*
 * Holds one replaceable callback for each of four page dialogs or actions and forwards calls to
 * it. A setter overwrites its slot, and the matching call passes its arguments on unchanged. While
 * a slot is empty the call falls back to 0, 3, null or doing nothing, so callers need no check of
 * their own.
 */
#include "quotation/views/PaneDialogs.h"

#include <utility>

namespace panedialogs {
namespace {
// The slot is a local static, built on the first call, so a setter can run before this file's
// globals would have been initialised.
std::function<int(int, StockUserInfo*)>& ExRights() {
  static std::function<int(int, StockUserInfo*)> dialog;
  return dialog;
}
std::function<int(CViewCutPage*, StockUserInfo*, int)>& ExRightsSwitch() {
  static std::function<int(CViewCutPage*, StockUserInfo*, int)> apply;
  return apply;
}
std::function<CWnd*(CWnd**, CViewCutPage*, CWnd*)>& Maintenance() {
  static std::function<CWnd*(CWnd**, CViewCutPage*, CWnd*)> maker;
  return maker;
}
std::function<void(const void*, CViewCutPage*)>& StudyList() {
  static std::function<void(const void*, CViewCutPage*)> dialog;
  return dialog;
}
}  // namespace

void SetExRightsDialog(std::function<int(int mode, StockUserInfo* stock)> dialog) { ExRights() = std::move(dialog); }
int OpenExRightsDialog(int mode, StockUserInfo* stock) { return ExRights() ? ExRights()(mode, stock) : 0; }

void SetExRightsSwitch(std::function<int(CViewCutPage* page, StockUserInfo* stock, int flag)> apply) {
  ExRightsSwitch() = std::move(apply);
}
int ApplyExRightsToPage(CViewCutPage* page, StockUserInfo* stock, int flag) {
  // Only the page is checked here; a null stock still reaches the switch, which has to answer for
  // it.
  return page && ExRightsSwitch() ? ExRightsSwitch()(page, stock, flag) : 3;
}

void SetDataMaintenanceMaker(std::function<CWnd*(CWnd** holder, CViewCutPage* page, CWnd* previous)> maker) {
  Maintenance() = std::move(maker);
}
CWnd* MakeDataMaintenance(CWnd** holder, CViewCutPage* page, CWnd* previous) {
  return Maintenance() ? Maintenance()(holder, page, previous) : nullptr;
}

void SetLineStudyList(std::function<void(const void* record, CViewCutPage* page)> dialog) {
  StudyList() = std::move(dialog);
}
void ShowLineStudyList(const void* record, CViewCutPage* page) {
  if (StudyList()) StudyList()(record, page);
}

}  // namespace panedialogs
