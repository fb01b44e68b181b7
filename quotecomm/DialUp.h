#pragma once
// Dial-up before a quote session: the dial parameters dialog ("连接到"),
// the progress dialog that dials and follows the dial states, and the
// question whether to hang up. This system has no remote access service of
// its own, so without a provider installed dial-up is reported as not
// available and the step is skipped; a provider (tests install one) brings
// the dialogs into play.
#include <afxwin.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "quotecomm/CommDialogs.h"

namespace quotecomm {

#pragma pack(push, 4)
struct RasDialParams {
  uint32_t size;
  char entryName[257];
  char phoneNumber[129];
  char callbackNumber[129];
  char userName[257];
  char password[257];
  char domain[16];
  uint32_t subEntry;
  uint32_t callbackId;
};
#pragma pack(pop)
static_assert(sizeof(RasDialParams) == 1060, "the dial parameters are 1060 bytes");

// The dial event message of the notifier, and the dialog's own message.
constexpr UINT RasDialEvent = 0xCCCD;
constexpr UINT WmDialState = 1801;
constexpr UINT RasConnected = 0x2000;
constexpr UINT RasDisconnected = 0x2001;

// The remote access functions the dial-up step needs.
class RasProvider {
 public:
  using Notifier = void (*)(UINT message, UINT state, DWORD error);
  virtual ~RasProvider() = default;
  // Starts dialling; the notifier may be called from any thread. 0 when
  // dialling started, else an error code.
  virtual DWORD Dial(const RasDialParams& params, Notifier notifier, uint32_t* connection) = 0;
  virtual DWORD HangUp(uint32_t connection) = 0;
  virtual std::string ErrorString(DWORD error) = 0;
  // Whether the connection is still up.
  virtual bool Connected(uint32_t connection) = 0;
  // The stored parameters of an entry; false when there is none.
  virtual bool EntryParams(const std::string& entry, RasDialParams& params) = 0;
};

// Installs a provider (null: none, dial-up not available).
void SetRasProvider(RasProvider* provider);
RasProvider* GetRasProvider();

class CDlgDialParam : public CCommDialog {
 public:
  CDlgDialParam(RasDialParams* params, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  int savePassword = 0;

 private:
  RasDialParams* m_params;
};

class CDlgDialStatus : public CCommDialog {
 public:
  CDlgDialStatus(uint32_t* connection, const RasDialParams& params, CWnd* parent);
  ~CDlgDialStatus() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  int AnimationIndex() const { return m_index; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnDialState(int state, DWORD error);
  void Animate();
  uint32_t* m_connection;
  RasDialParams m_params;
  int m_step = 1;
  int m_index = -1;
  int m_icons = 4;
  bool m_connected = false;
};

class CDlgDialClose : public CCommDialog {
 public:
  explicit CDlgDialClose(CWnd* parent) : CCommDialog(IDD_COMM_DIALCLOSE, parent) {}
};

// The notifier of the progress dialog.
void DialStatusCallback(UINT message, UINT state, DWORD error);
// Dials an entry: the parameters dialog, then the progress dialog; true
// when the entry is connected afterwards.
bool DialEntry(const std::string& entry);
// The library's own dial-up connection, or 0.
uint32_t& DialConnection();
// After a session has closed: while the library's dial-up connection is
// up, asks whether to hang up ("拨号网络") and does so on "是".
void AskHangUp();

}  // namespace quotecomm
