#include "quotation/controls/gallery/Gallery.h"

#include <cstring>
#include <string>

#include "platform/present.h"

BOOL CGalleryDialog::OnInitDialog() {
  // The nested page goes in first, so the outer skinning finds it a child
  // dialog and leaves its button to the page.
  CRect place;
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_QV_NESTED), &place);
  ScreenToClient(&place);
  if (nested.Create(IDD_QV_NESTED, this))
    nested.SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return CQelBaseDialog::OnInitDialog();
}

BOOL CGalleryDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
    clicks.push_back(LOWORD(wParam));
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

int RunGallery(int argc, char** argv) {
  std::string shot;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
  }
  CGalleryDialog dialog;
  if (!dialog.Create(IDD_QV_DIALOG, nullptr)) return 1;
  dialog.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  dialog.UpdateWindow();
  if (!shot.empty()) {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    const BOOL ok = PresentSavePNG(PresentFindSurface(dialog.m_hWnd), nullptr, shot.c_str());
    dialog.DestroyWindow();
    return ok ? 0 : 1;
  }
  MSG msg;
  while (::IsWindow(dialog.m_hWnd) && ::GetMessage(&msg, nullptr, 0, 0)) {
    if (!CWnd::WalkPreTranslateTree(dialog.m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    if (::IsWindow(dialog.m_hWnd) && !dialog.IsWindowVisible()) dialog.DestroyWindow();
  }
  return 0;
}
