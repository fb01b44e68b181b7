// The cut page's part of the frames' command states.
#include "quotation/views/PageCommandStates.h"

#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/CommandStates.h"
#include "quotation/views/ViewCutPage.h"

namespace qviews {
namespace {

constexpr uint32_t PanModeStyle = 0x8000;

void ReadPageState(CQVChildFrame* frame, qshell::CommandPageState& state) {
  auto* page = frame ? dynamic_cast<CViewCutPage*>(frame->CMDIChildWnd::GetActiveView()) : nullptr;
  if (!page || !::IsWindow(page->GetSafeHwnd())) return;
  state.present = true;
  state.pageKind = page->pageKind;
  if (const DisplayRequest* request = page->GetDisplayRequest()) {
    state.hasStoredRequest = true;
    state.currentKind = state.storedKind = request->kind;
    state.currentCodeType = state.storedCodeType = static_cast<uint16_t>(request->code.type);
  }
  if (const StockUserInfo* stock = page->GetCurrentStock()) {
    state.hasCurrentInstrument = true;
    const uint16_t type = static_cast<uint16_t>(stock->codeInfo.type);
    state.currentCodeType = type;
    state.currentIsIndex = (type & 0xF000) == 0x1000 && (type & 0x0F) == 0;
  }
  state.panMode = page->ActivePaneHasStyle(PanModeStyle);
  if (CQVBase* pane = page->GetActivePane()) {
    state.hasActivePane = true;
    state.paneStyle = pane->GetStyle();
  }
  state.period = page->GetPeriod();
  state.autoPaging = page->IsAutoRefresh();  // the timer 29804 runs
}

}  // namespace

void InstallPageCommandStates() { qshell::SetPageStateReader(&ReadPageState); }

}  // namespace qviews
