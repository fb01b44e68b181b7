#include "formulary/manager/FormularyApp.h"

#include "formulary/manager/FormularyState.h"

BOOL CFormularyWinApp::InitInstance() {
  if (m_strProfilePath.IsEmpty()) {
    m_strProfilePath = SettingFolder() + "Formulary.INI";
    m_pszProfileName = m_strProfilePath.GetString();
  }
  return CWinApp::InitInstance();
}

CFormularyWinApp& FormularyApp() {
  static CFormularyWinApp* app = [] {
    // Never freed: the host may still reach the library's profile while the
    // program ends.
    auto* made = new CFormularyWinApp;
    made->InitInstance();
    return made;
  }();
  return *app;
}
