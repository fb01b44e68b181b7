#include "formulary/manager/FormularyApp.h"

#include "formulary/manager/FormularyState.h"

namespace {
// Made by the first export called; freed when the library is unloaded, after
// the manager it serves (ReleaseFormularyApp from the export holder).
CFormularyWinApp* g_formularyApp = nullptr;
}  // namespace

BOOL CFormularyWinApp::InitInstance() {
  if (m_strProfilePath.IsEmpty()) {
    m_strProfilePath = SettingFolder() + "Formulary.INI";
    m_pszProfileName = m_strProfilePath.GetString();
  }
  return CWinApp::InitInstance();
}

CFormularyWinApp& FormularyApp() {
  if (!g_formularyApp) {
    g_formularyApp = new CFormularyWinApp;
    g_formularyApp->InitInstance();
  }
  return *g_formularyApp;
}

void ReleaseFormularyApp() {
  delete g_formularyApp;
  g_formularyApp = nullptr;
}
