#include "quotation/chart/DragManager.h"

#include <algorithm>

#include "quotation/chart/Figure.h"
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

void CDragObjManager::Relayout(RECT rect) {
  if (!IsRectEmpty(&rect)) rect_ = rect;
  for (uint32_t id : members_)
    if (CQVBase* member = Resolve(id)) member->Relayout(rect_);
}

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
    UnionRect(&united, &first, &added);
  }
  members_.push_back(id);
  Relayout(united);
}

bool CDragObjManager::HasMember(uint32_t id) const {
  return std::find(members_.begin(), members_.end(), id) != members_.end();
}

void CDragObjManager::RemoveMember(uint32_t id, bool relayout) {
  members_.erase(std::remove(members_.begin(), members_.end(), id), members_.end());
  if (relayout) Relayout(RECT{});
}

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

void CDragObjManager::ToggleFigureFlag8() {
  for (uint32_t id : members_)
    if (CQVMinuteFigure* figure = dynamic_cast<CQVMinuteFigure*>(Resolve(id))) figure->figureFlags ^= FigureFlag8;
}
