#pragma once
// The headings of a list that do not show their whole caption: the caption's
// extent in the heading's font against the heading's width less its insets.
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/ListCore.h"

namespace controlstest {

// The caption of a heading; empty where the header has no such item.
inline std::string HeadingText(CListHeaderCtrl& header, int item) {
  char text[128] = {0};
  HDITEM info{};
  info.mask = HDI_TEXT;
  info.pszText = text;
  info.cchTextMax = sizeof text;
  return header.GetItem(item, &info) ? std::string(text) : std::string();
}

inline std::vector<std::string> HeadingsNotWhole(CListHeaderCtrl& header) {
  constexpr int kInsets = 10;
  std::vector<std::string> cut;
  CClientDC dc(&header);
  CFont* font = header.GetHeaderFont();
  HGDIOBJ old = ::SelectObject(
      dc.GetSafeHdc(), font ? font->GetSafeHandle() : reinterpret_cast<HGDIOBJ>(header.SendMessage(WM_GETFONT)));
  for (int item = 0; item < header.GetItemCount(); ++item) {
    const std::string text = HeadingText(header, item);
    CRect place;
    if (!header.GetItemRect(item, &place)) continue;
    SIZE extent{};
    ::GetTextExtentPoint32(dc.GetSafeHdc(), text.c_str(), int(text.size()), &extent);
    if (extent.cx > place.Width() - kInsets) cut.push_back(text);
  }
  ::SelectObject(dc.GetSafeHdc(), old);
  return cut;
}

}  // namespace controlstest
