#pragma once
// The files and tables a quote server sends after a login: block files
// (0x0408), formula and plug-in files (0x0708), the communication settings
// (0x0405), finance and ex-rights tables (0x0801, 0x0803, 0x0813), the
// system block archive (0x0806) and the information list notice (0x0C0A).
// The child frame's quote session hands every received answer to
// HandleFileAnswer. Names from the server are bare file names kept in fixed
// folders (a separator or ".." drops the answer); formula files are stored
// as they came and handed to the formula library's import, plug-ins only
// stored, never loaded; the communication settings are merged only from a
// logged-in session and never beyond their server sections. Also the
// version list of the program's modules ("HqVersion.dat"). Main thread
// only.
#include <windows.h>
#include "platform/winuser.h"
#include <stdint.h>

#include <functional>
#include <vector>

#include <afx.h>

#include "quotation/foundation/stocks/AnswerTypes.h"

class StockUserInfo;

namespace loginfiles {

constexpr int32_t BlockAnswerKey = 27190;
constexpr WPARAM BlockReceivedNotice = 4101;
constexpr int InformationListOffset = 110;
constexpr uint16_t InformationListType = answertype::InformationList;
constexpr const char* InformationPageName = "leftinfo.htm";
constexpr int PluginTrailerSize = 285;
constexpr const char* SiteSection = "站点公共信息";

// The formula library's request that imports a received formula file
// (`ExpressRequest` code, the path as its first field's text, the import
// options as its first value): formulas of the file's names replace the
// library's, and are marked temporary, since the server sends them again.
constexpr uint16_t FormulaImportRequest = answertype::FormulaImport;
constexpr int FormulaImportOptions = 0x8011;

// Where the handler reports: the frame window ("QEL_GET_QELMAIN" with the
// frame's message id + 110, "Compile Drag Data" 4101 with a `CompileDragData`
// naming a received block), the frame's key in answers, and the import of a
// received formula file.
struct Frame {
  HWND window = nullptr;
  int messageId = 0;
  uint32_t key = 0;
  std::function<void(const CString& path)> importFormulas;
  // The status list window: one 32-byte entry of a 0x0A02 answer at a time,
  // then a refresh.
  std::function<void(const uint8_t* entry)> updatePushList;
  std::function<void()> refreshPushList;
  // An instrument whose previous close and five-day volume a 0x0105 answer
  // changed, and the refresh of the frame's panes after any change.
  std::function<void(StockUserInfo* stock)> updateInstrument;
  std::function<void()> refreshPanes;
  // A copy of an instrument list answer (0x0101) for the initialisation
  // data thread.
  std::function<void(std::vector<uint8_t> answer)> queueInitData;
  // The information page (0x0D04): the page's prefix, the site's common
  // login user and the sending of the information list request on the
  // session's connection (unset while the frame is not the main frame).
  CString infoPagePrefix;
  CString siteUser;
  std::function<void(const std::vector<uint8_t>& request)> sendRequest;
};
void SetFrame(const Frame& frame);

// Handles one received answer; `loggedIn` says whether its session has
// logged in. 1 when it wrote or updated something.
int HandleFileAnswer(const uint8_t* answer, int length, bool loggedIn);

// The stamp of a stored plug-in (".dll") of the formula folder; 0 when
// there is none.
int32_t GetLocalFileStamp(const char* name);
// Appends to `batch` a request for every entry of the chart settings'
// download list that names a file ("name" or "name:text"), marked with the
// class of the server kind: for a formula file (".fun") or a plug-in
// (".dll") the file request (0x0708, 292 bytes) with the stamp of the local
// copy, for any other plain file name the whole-file request (0x0505,
// 436 bytes); the number of requests added.
int RequestConfiguredFiles(std::vector<std::vector<uint8_t>>& batch, const std::vector<CString>& downloadList,
                           int serverKind);
// Writes the bytes to `path` ("temp.txt" of the Setting folder when null);
// the full path, or "" when nothing could be written.
CString SaveAnswerFile(const void* data, int length, const char* path);
BOOL WriteTextFile(const char* text, const char* path);
// Merges a 0x0405 answer's ini text into its target settings file; 1 when
// the server's configuration was forced, 0 when merged, -1 when refused or
// when writing failed (the file is then as it was before).
int MergeCommunicationSettings(const uint8_t* answer, int length);

struct VersionEntry {
  CString fileName;
  char version[17];
};
// The update server's address up to its "/exe/" part.
extern CString UpdateAddressPrefix;
// Writes "HqVersion.dat" (unless it is up to date and not interactive) and,
// when not interactive, lists its modules.
BOOL BuildVersionList(std::vector<VersionEntry>* list, bool interactive);

}  // namespace loginfiles
