#pragma once
// CDragObjManager groups objects of one pane under one shared rectangle:
// adding an object gives it the group's rectangle, and setting the group's
// rectangle moves every member. Members are kept as ids and resolved
// through the parent pane at every use; ids that no longer resolve are
// skipped. The group owns no member.
#include <vector>

#include "quotation/chart/ChartBase.h"

class CExpression;

class CDragObjManager : public CQVBase {
 public:
  CDragObjManager() { SetState(ObjectState::DragManager); }
  CDragObjManager(const RECT& rect, CQVView* view, CCutBase* pane);

  void Relayout(RECT rect) override;

  void CopyFrom(const CDragObjManager* other);
  // With `unite`, the group takes the union of its first member's and the
  // new member's rectangles; every member then takes the group's rectangle.
  void AddMember(uint32_t id, bool unite);
  bool HasMember(uint32_t id) const;
  void RemoveMember(uint32_t id, bool relayout);
  int IndexOfMember(uint32_t id, int16_t& index) const;
  CQVBase* GetMemberAt(int16_t index) const;
  CQVBase* GetFirstMember() const;
  CQVBase* GetLastMember() const;
  // On the plots of the members that are figures.
  void AddFigureStyle(uint32_t bits);
  void RemoveFigureStyle(uint32_t bits);
  // Mode 1 sets plot style bits, -1 clears them, 2 sets the scale mode.
  void SetMemberPlots(int mode, uint32_t value);
  void ToggleFigureFlag8();
  // The K-line members: an indicator change handed to them (records of
  // kind 8 and 11 only to those other than the main figure; other kinds
  // but 7 to none; a member that throws ends the pass), the id of the first
  // whose formula is `expression` (or, not exact, shares its main-chart
  // style bit) or whose indicator kind has a bit of `mask` (-1 for none),
  // and their drawing order: the others than the main one first in the
  // view, in reverse member order, without title areas.
  void PassIndicatorChange(int first, int second, const uint8_t* record);
  int FindKLineByExpression(const CExpression* expression, bool exact) const;
  int FindKLineByKind(uint8_t mask) const;
  void ReorderKLines();
  const std::vector<uint32_t>& GetMembers() const { return members_; }

 private:
  CQVBase* Resolve(uint32_t id) const;
  std::vector<uint32_t> members_;
};
