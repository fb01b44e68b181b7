#pragma once
// The caption window a table page lays across its top (`CSuperTitle` on its
// template, flags 1): made once the page's window exists, kept while valid,
// destroyed with the page.
#include "quotation/controls/menus/SuperTitle.h"

namespace sidebarcaption {

// Makes the page's caption on the template; true when a valid one is there
// (made now or before), false when the page has no window yet or the
// caption could not be made (nothing is then kept).
inline bool Make(CWnd* page, CSuperTitle*& caption, UINT templateId) {
  if (caption && caption->IsValid()) return true;
  if (!::IsWindow(page->GetSafeHwnd())) return false;
  delete caption;
  caption = new CSuperTitle(page, templateId, 1);
  if (caption->IsValid()) return true;
  delete caption;
  caption = nullptr;
  return false;
}

inline void Destroy(CSuperTitle*& caption) {
  if (caption && caption->IsValid()) caption->DestroyWindow();
  delete caption;
  caption = nullptr;
}

}  // namespace sidebarcaption
