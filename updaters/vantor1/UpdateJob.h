#pragma once
// The work of Vantor1's update dialog, apart from its windows: the choice
// of the files to download, their downloads one by one (held after a
// failure until the user retries), the end of the running client and the
// installation of the files and the two lists as one whole that is rolled
// back when any part of it fails.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "HttpDownload.h"
#include "UpdateLists.h"

// What the job tells its dialog. Called on the worker thread, except
// during Prepare, which runs on the dialog's thread.
class UpdateView {
 public:
  virtual ~UpdateView() {}
  virtual void AppendText(const std::string& text) = 0;
  virtual void SetButtonState(int state) = 0;  // 0 none, 1 retry, 2 open client
  virtual void SetFileText(const std::string& text) = 0;
  virtual void FileProgress(long long received, long long total) = 0;
  virtual void FileDone(bool ok) = 0;
  // Holds the worker after a failed download; false when the dialog goes.
  virtual bool WaitForRetry() = 0;
  // "需要关闭客户端程序才能完成升级！"; true for "升级".
  virtual bool AskToCloseClient(bool mandatory) = 0;
  virtual void ShowError(const std::string& text) = 0;
  virtual void SetWaitCursor(bool wait) = 0;
};

enum ButtonState { kButtonsNone = 0, kButtonRetry = 1, kButtonOpenClient = 2 };
enum PrepareResult { kPrepareFailed = -1, kPrepareNothing = 0, kPrepareFiles = 1 };

// Bounded waits for a client asked to end, then ended by force.
constexpr DWORD kClientAskWaitMs = 5000;
constexpr DWORD kClientForceWaitMs = 5000;

class UpdateJob {
 public:
  UpdateJob(UpdateSettings& settings, UpdateView& view) : m_settings(settings), m_view(view) {}
  // Reads both lists and chooses the files (BuildDownloadList).
  PrepareResult Prepare();
  // The worker's whole run; stores the result in the settings.
  void Run();
  // Also ends a download that waits on a silent server, at once.
  void Stop() {
    m_stop = true;
    m_downloadStop.Stop();
  }
  bool Stopping() const { return m_stop; }
  const std::vector<const UpdateEntry*>& Files() const { return m_downloads; }
  // Installs the downloaded files and the server's lists: 1, -1, or -2
  // when the user keeps the client running.
  int ReplaceFiles();
  // Installs only the two lists: 1 or -1.
  int CopyUpdateLists();

 private:
  struct Install {
    std::string source, destination;
    bool list;
  };
  bool PrepareNextDownload(bool* allDone);
  bool DownloadEntry();
  int EndClient();
  int InstallAll(const std::vector<Install>& items);
  std::vector<Install> ListItems() const;

  UpdateSettings& m_settings;
  UpdateView& m_view;
  UpdateFileList m_lists;
  std::vector<const UpdateEntry*> m_downloads;
  int m_downloadIndex = -1;
  std::string m_currentUrl, m_currentTarget;
  std::atomic<bool> m_stop{false};
  DownloadStop m_downloadStop;
};
