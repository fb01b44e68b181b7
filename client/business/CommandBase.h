#pragma once
// The command base of the main window: whether a window object is an
// order-entry panel. CCommandBase answers no for every object; CCommandMgr,
// the mix-in of the main window, answers by the object's run-time class,
// the class the panels' folder names at start (`SetOrderPanelClass`).
class CObject;
struct CRuntimeClass;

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

  // The class of the order-entry panel; none (the start) answers no for
  // every object. Returns the class named before.
  static const CRuntimeClass* SetOrderPanelClass(const CRuntimeClass* panelClass);
};
