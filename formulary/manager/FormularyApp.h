#pragma once
// The library's own application object. Its profile is "Formulary.INI" in
// the program's Setting folder, so every profile read or write of the
// library (the selection tools keep their times, ranges and options there)
// goes to that file and never to the host program's profile.
#include <afxwin.h>

class CFormularyWinApp : public CWinApp {
 public:
  CFormularyWinApp() = default;
  // Builds the profile path once, sets it as the profile, then the standard
  // initialisation.
  BOOL InitInstance() override;
  const CString& ProfilePath() const { return m_strProfilePath; }

 private:
  CString m_strProfilePath;
};

// The library's application object, initialised on first use (the first
// export called).
CFormularyWinApp& FormularyApp();
// Frees it (the library's unload); a later call of FormularyApp makes a new
// one.
void ReleaseFormularyApp();
