#include "client/business/CommandBase.h"

#include <afx.h>

namespace {
// Constant-initialised, so a registration made during start-up is never
// overwritten by this file's own initialisation.
const CRuntimeClass* g_orderPanelClass = nullptr;
}  // namespace

bool CCommandBase::IsOrderPanel(const CObject*) const { return false; }

bool CCommandMgr::IsOrderPanel(const CObject* object) const {
  return object && g_orderPanelClass && object->IsKindOf(g_orderPanelClass);
}

const CRuntimeClass* CCommandMgr::SetOrderPanelClass(const CRuntimeClass* panelClass) {
  const CRuntimeClass* before = g_orderPanelClass;
  g_orderPanelClass = panelClass;
  return before;
}
