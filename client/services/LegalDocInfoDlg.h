#pragma once
// The details of one legal document (modal): name, business type, effective
// date, grace period, version, id and the local file, which "查看" opens
// with the desktop's PDF handler. Mode 0 (from the signing window) hides the
// id; mode 1 (from the signed documents query) shows only the version, the
// id and the file. The rows that stay are moved up to close the gaps. The
// browser view's button stays hidden, as in the template; no embedded
// viewer is made.
#include "client/controls/BaseDialog.h"
#include "client/controls/ListCore.h"
#include "client/services/LegalDocs.h"

class CLegalDocInfoDlg : public CBaseDialog {
 public:
  static constexpr int kFromSigning = 0;
  static constexpr int kFromQuery = 1;

  CLegalDocInfoDlg();

  void SetMode(int mode) { m_mode = mode; }
  void SetDoc(const LegalDocRef& doc) { m_doc = doc; }
  const LegalDocRef& GetDoc() const { return m_doc; }

  afx_msg void OnView();
  afx_msg void OnBrowserView();

 protected:
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()

 private:
  void CloseGaps();

  LegalDocRef m_doc;
  int m_mode = kFromSigning;
};

// Fetches the document's details and file and, when both are there, runs
// the details window in `mode`.
void ShowLegalDocDetails(LegalDocRef doc, int mode);
// The same for the document of the list's selection mark (its name, id,
// business type, version and, with a key, effective date cells); without
// a selection "请选择要查看的项".
void ShowSelectedLegalDoc(CListControl& list, const char* versionKey, const char* dateKey, int mode);
