#pragma once
// The command base of the main window: whether a window object is an
// order-entry panel. CCommandBase answers no for every object; CCommandMgr,
// the mix-in of the main window, answers by the object's run-time class.
class CObject;

class CCommandBase {
 public:
  virtual ~CCommandBase() = default;
  virtual bool IsOrderPanel(const CObject* object) const;
};

class CCommandMgr : public CCommandBase {
 public:
  // True for an order-entry panel (or a class derived from it); false for
  // any other object and for none.
  bool IsOrderPanel(const CObject* object) const override;
};
