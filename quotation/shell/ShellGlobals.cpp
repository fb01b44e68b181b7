/*
 * Holds the shell's shared objects and the helpers that work on them: the control colours with
 * their brushes, the info library, the installed dialogs and the block dialog. The library and the
 * block dialog are made at the first request and stay owned here, so the pointers handed out end
 * with ReleaseShellGlobals. InstallShellDialogs has to come before the input prompt or the block
 * dialog can appear. The other functions find views, report errors, refresh downloaded data and
 * build the alarm list's requests.
 */
#include "quotation/shell/ShellGlobals.h"

#include <memory>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {
namespace {

ControlColorTable g_colours;
std::unique_ptr<COutDataDll> g_infoLibrary;
// made on first use: the tool dialogs install theirs while the program's
// objects are constructed, which may come before this file's own objects
ShellDialogs& Dialogs() {
  static ShellDialogs dialogs;
  return dialogs;
}
std::unique_ptr<BlockIncludeDialog> g_blockInclude;

// Clearing each handle lets this run again, at a colour change and at the release, without
// deleting a brush twice.
void FreeBrushes() {
  for (ControlColorEntry& entry : g_colours.entries)
    if (entry.brush) {
      ::DeleteObject(entry.brush);
      entry.brush = nullptr;
    }
}

}  // namespace

ControlColorTable& GetControlColorTable() { return g_colours; }

// The old brushes are deleted before new ones are made, so a brush handle copied from the table
// earlier is no longer valid after this call.
void ApplyControlColors(int mode) {
  CPublicData* data = GetPublicData();
  FreeBrushes();
  for (int i = 0; i < 8; ++i) {
    ControlColorEntry& entry = g_colours.entries[i];
    // Background and foreground items alternate from 59: entry 0 takes 59 and 60, entry 7 takes 73
    // and 74. A missing item falls back to black or white.
    const ColorProperty* back = data->GetColorItem(59 + 2 * i);
    const ColorProperty* fore = data->GetColorItem(60 + 2 * i);
    entry.background = back ? back->GetColor() : RGB(0, 0, 0);
    entry.foreground = fore ? fore->GetColor() : RGB(255, 255, 255);
    entry.brush = ::CreateSolidBrush(entry.background);
  }
  binders::CApiCompile* formulary = GetFormulary();
  if (formulary && formulary->IsBound()) formulary->SetControlColor(mode, &g_colours);
}

// Answers 1 when the text went to the active child frame, and 0 when there was none and a message
// box showed it instead.
int ShowErrorPrompt(const CString& text) {
  CMDIChildWnd* frame = GetActiveChildFrame();
  if (!frame || !frame->GetSafeHwnd()) {
    ::MessageBoxA(nullptr, text, "", MB_OK);
    return 0;
  }
  auto* record = new install::DataInstallLog;
  record->text = "错误提示...\r\n\r\n" + text;
  // the frame takes the record and frees it
  frame->SendMessage(RegisteredMessage(MessageId::DownloadData), install::LogStep, reinterpret_cast<LPARAM>(record));
  return 1;
}

COutDataDll* GetInfoDllApi() {
  if (!g_infoLibrary) g_infoLibrary = std::make_unique<COutDataDll>(GetProgramPath() + InfoLibraryName);
  return g_infoLibrary.get();
}

// The frame's first child window is tried first. Otherwise the search climbs from the window to
// the nearest frame and takes the window directly below it: from a button in a view in a frame,
// that is the view. A window that is itself a frame gives null.
CQVView* FindQuoteView(CWnd* frame, CWnd* window) {
  if (frame && frame->GetSafeHwnd())
    if (HWND first = ::GetWindow(frame->GetSafeHwnd(), GW_CHILD))
      if (auto* view = dynamic_cast<CQVView*>(CWnd::FromHandlePermanent(first))) return view;
  if (!window || !window->GetSafeHwnd()) return nullptr;
  HWND below = nullptr;
  for (HWND at = window->GetSafeHwnd(); at; below = at, at = ::GetParent(at))
    if (dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(at)))
      return below ? dynamic_cast<CQVView*>(CWnd::FromHandlePermanent(below)) : nullptr;
  return nullptr;
}

// The whole set is replaced, so a callback left empty in the new one is gone even if it was
// installed before.
void InstallShellDialogs(ShellDialogs dialogs) { Dialogs() = std::move(dialogs); }

// A refused dialog and an empty input both come back as an empty string; the caller cannot tell
// them apart.
CString PromptInputText(const char* title, const char* label, const char* initial, int first, int second) {
  CString text;
  if (!Dialogs().inputText || !Dialogs().inputText(title, label, initial, first, second, text)) return CString();
  return text;
}

// The parent matters only when the dialog is made; later calls pass on the new value and keep the
// first parent.
BlockIncludeDialog* ShowBlockIncludeDialog(LPARAM value, CWnd* parent) {
  if (!g_blockInclude) {
    if (!Dialogs().makeBlockInclude) return nullptr;
    g_blockInclude = Dialogs().makeBlockInclude(value, parent);
    if (!g_blockInclude) return nullptr;
  } else {
    g_blockInclude->SetValue(value);
  }
  g_blockInclude->Refresh();
  g_blockInclude->Show();
  return g_blockInclude.get();
}

// Codes other than 2 and 4 do nothing. Both update the keyboard order and save the block market's
// file; 4 loads the former names first.
void ReloadDownloadedData(int code) {
  if (code != 2 && code != 4) return;
  // the program keeps no block index of its own to reload: the block
  // market's records are its index
  if (code == 4) GetPublicData()->LoadFormerNames(true);
  UpdateKeyboardOrder();
  // A file the disk does not take leaves the previous one as it was; the
  // run log says so (a market without a list answers 0 all the same).
  const CQVBourseInfo* blocks = GetBourseInfoOfType(BlockMarketType);
  if (!SaveMarketFileOfType(BlockMarketType) && blocks && blocks->stocks)
    WriteRunLog("代码表文件 " + GetMarketFilePath(blocks, "int") + " 写入失败");
}

void ReleaseShellGlobals() {
  FreeBrushes();
  g_infoLibrary.reset();
  g_blockInclude.reset();
}

// The window fills the local vector during SendMessage, which returns only when it is done. The
// copies are made with new[] and pass to the caller, who reads the result from the vectors and the
// byte total, as the answer is 0 in every case.
int AddAlarmListRequests(CWnd* alarmList, std::vector<uint8_t*>& requests, std::vector<int16_t>& lengths, int& bytes) {
  if (!alarmList || !::IsWindow(alarmList->GetSafeHwnd())) return 0;
  std::vector<StockUserInfo*> stocks;
  alarmList->SendMessage(RegisteredMessage(MessageId::CompileData), compiledata::AlarmListInstruments,
                         reinterpret_cast<LPARAM>(&stocks));
  StockList codes;
  for (StockUserInfo* stock : stocks)
    if (stock) codes.push_back(stock);
  // no request for no instruments (an empty push list stands for all)
  if (codes.empty()) return 0;
  std::vector<uint8_t> request = MakePushRequest(codes, 0, 0);
  // A request without its 20-byte head is dropped here, before the option byte at 3 is touched.
  if (request.size() < 20) return 0;
  auto append = [&](uint16_t type) {
    auto* copy = new uint8_t[request.size()];
    memcpy(copy, request.data(), request.size());
    memcpy(copy, &type, sizeof type);
    requests.push_back(copy);
    lengths.push_back(static_cast<int16_t>(request.size()));
    bytes += static_cast<int>(request.size());
  };
  // the option byte keeps its route bits and takes the marker
  request[3] = static_cast<uint8_t>((request[3] & 3) | 4);
  // The two requests differ only in the type written over their first two bytes, so the byte total
  // grows by twice the request's size.
  append(AlarmPushType);
  append(AlarmQuoteType);
  return 0;
}

bool IsUserBlockName(const char* name) { return name && GetPublicData()->IsUserBlock(name); }

}  // namespace qshell
