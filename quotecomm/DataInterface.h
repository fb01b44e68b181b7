#pragma once
// The real-time data interface ("数据处理中心"): a window with a quote
// connection of its own that hands real-time lines, code lists and LME data
// files to registered client windows of this process through the exchange
// file init.dat and the message "QEL Comm Data". Hosts drive it through
// XQVInterFace. Main thread only.
#include <afxwin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quotation/datalink/QuotePackets.h"
#include "quotecomm/CommDialogs.h"

namespace quotecomm {

#pragma pack(push, 1)
struct DataInterfaceRequest {
  uint32_t type;
  intptr_t data;
  int32_t length;
  HWND client;
};
#pragma pack(pop)

// Request types and client events.
constexpr uint32_t InterfaceSubscribe = 0x100001;
constexpr uint32_t InterfaceCodeList = 0x100002;
constexpr uint32_t InterfaceRegister = 0x100003;
constexpr uint32_t InterfaceUnregister = 0x100004;
constexpr uint32_t InterfaceShutdown = 0x100005;
constexpr uint32_t InterfaceLme = 0x100006;

class CDataInterfaceDlg : public CCommDialog {
 public:
  CDataInterfaceDlg();
  ~CDataInterfaceDlg() override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  void Connect();
  void Shutdown();
  LRESULT HandleRequest(const DataInterfaceRequest& request);
  LRESULT HandleNotice(quotepackets::CommNotifyData* record);
  const std::vector<HWND>& Clients() const { return m_clients; }
  const std::vector<std::string>& StatusLines() const { return m_status; }
  uint32_t Session() const { return m_session; }

  // Real-time answers (types 513 and 2561) to client lines.
  void ForwardRealTimeData(const uint8_t* answer, int length);
  // An LME answer (type 1283) stored under LMEDATA.
  void StoreLmeFile(const uint8_t* answer, int length);
  void SendCodeList(const uint8_t* request, int length, HWND client);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Status(const std::string& text);
  bool WriteExchange(const std::string& text);
  std::vector<uint8_t> BuildInitRequest() const;
  std::vector<HWND> m_clients;
  std::vector<std::string> m_status;
  std::string m_settings, m_exchange;
  SiteRecord m_record{};
  uint32_t m_session = 0;
  bool m_connectRequested = false;
};

// The window, made on first use (null when it cannot be made).
CDataInterfaceDlg* DataInterfaceWindow(bool create);
// The folder of init.dat and LMEDATA (the program folder unless a test
// names another) and of DataInterface.ini (the settings folder).
void SetDataInterfaceFolders(const std::string& program, const std::string& settings);
// An LME file name as the server sends it, reduced to a plain base name;
// empty when it is no plain file name.
std::string LmeBaseName(const std::string& name);

}  // namespace quotecomm
