/*
 * Applies one operation to a group of pane objects that are known only by id. Each operation walks
 * the id list in member order, looks every id up through the parent pane and passes over those
 * that give no object or not the wanted type. Without a parent nothing resolves, so the operations
 * do nothing to members, although the list itself can still be edited. Layout goes through
 * Relayout, which AddMember and RemoveMember call after changing the list.
 */
#include "quotation/chart/DragManager.h"

#include <algorithm>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/chart/Plot.h"
#include "quotation/chart/Pane.h"

namespace {
constexpr uint16_t FigureFlag8 = 0x8;
}

CDragObjManager::CDragObjManager(const RECT& rect, CQVView* view, CCutBase* pane) : CQVBase(rect) {
  SetView(view);
  SetParentCut(pane);
  SetState(ObjectState::DragManager);
}

CQVBase* CDragObjManager::Resolve(uint32_t id) const {
  return parent_ ? static_cast<CQVBase*>(parent_)->FindChild(id) : nullptr;
}

// An empty rectangle means "keep the current one": the members are placed on rect_ again.
// RemoveMember and AddMember without `unite` depend on this.
void CDragObjManager::Relayout(RECT rect) {
  if (!IsRectEmpty(&rect)) rect_ = rect;
  for (uint32_t id : members_)
    if (CQVBase* member = Resolve(id)) member->Relayout(rect_);
}

// The parent is copied with the ids, because they are looked up through it.
void CDragObjManager::CopyFrom(const CDragObjManager* other) {
  if (!other || other == this) return;
  members_ = other->members_;
  rect_ = other->rect_;
  parent_ = other->parent_;
}

void CDragObjManager::AddMember(uint32_t id, bool unite) {
  RECT united{};
  if (unite) {
    RECT first{}, added{};
    CQVBase* head = members_.empty() ? nullptr : Resolve(members_.front());
    if (head) head->GetRect(first);
    if (CQVBase* member = Resolve(id)) member->GetRect(added);
    // UnionRect ignores an empty rectangle, so in an empty group the new member's own rectangle is
    // the result. A first member {0, 0, 100, 50} and a new one {0, 50, 100, 80} give {0, 0, 100,
    // 80}.
    UnionRect(&united, &first, &added);
  }
  // The id is added before the layout so that the new member is placed too. Ids are not checked
  // for duplicates here.
  members_.push_back(id);
  Relayout(united);
}

bool CDragObjManager::HasMember(uint32_t id) const {
  return std::find(members_.begin(), members_.end(), id) != members_.end();
}

void CDragObjManager::RemoveMember(uint32_t id, bool relayout) {
  // Removes every occurrence of the id, should it have been added more than once.
  members_.erase(std::remove(members_.begin(), members_.end(), id), members_.end());
  if (relayout) Relayout(RECT{});
}

// `index` is written only when the id is found; otherwise the result is 0 and it keeps its value.
int CDragObjManager::IndexOfMember(uint32_t id, int16_t& index) const {
  auto found = std::find(members_.begin(), members_.end(), id);
  if (found == members_.end()) return 0;
  index = static_cast<int16_t>(found - members_.begin());
  return 1;
}

CQVBase* CDragObjManager::GetMemberAt(int16_t index) const {
  if (index < 0 || index >= static_cast<int>(members_.size())) return nullptr;
  return Resolve(members_[index]);
}

CQVBase* CDragObjManager::GetFirstMember() const { return members_.empty() ? nullptr : Resolve(members_.front()); }
CQVBase* CDragObjManager::GetLastMember() const { return members_.empty() ? nullptr : Resolve(members_.back()); }

void CDragObjManager::AddFigureStyle(uint32_t bits) { SetMemberPlots(1, bits); }
void CDragObjManager::RemoveFigureStyle(uint32_t bits) { SetMemberPlots(-1, bits); }

void CDragObjManager::SetMemberPlots(int mode, uint32_t value) {
  for (uint32_t id : members_) {
    CQVMinuteFigure* figure = dynamic_cast<CQVMinuteFigure*>(Resolve(id));
    CGraphics* plot = figure ? figure->GetPlot() : nullptr;
    if (!plot) continue;
    if (mode == 1) plot->m_dwStyle |= value;
    if (mode == -1) plot->m_dwStyle &= ~value;
    if (mode == 2) plot->SetScaleMode(static_cast<int>(value));
  }
}

// Each figure flips its own flag, so members that differed before still differ afterwards.
void CDragObjManager::ToggleFigureFlag8() {
  for (uint32_t id : members_)
    if (CQVMinuteFigure* figure = dynamic_cast<CQVMinuteFigure*>(Resolve(id))) figure->figureFlags ^= FigureFlag8;
}

namespace {
// A null object gives null, so the result of Resolve can be passed in unchecked.
CQVMinuteFigure* AsKLine(CQVBase* object) {
  CQVMinuteFigure* figure = dynamic_cast<CQVMinuteFigure*>(object);
  return figure && figure->IsKLineFigure() ? figure : nullptr;
}
constexpr uint32_t MainChartStyle = 0x8;
}  // namespace

// The style bits of a formula (FormulaShared.cpp: the engine's headers
// declare a code record of their own).
uint32_t GetExpressionStyleBits(const CExpression* expression);

void CDragObjManager::PassIndicatorChange(int first, int second, const uint8_t* record) {
  // A missing record is treated as kind 7, the one kind that also reaches the main figure.
  const uint8_t kind = record ? record[0] : 7;
  if (kind != 7 && kind != 8 && kind != 11) return;
  try {
    for (uint32_t id : members_) {
      CQVMinuteFigure* figure = AsKLine(Resolve(id));
      if (!figure || (kind != 7 && figure->IsMainKLine())) continue;
      figure->OnIndicatorChange(first, second, record);
    }
  } catch (...) {
    // a member that fails ends the pass; the others keep what they had
  }
}

int CDragObjManager::FindKLineByExpression(const CExpression* expression, bool exact) const {
  if (!expression) return -1;
  for (uint32_t id : members_) {
    CQVMinuteFigure* figure = AsKLine(Resolve(id));
    const CExpression* own = figure ? figure->GetIndicatorExpression() : nullptr;
    if (!own) continue;
    if (own == expression) return static_cast<int>(id);
    // Two formulas that both lack the bit match as well. Because members are tested in order, an
    // earlier one sharing the bit is returned before a later one with the identical formula;
    // `exact` avoids that.
    if (!exact &&
        (GetExpressionStyleBits(own) & MainChartStyle) == (GetExpressionStyleBits(expression) & MainChartStyle))
      return static_cast<int>(id);
  }
  return -1;
}

int CDragObjManager::FindKLineByKind(uint8_t mask) const {
  for (uint32_t id : members_) {
    CQVMinuteFigure* figure = AsKLine(Resolve(id));
    const int kind = figure ? figure->GetIndicatorKind() : -1;
    // The sign is tested first because -1 has all bits set and would match any nonzero mask. Kind
    // 0 matches no mask.
    if (kind >= 0 && (kind & mask)) return static_cast<int>(id);
  }
  return -1;
}

void CDragObjManager::ReorderKLines() {
  if (members_.size() < 2) return;
  CQVView* view = ownView_;
  try {
    std::vector<CQVMinuteFigure*> others;
    for (uint32_t id : members_) {
      CQVMinuteFigure* figure = AsKLine(Resolve(id));
      if (!figure) continue;
      if (!figure->IsMainKLine()) {
        // The figures are all taken out of the view before any goes back in. Inserting each at the
        // head then reverses them: members B and C end up as C, B.
        if (view) view->RemoveObject(figure);
        others.push_back(figure);
      }
      if (CGraphics* plot = figure->GetPlot()) plot->ClearTitleArea();
    }
    if (view)
      for (CQVMinuteFigure* figure : others) view->InsertObjectAtHead(figure);
  } catch (...) {
    // a failure ends the reordering where it stands
  }
}
