// A fixture of the styling tests: every colour key the styling reads has a
// colour of its own, and a recording parent window takes the controls.
#pragma once
#include <gtest/gtest.h>

#include <afxcmn.h>

#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/tests/wnd_fixture.h"

namespace stylingtest {

// Every key the styling reads gets a colour of its own, so that a swapped
// key shows.
inline const char* const kKeys[] = {"clrListEven",    "clrListOdd",  "clrListText",     "clrListSelected",
                                    "clrListBorder",  "clrListbk",   "clrListSpliter",  "clrListHeadBk",
                                    "clrPriceEven",   "clrPriceOdd", "clrPriceText",    "clrPriceSelected",
                                    "clrPriceBorder", "clrPricebk",  "clrPriceSpliter", "clrText",
                                    "ScrollBarSpin",  "ScrollBarBk", "DateCtrlTitleBk", "clrbk"};

inline COLORREF Distinct(int i) { return RGB(10 + i, 100 + i, 200 - i); }

class StylingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = CColorMgr::Instance().GetColorMap();
    ColorTable t;
    for (int i = 0; i < static_cast<int>(sizeof kKeys / sizeof kKeys[0]); ++i)
      t[kKeys[i]] = ColorEntry{Distinct(i), true};
    CColorMgr::Instance().SetColorMap(t);
    parent.Attach(rec.Create());
  }
  void TearDown() override {
    CColorMgr::Instance().SetColorMap(saved);
    ::DestroyWindow(parent.Detach());
  }
  static COLORREF C(const char* key) { return CColorMgr::Instance().GetColor(key); }
  bool MakeList(CListCtrl& list) {
    return list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent, 100) != FALSE;
  }
  RecordingWindows rec;
  CWnd parent;
  ColorTable saved;
};

}  // namespace stylingtest
