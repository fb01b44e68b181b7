#pragma once
// The gallery: the controls of the library on pages of their own, shown by
// the qv-gallery program for a look and driven by the tests on a private X
// server. Page "--dialog": a dialog on the skinned base with every kind of
// button, a nested child page and the caption's drawn help button.
#include <vector>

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

// Runs the program: "--dialog" (the default) shows the dialog page until it
// is closed; "--shot PATH" writes a PNG of the painted page and ends.
int RunGallery(int argc, char** argv);
