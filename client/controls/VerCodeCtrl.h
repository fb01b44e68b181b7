#pragma once
// The verification-code picture: a static control showing a short random
// code in white over random blue and green noise, made locally, as a check
// that a person is at the keyboard before a sensitive request is sent. The
// code and the noise come from the system's random source, so that no two
// pictures made in the same second are alike. A click (the control needs
// SS_NOTIFY) or five minutes replace them. The code is plain text in the
// font, without distortion.
#include <string>
#include <vector>

#include <afxwin.h>

class CVerCodeCtrl : public CStatic {
 public:
  static constexpr int kDigitsOnly = 0;
  static constexpr int kLettersOnly = 1;
  static constexpr int kDigitsAndLetters = 2;
  static constexpr UINT kRefreshTimer = 1;
  static constexpr UINT kRefreshMs = 300000;

  CVerCodeCtrl() = default;
  ~CVerCodeCtrl() override = default;

  // Takes the picture size from the client rectangle now, makes a code and
  // noise, shows or hides the window and starts the refresh timer.
  void Init(int showCommand, int mode, int length);
  void Refresh(bool draw);
  // Whether the typed text is the code (ignoring case unless asked not to).
  bool CheckCode(const char* typed) const;
  void SetCaseSensitive(bool on) { m_caseSensitive = on; }
  const std::string& GetCode() const { return m_code; }
  const std::vector<DWORD>& GetPixels() const { return m_pixels; }
  SIZE GetPictureSize() const { return SIZE{m_width, m_height}; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnClicked();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void MakeCode();
  void MakeNoise();
  void Draw();

  std::string m_code;
  bool m_caseSensitive = false;
  int m_width = 0;
  int m_height = 0;
  std::vector<DWORD> m_pixels;
  BITMAPINFOHEADER m_header{};
  LOGFONT m_font{};
  int m_mode = kDigitsAndLetters;
  int m_length = 4;
};
