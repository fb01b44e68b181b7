#pragma once
// CQVBaseDC, the device context every chart draws through. On a screen it
// is the plain device context; while printing it turns the screen's white
// drawing colour into black and its black fill colour into white (exactly
// 0xFFFFFF and 0x000000; every other colour is drawn as given). A wrapper
// around another device context shares its handles and leaves them alone
// when destroyed.
#include <afxwin.h>

class CQVBaseDC : public CDC {
 public:
  CQVBaseDC() = default;
  explicit CQVBaseDC(CDC* other);
  ~CQVBaseDC() override;
  CQVBaseDC(const CQVBaseDC&) = delete;
  CQVBaseDC& operator=(const CQVBaseDC&) = delete;

  COLORREF SetTextColor(COLORREF colour);
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  using CDC::SelectObject;
  void FillRect(LPCRECT rect, CBrush* brush);
  void FillSolidRect(LPCRECT rect, COLORREF colour);
  BOOL FillRgn(CRgn* region, CBrush* brush) { return CDC::FillRgn(region, brush); }

  bool OwnsHandles() const { return ownsHandles_; }

 private:
  bool ownsHandles_ = true;
};

constexpr COLORREF PrintBackground = 0xFFFFFF;
constexpr COLORREF PrintDrawing = 0x000000;
// Makes the print brush and pen once; answers 1.
int CreatePrintObjects();
CBrush* GetPrintBrush();
CPen* GetPrintPen();
