// The work of Vantor1's update dialog.
#include "UpdateJob.h"

#include <stdio.h>

#include "HttpDownload.h"
#include "UpdateHelpers.h"
#include "UpdateSecurity.h"

namespace {
// Decides which files differ from the server's list, downloads them and installs them together
// with the new lists. Prepare runs first and fills m_downloads; Run then fetches those files one
// after another, repeating a failed one when the user asks, and starts replacing when the last has
// arrived. ReplaceFiles ends the client and hands everything to InstallAll, which copies, swaps
// and rolls back. The step results 1, -1 and -2 travel up to Run, which turns them into the result
// kept in the settings. Everything the user sees goes through m_view.
constexpr char kListsFile[] = "UpdateFiles.xml";
constexpr char kSettingsFile[] = "update.ini";
constexpr char kStagedSuffix[] = ".upd-new";
constexpr char kPreviousSuffix[] = ".upd-old";

// The pattern may use up to two %s; an unused second argument is ignored. Text beyond 2047
// characters is cut.
std::string Format(const char* format, const std::string& a, const std::string& b = "") {
  char text[2048];
  snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}

// Forwards the bytes of a download to the dialog and stops with it.
class Progress : public DownloadObserver {
 public:
  Progress(UpdateView& view, const std::atomic<bool>& stop, DownloadStop& stopper)
      : m_view(view), m_stop(stop), m_stopper(stopper) {}
  void Answered(int status) override { m_status = status; }
  // Reports zero bytes at once, so that the bar of the previous file or attempt falls back to the
  // start.
  void Started(long long total) override { m_view.FileProgress(0, total); }
  void Received(long long received, long long total) override { m_view.FileProgress(received, total); }
  bool Cancelled() override { return m_stop; }
  DownloadStop* Stopper() override { return &m_stopper; }
  void Cut(bool closedByServer) override { m_cut = closedByServer ? kCutClosed : kCutReceive; }
  // The server's status code; -1 when it did not answer.
  int Status() const { return m_status; }
  // What the user is told of a body that stopped short; empty otherwise.
  const char* CutText() const {
    return m_cut == kCutClosed ? "服务器已经关闭连接" : m_cut == kCutReceive ? "接收数据超时!" : "";
  }

 private:
  enum { kNotCut, kCutClosed, kCutReceive } m_cut = kNotCut;
  int m_status = -1;
  UpdateView& m_view;
  // A reference, not a copy: a stop requested in the middle of a download has to be seen by
  // Cancelled.
  const std::atomic<bool>& m_stop;
  DownloadStop& m_stopper;
};
}  // namespace

PrepareResult UpdateJob::Prepare() {
  m_view.AppendText("正在读取更新文件列表信息...");
  std::string serverList = std::string(TempUpdateFolder) + kListsFile;
  std::string localList = std::string(ProgramFolder) + kListsFile;
  // With the update key installed only a list that verifies is read.
  bool ok = CheckUpdateSignature(serverList, serverList + kSignatureSuffix) != kSignatureInvalid;
  if (ok) ok = LoadUpdateFileList(&m_lists, kNewList, PathExists(serverList.c_str()) ? serverList.c_str() : nullptr);
  // A missing local list is no failure, but one that exists and cannot be loaded is.
  if (ok && PathExists(localList.c_str())) ok = LoadUpdateFileList(&m_lists, kOldList, localList.c_str());
  if (!ok) {
    UpdateLog.Write(LOG_ABNORMAL, "初始化获取更新文件列表失败!");
    m_view.AppendText("读取失败!");
    m_view.SetButtonState(kButtonOpenClient);
    return kPrepareFailed;
  }
  for (size_t i = 0; i < m_lists.newEntries.size(); ++i) {
    const UpdateEntry* fresh = nullptr;
    const UpdateEntry* old = FindOldEntry(m_lists, i, &fresh);
    // m_downloads holds pointers to list entries, so m_lists must not be reloaded or changed while
    // the job uses them.
    if (NeedsDownload(*fresh, old)) m_downloads.push_back(fresh);
  }
  // A signed list vouches for a file only through its digest.
  if (UpdateKeyInstalled()) {
    for (const UpdateEntry* e : m_downloads) {
      if (!e->md5.empty()) continue;
      UpdateLog.Write(LOG_FAILED, "签名的更新文件列表中 %s 缺少校验信息", e->Key().c_str());
      // One entry without a digest refuses the whole update, not just that file.
      m_downloads.clear();
      m_view.AppendText("读取失败!");
      m_view.SetButtonState(kButtonOpenClient);
      return kPrepareFailed;
    }
  }
  m_view.AppendText("当前客户端版本: v" + m_settings.CurrentVersion());
  m_view.AppendText("客户端最新版本: v" + m_settings.NewVersion());
  if (m_downloads.empty()) {
    UpdateLog.Write(LOG_ABNORMAL, "没有文件可更新!");
    m_view.AppendText("没有文件可更新!");
    // The new version is reached only once its lists are in place.
    m_settings.SetResult(CopyUpdateLists() == 1 ? kResultUpdated : kResultNotUpdated);
    m_view.SetButtonState(kButtonOpenClient);
    return kPrepareNothing;
  }
  m_view.AppendText("需要升级文件如下:");
  for (const UpdateEntry* e : m_downloads) m_view.AppendText(e->catalog + e->name);
  m_view.AppendText("开始下载文件...");
  return kPrepareFiles;
}

// False has two meanings, told apart by allDone: true there means that the list is finished, false
// that the next file cannot be prepared.
bool UpdateJob::PrepareNextDownload(bool* allDone) {
  *allDone = false;
  // Advanced before use, so the index has to start at -1 to reach file 0. It stays put during
  // retries, because DownloadEntry does not touch it.
  ++m_downloadIndex;
  if (m_downloadIndex >= (int)m_downloads.size()) {
    *allDone = true;
    return false;
  }
  const UpdateEntry& e = *m_downloads[(size_t)m_downloadIndex];
  m_view.SetFileText(e.name);
  m_view.AppendText("下载: " + e.catalog + e.name);
  if (!FolderExists(DownloadFolder)) {
    UpdateLog.Write(LOG_FAILED, "%s 目录不存在!", DownloadFolder);
    return false;
  }
  if (!e.catalog.empty()) {
    std::string folder = std::string(DownloadFolder) + e.catalog;
    // The catalog is part of the target path, so its folder must exist before the download opens
    // the file. The folder is tested afterwards instead of relying on a result of CreatePath.
    CreatePath(folder.c_str());
    if (!FolderExists(folder.c_str())) {
      UpdateLog.Write(LOG_FAILED, "创建下载目录失败 %s", folder.c_str());
      m_view.AppendText(Format("目录创建失败，可能是系统用户权限不够，请联系管理员: %s", folder));
      return false;
    }
  }
  m_currentUrl = EntryUrl(m_settings.ServerUrl(), e);
  m_currentTarget = std::string(DownloadFolder) + e.catalog + e.name;
  UpdateLog.Write(LOG_NORMAL, "开始下载文件 %s 到 %s", m_currentUrl.c_str(), m_currentTarget.c_str());
  return true;
}

// Tries the current file once. False means "not yet": Run calls again for the same file unless the
// job was stopped, and the wait for the user's click happens in here.
bool UpdateJob::DownloadEntry() {
  const UpdateEntry& e = *m_downloads[(size_t)m_downloadIndex];
  DownloadCheck check;
  check.size = e.size;
  check.md5 = e.md5;
  Progress progress(m_view, m_stop, m_downloadStop);
  LONG error = 0;
  bool ok = DownloadToFile(m_currentUrl.c_str(), &error, m_currentTarget.c_str(), g_proxySettings, &check, &progress);
  UpdateLog.Write(LOG_NORMAL, "http请求返回码: %d", progress.Status());
  // Why a file failed, when its status does not say: a cut body, a file
  // that differs from the list, a file that cannot be written.
  if (!ok && error != progress.Status())
    UpdateLog.Write(LOG_FAILED, "下载文件 %s 到 %s 失败[%ld]", m_currentUrl.c_str(), m_currentTarget.c_str(),
                    (long)error);
  // ShowError blocks until the box is answered, so it is left out when the dialog is already
  // stopping.
  if (!ok && *progress.CutText() && !m_stop) m_view.ShowError(progress.CutText());
  m_view.FileDone(ok);
  if (ok) {
    UpdateLog.Write(LOG_SUCCESS, "下载成功");
    return true;
  }
  UpdateLog.Write(LOG_FAILED, "下载失败");
  if (m_stop) return false;
  m_view.AppendText("下载失败, 请重试!");
  m_view.SetButtonState(kButtonRetry);
  // A false return means that the dialog is stopping, and the buttons are then left alone.
  if (m_view.WaitForRetry()) m_view.SetButtonState(kButtonsNone);
  return false;
}

void UpdateJob::Run() {
  for (;;) {
    bool allDone = false;
    // A folder that is missing or cannot be created ends the update here, without a retry; nothing
    // has been installed yet.
    if (!PrepareNextDownload(&allDone) && !allDone) {
      m_settings.SetResult(kResultNotUpdated);
      m_view.AppendText("升级失败!");
      m_view.SetButtonState(kButtonOpenClient);
      return;
    }
    if (allDone) break;
    while (!DownloadEntry())
      if (m_stop) return;
  }
  m_view.AppendText("开始替换更新文件, 请稍等...");
  m_view.SetWaitCursor(true);
  m_view.SetFileText("");
  // Reached when every file has been downloaded, so a broken download leaves the installed program
  // untouched.
  int replaced = ReplaceFiles();
  // 1 becomes updated and -2 cancelled; what remains, such as -1 for a client that cannot be ended
  // or a failed copy, becomes not updated.
  LONG result = replaced == 1 ? kResultUpdated : replaced == -2 ? kResultCancelled : kResultNotUpdated;
  m_settings.SetResult(result);
  m_view.AppendText(result == kResultUpdated     ? "升级成功!"
                    : result == kResultCancelled ? "用户取消升级!"
                                                 : "升级失败!");
  m_view.SetButtonState(kButtonOpenClient);
  m_view.SetWaitCursor(false);
}

// Returns 1 when no client process is left, -2 when the user refused or the dialog is stopping,
// and -1 when a process will not end.
int UpdateJob::EndClient() {
  std::string client = std::string(ProgramFolder) + m_settings.ClientProgram();
  // Without a program name there is no process to look for.
  if (m_settings.ClientProgram().empty()) return 1;
  bool asked = false;
  LONG last = -1;
  // The search is repeated after each ended process, because several clients may run from the same
  // path. A negative number means that none was found.
  for (LONG pid = FindProcessByPath(client.c_str()); pid >= 0; pid = FindProcessByPath(client.c_str())) {
    // One consent covers all processes found in this call.
    if (!asked) {
      if (!m_view.AskToCloseClient(m_settings.Constraint())) return -2;
      asked = true;
    }
    UpdateLog.Write(LOG_NORMAL, "正在终止进程[ID:%d] %s", (int)pid, client.c_str());
    DWORD wait = EndProcess((DWORD)pid, kClientAskWaitMs, kClientForceWaitMs);
    UpdateLog.Write(LOG_NORMAL, "进程结束[等待返回:%d] %s", (int)wait, client.c_str());
    // A process gets a second attempt before this gives up: if 4120 does not end in time, last
    // becomes 4120, and a second failure with 4120 returns -1.
    if (wait != WAIT_OBJECT_0 && pid == last) return -1;  // it cannot be ended
    last = pid;
  }
  UpdateLog.Write(LOG_NORMAL, "进程已经全部结束 %s", client.c_str());
  return 1;
}

// The third value marks an item as a list, which decides how InstallAll reports its failure.
std::vector<UpdateJob::Install> UpdateJob::ListItems() const {
  return {{std::string(TempUpdateFolder) + kSettingsFile, std::string(ProgramFolder) + kSettingsFile, true},
          {std::string(TempUpdateFolder) + kListsFile, std::string(ProgramFolder) + kListsFile, true}};
}

int UpdateJob::ReplaceFiles() {
  // Comes before folders are created or files touched, so a refusal leaves the installation as it
  // was.
  int ended = EndClient();
  if (ended != 1) return ended;
  std::vector<Install> items;
  for (const UpdateEntry* e : m_downloads) {
    m_view.AppendText("替换文件: " + e->catalog + e->name);
    std::string folder = std::string(ProgramFolder) + e->catalog;
    CreatePath(folder.c_str());
    if (!FolderExists(folder.c_str())) {
      m_view.ShowError(Format("创建 %s 目录失败! 可能是当前系统用户没有权限", folder));
      // Still before InstallAll, so no file has been replaced yet.
      return -1;
    }
    items.push_back({std::string(DownloadFolder) + e->catalog + e->name, folder + e->name, false});
  }
  std::vector<Install> lists = ListItems();
  // The lists go last: they describe the new version and take their place after the files they
  // describe.
  items.insert(items.end(), lists.begin(), lists.end());
  return InstallAll(items);
}

int UpdateJob::CopyUpdateLists() { return InstallAll(ListItems()); }

// Every file is first copied beside its destination; only when all copies
// exist do they take their places, and a failure then puts every replaced
// file back. So the installation is whole or not at all.
int UpdateJob::InstallAll(const std::vector<Install>& items) {
  std::vector<std::string> staged;
  auto discardStaged = [&] {
    for (const std::string& s : staged) DeleteFileA(s.c_str());
  };
  // The error is passed in by value because the DeleteFileA calls in discardStaged can overwrite
  // the thread's last error.
  auto fail = [&](const Install& item, DWORD error) {
    discardStaged();
    // For lists the failure is logged and appended as text, without a box. Prepare installs lists
    // on the window thread, where ShowError would wait for an answer that this same thread has to
    // give.
    if (item.list) {
      UpdateLog.Write(LOG_FAILED, "复制 %s 到 %s 失败! 错误码 %d", item.source.c_str(), item.destination.c_str(),
                      (int)error);
      m_view.AppendText("替换升级信息文件失败!");
    } else {
      m_view.ShowError("替换文件失败! 可能是当前系统用户没有权限");
    }
    return -1;
  };
  for (const Install& item : items) {
    DWORD attributes = GetFileAttributesA(item.destination.c_str());
    // Renaming a file aside does not stop at its read-only attribute, so the attribute is tested
    // here, before anything is swapped.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      return fail(item, ERROR_ACCESS_DENIED);
    // The copy lies in the destination's own folder, so the later move is a rename on one volume
    // and does not copy data again.
    std::string copy = item.destination + kStagedSuffix;
    if (!CopyFileA(item.source.c_str(), copy.c_str(), FALSE)) return fail(item, GetLastError());
    // One entry per item in the same order; the swap below relies on staged[i] belonging to
    // items[i].
    staged.push_back(copy);
    KeepFileMode(item.destination.c_str(), copy.c_str());
  }
  struct Done {
    std::string destination;
    bool hadPrevious;
  };
  std::vector<Done> done;
  for (size_t i = 0; i < items.size(); ++i) {
    const Install& item = items[i];
    std::string previous = item.destination + kPreviousSuffix;
    bool hadPrevious = PathExists(item.destination.c_str());
    // The old file is moved aside, not deleted, since the rollback needs it. A leftover of that
    // name is overwritten.
    bool ok = !hadPrevious || MoveFileExA(item.destination.c_str(), previous.c_str(), MOVEFILE_REPLACE_EXISTING);
    DWORD error = ok ? 0 : GetLastError();
    if (ok && !MoveFileExA(staged[i].c_str(), item.destination.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      error = GetLastError();
      // This item is not in done yet, so the loop below would miss it; its old file is put back
      // here.
      if (hadPrevious) MoveFileExA(previous.c_str(), item.destination.c_str(), MOVEFILE_REPLACE_EXISTING);
      ok = false;
    }
    if (!ok) {
      // If the third of three items fails, the second is undone and then the first. A file that
      // had no predecessor is deleted instead.
      for (auto it = done.rbegin(); it != done.rend(); ++it) {
        std::string back = it->destination + kPreviousSuffix;
        if (it->hadPrevious) MoveFileExA(back.c_str(), it->destination.c_str(), MOVEFILE_REPLACE_EXISTING);
        else DeleteFileA(it->destination.c_str());
      }
      // Staged copies that were already moved no longer exist under their old names, so deleting
      // them again does nothing.
      return fail(item, error);
    }
    done.push_back({item.destination, hadPrevious});
  }
  // The old files are dropped after the last swap has succeeded, because until then any of them
  // may be needed again.
  for (const Done& d : done)
    if (d.hadPrevious) DeleteFileA((d.destination + kPreviousSuffix).c_str());
  return 1;
}
