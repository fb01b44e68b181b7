#include "client/pledge/DialogTexts.h"

#include <string>

#include <afxwin.h>

#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"

void SetDialogLabels(CWnd& dialog, const char* section, const DialogLabel* labels, size_t count) {
  CIniSection texts;
  texts.LoadLanguageSection(section);
  const std::string colon = CLanguageMgr::Instance().GetColon();
  for (size_t i = 0; i < count; ++i) {
    std::string text = texts.GetString(labels[i].key, labels[i].text);
    if (labels[i].colon) text += colon;
    dialog.SetDlgItemText(labels[i].id, text.c_str());
  }
}
