/*
 * Holds the small state changes of a view: option bits, object styles, the view rectangle, the
 * object list and the installed tool editor. A changed rectangle, and an option change when asked,
 * ends in RedrawObject with null, which invalidates the whole window without erasing. While no
 * window exists the redraw is dropped, but the state is still stored.
 */
#include "quotation/chart/ChartView.h"

#include "quotation/chart/ChartBase.h"

namespace {
// Built on first use, so an editor can be installed even while other static objects are being
// constructed.
ToolParamsEditor& InstalledToolParamsEditor() {
  static ToolParamsEditor editor;
  return editor;
}
}  // namespace

void SetToolParamsEditor(ToolParamsEditor editor) { InstalledToolParamsEditor() = std::move(editor); }

int CQVView::EditToolParams(int kind, void* record) {
  const ToolParamsEditor& editor = InstalledToolParamsEditor();
  if (!editor || !record) return 0;
  return editor(GetSafeHwnd() ? this : nullptr, kind, record) ? 1 : 0;
}

void CQVView::RedrawObject(CQVBase* object) {
  if (!GetSafeHwnd()) return;
  if (!object) {
    ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    return;
  }
  RECT area{};
  object->GetRedrawRect(area);
  ::InvalidateRect(GetSafeHwnd(), &area, FALSE);
}

bool CQVView::ActivePaneHasStyle(uint32_t bits) const { return activePane && activePane->IsStyle(bits); }

void CQVView::AddObjectStyle(uint32_t bits, bool activeOnly) {
  if (!activeOnly) {
    for (CQVBase* object : objects) object->AddStyle(bits);
  } else if (activePane) {
    activePane->AddStyle(bits);
  }
}

void CQVView::RemoveObjectStyle(uint32_t bits, bool activeOnly) {
  if (!activeOnly) {
    for (CQVBase* object : objects) object->RemoveStyle(bits);
  } else if (activePane) {
    activePane->RemoveStyle(bits);
  }
}

void CQVView::AddOption(uint32_t bits, bool redraw) {
  options |= bits;
  if (redraw) RedrawObject(nullptr);
}

void CQVView::RemoveOption(uint32_t bits, bool redraw) {
  options &= ~bits;
  if (redraw) RedrawObject(nullptr);
}

void CQVView::SetViewRect(const RECT& rect) {
  if (EqualRect(&rect, &viewRect)) return;
  viewRect = rect;
  RedrawObject(nullptr);
}

void CQVView::RemoveObject(CQVBase* object) {
  // Continues from the position erase returns, because the old one is no longer valid. Without a
  // match the list stays as it is.
  for (auto at = objects.begin(); at != objects.end();) at = *at == object ? objects.erase(at) : at + 1;
}

bool CQVView::HasObject(const CQVBase* object) const {
  for (CQVBase* entry : objects)
    if (entry == object) return true;
  return false;
}
