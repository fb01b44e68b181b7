#pragma once
// The gallery: the controls of the library on pages of their own, shown by
// the qv-gallery program for a look and driven by the tests on a private X
// server. Page "--dialog": a dialog on the skinned base with every kind of
// button, a nested child page and the caption's drawn help button. Page
// "--frame": a main window's top area (the drawn caption with the menu bar
// and system buttons, the band with its host dialog, lock button and
// floating button strip) and the page tab bar with three pages.
#include <string>
#include <vector>

#include "quotation/controls/bars/FloatToolBar.h"
#include "quotation/controls/bars/TabBar.h"
#include "quotation/controls/bars/ToolBarDlg.h"
#include "quotation/controls/menus/TitleWnd.h"

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/gallery/gallery_resource.h"

class CGalleryNestedPage : public CQelBaseDialog {
 public:
  CGalleryNestedPage() : CQelBaseDialog(IDD_QV_NESTED, nullptr) {}
};

class CGalleryDialog : public CQelBaseDialog {
 public:
  CGalleryDialog() : CQelBaseDialog(IDD_QV_DIALOG, nullptr) {}
  // Button clicks the dialog received, by control id.
  std::vector<int> clicks;
  CGalleryNestedPage nested;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CGalleryFrame : public CMDIFrameWnd {
 public:
  // Creates the frame with its top area and three pages.
  BOOL CreateFrame();
  // Shows the frame with the band's host dialog above it.
  void ShowFrame();
  CTitleWnd title;
  CAutoScalingToolBar band;
  CFloatToolBar strip;
  CTabBar tabs;
  std::vector<UINT> commands;
  std::vector<std::string> floatCommands;  // "id data"

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RecalcLayout(BOOL notify = TRUE) override;
};

// Runs the program: "--dialog" (the default) shows the dialog page until it
// is closed, "--frame" the frame page; "--shot PATH" writes a PNG of the painted page and ends.
int RunGallery(int argc, char** argv);
