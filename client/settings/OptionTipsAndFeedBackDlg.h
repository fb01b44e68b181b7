#pragma once
// The tips-and-feedback page (page id 6): for five trading events (order
// accepted, order failed, resting order matched, cancellation accepted,
// cancellation failed) whether a pop-up appears and which sound plays; two
// further sounds and a lead time live on hidden controls. A sound is empty
// (none), "s" (the computer speaker) or the path of a wav file, chosen with
// the last entry of its combo, whose tip shows a long path whole. Every save
// writes all thirteen keys.
#include <string>

#include "client/controls/TipsCombox.h"
#include "client/controls/ScrollEditEx.h"
#include "client/settings/OptionBaseDlg.h"

class COptionTipsAndFeedBackDlg : public COptionBaseDlg {
 public:
  explicit COptionTipsAndFeedBackDlg(CWnd* parent);

  bool CheckInput() override;
  void LoadValues() override;
  void Save() override;
  virtual void FillControls();

  // The value a sound combo stands for.
  std::string SoundValue(int comboId) const;
  // The choice of a combo changed: the last entry asks for a file.
  void OnSoundChosen(int comboId);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void LoadTexts() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  void FillCombo(int comboId, const std::string& value);

  CTipsCombox m_sounds[7];
  CScrollEditEx m_leadTime;
  std::string m_noSound, m_speaker, m_chooseFile;
};
