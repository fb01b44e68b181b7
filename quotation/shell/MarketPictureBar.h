#pragma once
// The market picture bar: a dark picture tool bar in the main frame's title
// bar, just before the system buttons, with the button of the gold quotation page
// (28780, "黄金报价"). Its normal, pressed and hot pictures come from the
// program folder's "res/MarketToolBarBmp1.png", "...3.png" and "...2.png"
// (40 by 20 pixels each); where a file is missing or cannot be read the bar
// paints its own pictures instead. A press sends the command to the main
// frame, which hands it to the page in front. Main thread only.
#include <afxext.h>
#include <afxwin.h>

#include "quotation/controls/bars/PicToolBar.h"

namespace qshell {

constexpr UINT MarketPictureBarId = 30859;
constexpr UINT GoldQuotationButton = 28780;
constexpr int MarketPictureWidth = 40, MarketPictureHeight = 20;
constexpr int MarketButtonWidth = 45, MarketButtonHeight = 24;

// A picture of the gold quotation button (0 normal, 1 pressed, 2 hot),
// opaque; the caller's to delete.
HBITMAP PaintMarketPicture(int state);

class CMarketPictureBar : public CPicToolBar {
  DECLARE_DYNAMIC(CMarketPictureBar)
 public:
  ~CMarketPictureBar() override;
  // Makes the bar in `parent` with its commands going to `owner`, the
  // pictures read from `folder` (ends with a separator) or painted. False
  // when the window cannot be made.
  bool CreateIn(CWnd* parent, CWnd* owner, const CString& folder);
  // Whether the pictures came from the files.
  bool PicturesFromFiles() const { return m_fromFiles; }
  // Puts the bar after `left` pixels, centred in the parent's height.
  void Place(int left);

 private:
  HBITMAP m_strips[3] = {};  // normal, pressed, hot
  bool m_fromFiles = false;
};

}  // namespace qshell
