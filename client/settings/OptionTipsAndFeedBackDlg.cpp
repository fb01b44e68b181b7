/*
 * Drives the page from two tables, kPopUps and kSounds, whose rows tie a control to a CConfigMgr
 * member and an option key; FillControls and Save walk the same rows. In a sound combo the
 * position of an entry carries its meaning: FillCombo sets the positions up, OnSoundChosen changes
 * them and SoundValue turns them back into the stored text. LoadTexts has to run before the combos
 * are filled, because their fixed entries are texts it loads.
 */
#include "client/settings/OptionTipsAndFeedBackDlg.h"

#include <afxdlgs.h>

#include "client/controls/SchemeLink.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/settings/SettingsResource.h"

namespace {
// The stored value for the speaker; any other text that is not empty is taken as a file path.
const char kSpeaker[] = "s";
constexpr int kLeadTimeMax = 9999;
// Entries of a sound combo: none, the speaker, a chosen file, the command.
constexpr int kEntryNone = 0;
constexpr int kEntrySpeaker = 1;
// Position 2 is the file only in a combo of four entries; with three it is the command, which
// moves to 3 once a file is inserted.
constexpr int kEntryFile = 2;
constexpr int kEntriesWithFile = 4;

// The pointer to member lets one loop read and write different flags of CConfigMgr.
struct PopUp {
  int box;
  int CConfigMgr::*flag;
  const char* key;
};
const PopUp kPopUps[] = {
    {IDC_TIPS_ORDER_SUCCEED, &CConfigMgr::m_TipsAndFeedBackOrderSucceed, "TipsAndFeedBackOrderSucceed"},
    {IDC_TIPS_ORDER_FAIL, &CConfigMgr::m_TipsAndFeedBackOrderFail, "TipsAndFeedBackOrderFail"},
    {IDC_TIPS_DEAL_SUCCEED, &CConfigMgr::m_TipsAndFeedBackDealSucceed, "TipsAndFeedBackDealSucceed"},
    {IDC_TIPS_CANCEL_SUCCEED, &CConfigMgr::m_TipsAndFeedBackCancelSucceed, "TipsAndFeedBackCancelSucceed"},
    {IDC_TIPS_CANCEL_FAIL, &CConfigMgr::m_TipsAndFeedBackCancelFail, "TipsAndFeedBackCancelFail"},
};

struct Sound {
  int combo;
  std::string CConfigMgr::*value;
  const char* key;
};
// The order decides which element of m_sounds each combo is bound to.
const Sound kSounds[] = {
    {IDC_TIPS_ORDER_SUCCEED_SOUND, &CConfigMgr::m_TipsAndFeedBackOrderSucceedSoundFile,
     "TipsAndFeedBackOrderSucceedSoundFile"},
    {IDC_TIPS_ORDER_FAIL_SOUND, &CConfigMgr::m_TipsAndFeedBackOrderFailSoundFile, "TipsAndFeedBackOrderFailSoundFile"},
    {IDC_TIPS_DEAL_SUCCEED_SOUND, &CConfigMgr::m_TipsAndFeedBackDealSucceedSoundFile,
     "TipsAndFeedBackDealSucceedSoundFile"},
    {IDC_TIPS_CANCEL_SUCCEED_SOUND, &CConfigMgr::m_TipsAndFeedBackCancelSucceedSoundFile,
     "TipsAndFeedBackCancelSucceedSoundFile"},
    {IDC_TIPS_CANCEL_FAIL_SOUND, &CConfigMgr::m_TipsAndFeedBackCancelFailSoundFile,
     "TipsAndFeedBackCancelFailSoundFile"},
    {IDC_TIPS_OPEN_CLOSE_SOUND, &CConfigMgr::m_TipsAndFeedBackOpenCloseRestSoundFile,
     "TipsAndFeedBackOpenCloseRestSoundFile"},
    {IDC_TIPS_BEFORE_DEAL_SOUND, &CConfigMgr::m_TipsAndFeedBackBeforeDealSoundFile,
     "TipsAndFeedBackBeforeDealSoundFile"},
};

struct TipsCaption {
  int id;
  const char* key;
  const char* text;
};
constexpr TipsCaption kTipsCaptions[] = {
    {IDC_TIPS_GROUP_ORDER, "OrderFeedback", "下单反馈"},
    {IDC_TIPS_ORDER_SUCCEED_LABEL, "OrderSucceed", "下单成功"},
    {IDC_TIPS_ORDER_FAIL_LABEL, "OrderFail", "下单失败"},
    {IDC_TIPS_DEAL_SUCCEED_LABEL, "DealSucceed", "挂单成交"},
    {IDC_TIPS_GROUP_CANCEL, "CancelFeedback", "撤单反馈"},
    {IDC_TIPS_CANCEL_SUCCEED_LABEL, "CancelSucceed", "撤单成功"},
    {IDC_TIPS_CANCEL_FAIL_LABEL, "CancelFail", "撤单失败"},
    {IDC_TIPS_GROUP_SYSTEM, "System", "系统"},
    {IDC_TIPS_OPEN_CLOSE_LABEL, "OpenCloseRest", "开盘收盘及小结休息"},
    {IDC_TIPS_BEFORE_DEAL_LABEL, "BeforeDeal", "有持仓的合约交易结束前"},
    {IDC_TIPS_SECOND_LABEL, "Second", "秒"},
};
}  // namespace

BEGIN_MESSAGE_MAP(COptionTipsAndFeedBackDlg, COptionBaseDlg)
ON_MESSAGE(WM_CUT, OnEditChanged)
END_MESSAGE_MAP()

COptionTipsAndFeedBackDlg::COptionTipsAndFeedBackDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_TIPS, parent) {
  WatchEdits({&m_leadTime});
}

void COptionTipsAndFeedBackDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_TIPS_BEFORE_DEAL_TIME, m_leadTime);
  // Stops the build when a sound is added without widening m_sounds, since the loop below indexes
  // both with one number.
  static_assert(sizeof m_sounds / sizeof m_sounds[0] == sizeof kSounds / sizeof kSounds[0], "one combo per sound");
  for (size_t sound = 0; sound < sizeof kSounds / sizeof kSounds[0]; ++sound)
    DDX_Control(exchange, kSounds[sound].combo, m_sounds[sound]);
}

void COptionTipsAndFeedBackDlg::LoadTexts() {
  CIniSection texts;
  texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "OptionTipsAndFeedBackDlg");
  for (const TipsCaption& caption : kTipsCaptions)
    SetDlgItemText(caption.id, texts.GetString(caption.key, caption.text).c_str());
  for (const PopUp& popUp : kPopUps) SetDlgItemText(popUp.box, texts.GetString("PopUpTips", "弹出提示框").c_str());
  // Relies on the label ids being consecutive numbers.
  for (int label = IDC_TIPS_SOUND_LABEL_FIRST; label <= IDC_TIPS_SOUND_LABEL_LAST; ++label)
    SetDlgItemText(label, texts.GetString("SoundTips", "声音提示").c_str());
  // Kept as members for FillCombo, which adds them as entries later.
  m_noSound = texts.GetString("NoSound", "不发声");
  m_speaker = texts.GetString("ComputerSound", "电脑喇叭声音");
  m_chooseFile = texts.GetString("SelectSound", "选择音频文件");
}

void COptionTipsAndFeedBackDlg::LoadValues() { FillControls(); }

// Adds none, speaker and command, then inserts a stored file before the command. An empty value
// selects 0 and "s" selects 1, both among three entries; a path makes four entries and selects 2.
// The combos must not sort their entries, or the positions would lose their meaning.
void COptionTipsAndFeedBackDlg::FillCombo(int comboId, const std::string& value) {
  HWND combo = ::GetDlgItem(m_hWnd, comboId);
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string* text : {&m_noSound, &m_speaker, &m_chooseFile})
    ::SendMessage(combo, CB_ADDSTRING, 0, LPARAM(text->c_str()));
  int selection = kEntryNone;
  if (value == kSpeaker) {
    selection = kEntrySpeaker;
  } else if (!value.empty()) {
    ::SendMessage(combo, CB_INSERTSTRING, kEntryFile, LPARAM(value.c_str()));
    selection = kEntryFile;
  }
  ::SendMessage(combo, CB_SETCURSEL, WPARAM(selection), 0);
}

void COptionTipsAndFeedBackDlg::FillControls() {
  CConfigMgr& config = CConfigMgr::Instance();
  for (const PopUp& popUp : kPopUps) Check(popUp.box, config.*popUp.flag != 0);
  for (const Sound& sound : kSounds) FillCombo(sound.combo, config.*sound.value);
  m_leadTime.SetNumberFormat(kRangeBoth, 0, 1, 0, kLeadTimeMax, false);
  m_leadTime.SetText(config.m_TipsAndFeedBackBeforeDealTime.c_str(), true);
  // Comes after SetText, so that the loaded lead time is what gets remembered.
  RememberOpenedTexts();
  ApplyColors();
}

// With three entries position 2 is the command and gives an empty text, as do none and no
// selection (-1). With four entries the path is read from position 2, even if the command is the
// selected entry.
std::string COptionTipsAndFeedBackDlg::SoundValue(int comboId) const {
  HWND combo = ::GetDlgItem(m_hWnd, comboId);
  const int selection = int(::SendMessage(combo, CB_GETCURSEL, 0, 0));
  if (selection == kEntrySpeaker) return kSpeaker;
  // A file is entry 2 only while the combo holds one (four entries).
  if (selection < kEntryFile || ::SendMessage(combo, CB_GETCOUNT, 0, 0) != kEntriesWithFile) return std::string();
  char text[MAX_PATH] = "";
  ::SendMessage(combo, CB_GETLBTEXT, kEntryFile, LPARAM(text));
  return text;
}

// The command is the last entry: position 2 of three or 3 of four. A newly chosen file replaces
// the earlier one, so a combo holds at most one file. Cancelling selects none but leaves an
// earlier file in the list.
void COptionTipsAndFeedBackDlg::OnSoundChosen(int comboId) {
  HWND combo = ::GetDlgItem(m_hWnd, comboId);
  const int count = int(::SendMessage(combo, CB_GETCOUNT, 0, 0));
  if (int(::SendMessage(combo, CB_GETCURSEL, 0, 0)) == count - 1) {
    // Has to outlive DoModal, since the dialog's structure keeps only a pointer to the characters.
    const std::string folder = CConfigMgr::Instance().GetInstallDir() + "Trade\\sounds\\";
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "wav文件(*.wav)|*.wav||", this);
    chooser.m_ofn.lpstrInitialDir = folder.c_str();
    // The CB_SETCURSEL messages below send no CBN_SELCHANGE, so this method is not entered again.
    if (chooser.DoModal() == IDOK) {
      if (count == kEntriesWithFile) ::SendMessage(combo, CB_DELETESTRING, kEntryFile, 0);
      ::SendMessage(combo, CB_INSERTSTRING, kEntryFile, LPARAM(chooser.GetPathName().GetString()));
      ::SendMessage(combo, CB_SETCURSEL, kEntryFile, 0);
    } else {
      ::SendMessage(combo, CB_SETCURSEL, kEntryNone, 0);
    }
  }
  SetModified();
}

BOOL COptionTipsAndFeedBackDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // BN_CLICKED is 0, like the high word of a menu command; only a control passes its window in
  // lParam.
  if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
    for (const PopUp& popUp : kPopUps)
      if (popUp.box == id) SetModified();
  } else if (HIWORD(wParam) == CBN_SELCHANGE) {
    for (const Sound& sound : kSounds)
      if (sound.combo == id) OnSoundChosen(id);
  }
  // Handed on in every case, so that the base class still sees the command.
  return COptionBaseDlg::OnCommand(wParam, lParam);
}

bool COptionTipsAndFeedBackDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void COptionTipsAndFeedBackDlg::Save() {
  CConfigMgr& config = CConfigMgr::Instance();
  // All controls are read into the configuration before the first key is written.
  for (const PopUp& popUp : kPopUps) config.*popUp.flag = IsChecked(popUp.box) ? 1 : 0;
  for (const Sound& sound : kSounds) config.*sound.value = SoundValue(sound.combo);
  config.m_TipsAndFeedBackBeforeDealTime = m_leadTime.GetText();
  for (const PopUp& popUp : kPopUps) WriteUserOption(popUp.key, config.*popUp.flag != 0 ? "1" : "0");
  for (const Sound& sound : kSounds) WriteUserOption(sound.key, config.*sound.value);
  WriteUserOption("TipsAndFeedBackBeforeDealTime", config.m_TipsAndFeedBackBeforeDealTime);
}
