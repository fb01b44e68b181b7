// The second-stage updater Vantor2.
#include "SecondStage.h"

#include <stdio.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "HttpDownload.h"
#include "UpdateHelpers.h"
#include "UpdateLists.h"
#include "UpdateSecurity.h"
#include "platform/paths.h"

namespace {
constexpr size_t kVersionLength = 9;
constexpr char kDefaultFirstStage[] = "Vantor1.exe";

std::string Version(const std::string& file, const char* section) {
  return ReadIniValue(file, section, "VERSION").substr(0, kVersionLength);
}

int EndWithFailure() {
  UpdateLog.Write(LOG_NORMAL, "Vantor2.exe 程序退出[1]!");
  return 0;
}

bool Download(const std::string& url, const std::string& target, const DownloadCheck* check = nullptr) {
  UpdateLog.Write(LOG_NORMAL, "下载文件 %s 到 %s", url.c_str(), target.c_str());
  LONG error = 0;
  if (DownloadToFile(url.c_str(), &error, target.c_str(), g_proxySettings, check)) return true;
  UpdateLog.Write(LOG_FAILED, "下载文件 %s 到 %s 失败[%ld]", url.c_str(), target.c_str(), (long)error);
  return false;
}

// The size and digest the server's settings give for the first-stage
// updater ([Vantor1] "Size" and "MD5"); false when they are malformed.
bool FirstStageCheck(const std::string& serverIni, DownloadCheck* check) {
  std::string size = ReadIniValue(serverIni, "Vantor1", "Size"), md5 = ReadIniValue(serverIni, "Vantor1", "MD5");
  if (!size.empty()) {
    char* end = nullptr;
    long long v = strtoll(size.c_str(), &end, 10);
    if (*end || v < 0) return false;
    check->size = v;
  }
  if (!md5.empty()) {
    if (md5.size() != 32) return false;
    for (char& c : md5) {
      if (!isxdigit((unsigned char)c)) return false;
      c = (char)tolower((unsigned char)c);
    }
    check->md5 = md5;
  }
  return true;
}

// The first stage's size and digest from the signed file list, which is
// fetched with its signature into the temporary folder and verified.
// False (logged) when it does not verify or does not vouch for the program.
bool SignedFirstStageCheck(const std::string& serverUrl, const std::string& firstStage, DownloadCheck* check) {
  std::string list = std::string(TempUpdateFolder) + "UpdateFiles.xml";
  std::string signature = list + kSignatureSuffix;
  if (!Download(serverUrl + "UpdateFiles.xml", list) ||
      !Download(serverUrl + "UpdateFiles.xml" + kSignatureSuffix, signature))
    return false;
  if (CheckUpdateSignature(list, signature) != kSignatureValid) return false;
  UpdateFileList entries;
  if (!LoadUpdateFileList(&entries, kNewList, list.c_str())) {
    UpdateLog.Write(LOG_FAILED, "读取更新文件列表 %s 失败", list.c_str());
    return false;
  }
  for (const auto& e : entries.newEntries) {
    if (!e->catalog.empty() || _stricmp(e->name.c_str(), firstStage.c_str()) != 0 || e->md5.empty()) continue;
    check->size = e->size;
    check->md5 = e->md5;
    return true;
  }
  UpdateLog.Write(LOG_FAILED, "签名的更新文件列表中没有 %s 的校验信息", firstStage.c_str());
  return false;
}

// True when the installed first stage is the one the settings describe.
bool MatchesCheck(const std::string& path, const DownloadCheck& check) {
  if (check.size >= 0) {
    FILE* f = fopen(platform::NativePath(path.c_str()).c_str(), "rb");
    if (!f) return false;
    fseeko(f, 0, SEEK_END);
    long long size = ftello(f);
    fclose(f);
    if (size != check.size) return false;
  }
  return check.md5.empty() || FileMd5(path.c_str()) == check.md5;
}

// Step 12: the temporary folder goes, then the exit line.
int CleanUp() {
  UpdateLog.Write(LOG_NORMAL, "Vantor2.exe 清理临时目录!");
  if (TempUpdateFolder[0] && FolderExists(TempUpdateFolder) && !DeleteTree(TempUpdateFolder, kDeleteFolder))
    UpdateLog.Write(LOG_FAILED, "Vantor2执行清理临时目录 %s 失败", TempUpdateFolder);
  return EndWithFailure();
}
}  // namespace

int RunSecondStage() {
  InitUpdatePaths();
  UpdateLog.Write(LOG_NORMAL, "Vantor2.exe 程序开启!");
  std::string localIni = std::string(ProgramFolder) + "update.ini";
  if (!PathExists(localIni.c_str())) {
    UpdateLog.Write(LOG_FAILED, "重要文件[%s]丢失", localIni.c_str());
    return EndWithFailure();
  }
  std::string firstStage = ReadIniValue(localIni, "Vantor1", "AppName");
  if (firstStage.empty() || !IsConfinedRelativePath(firstStage)) firstStage = kDefaultFirstStage;
  std::string updaterPath = std::string(ProgramFolder) + firstStage;
  if (FindProcessByPath(updaterPath.c_str()) >= 0) {
    UpdateLog.Write(LOG_FAILED, "[%s]已经在运行", updaterPath.c_str());
    UpdateLog.Write(LOG_NORMAL, "Vantor2.exe 程序退出[0]!");
    return 1;
  }
  if (!FolderExists(TempUpdateFolder)) {
    CreatePath(TempUpdateFolder);
    if (!FolderExists(TempUpdateFolder)) {
      UpdateLog.Write(LOG_FAILED, "创建临时更新目录失败：%s", TempUpdateFolder);
      return EndWithFailure();
    }
  } else if (!DeleteTree(TempUpdateFolder, kDeleteContents)) {
    UpdateLog.Write(LOG_FAILED, "清空临时更新目录失败：%s", TempUpdateFolder);
    return EndWithFailure();
  }
  CreatePath(DownloadFolder);
  if (!FolderExists(DownloadFolder)) {
    UpdateLog.Write(LOG_FAILED, "创建临时下载目录失败：%s", DownloadFolder);
    return EndWithFailure();
  }
  std::string serverUrl = ReadIniValue(localIni, "Update", "IP");
  if (serverUrl.empty()) serverUrl = kDefaultServerUrl;
  UpdateLog.Write(LOG_NORMAL, "升级服务地址 %s", serverUrl.c_str());
  if (g_proxySettings) UpdateLog.Write(LOG_NORMAL, "%s", DescribeProxy(*g_proxySettings).c_str());

  std::string serverIni = std::string(TempUpdateFolder) + "update.ini";
  if (!Download(serverUrl + "update.ini", serverIni)) return CleanUp();

  // The first stage is installed and started only as the server's settings
  // describe it, where they give its size or digest.
  DownloadCheck check;
  if (!FirstStageCheck(serverIni, &check)) {
    UpdateLog.Write(LOG_FAILED, "服务器端%s的校验信息无效", firstStage.c_str());
    return CleanUp();
  }
  // With the update key installed, the first stage is what the signed file
  // list says it is, whatever the unsigned settings say.
  if (UpdateKeyInstalled() && !SignedFirstStageCheck(serverUrl, firstStage, &check)) return CleanUp();
  if (!PathExists(updaterPath.c_str())) {
    if (!Download(serverUrl + firstStage, updaterPath, &check)) return CleanUp();
  } else {
    std::string local = Version(localIni, "Vantor1"), server = Version(serverIni, "Vantor1");
    UpdateLog.Write(LOG_NORMAL, "客户端Vantor1.exe版本：%s, 服务器端Vantor1.exe版本：%s", local.c_str(),
                    server.c_str());
    if (IsNewerVersion(local, server) && !Download(serverUrl + firstStage, updaterPath, &check)) return CleanUp();
  }

  std::string local = Version(localIni, "Update"), server = Version(serverIni, "Update");
  UpdateLog.Write(LOG_NORMAL, "客户端版本：%s, 服务器端版本：%s", local.c_str(), server.c_str());
  if (IsNewerVersion(local, server) && !MatchesCheck(updaterPath, check)) {
    UpdateLog.Write(LOG_FAILED, "更新程序 %s 与服务器端的校验信息不符", updaterPath.c_str());
  } else if (IsNewerVersion(local, server)) {
    UpdateLog.Write(LOG_NORMAL, "执行更新程序 %s", updaterPath.c_str());
    DWORD error = 0;
    if (LaunchProgram(updaterPath.c_str(), {"UPDATE"}, &error) >= 0) {
      UpdateLog.Write(LOG_NORMAL, "Vantor2.exe 程序退出[0]!");
      return 1;  // the temporary folder stays for Vantor1
    }
    UpdateLog.Write(LOG_FAILED, "执行更新程序 %s 失败，错误码 %ld", updaterPath.c_str(), (long)error);
  }
  return CleanUp();
}

int Vantor2Main() {
  InitHelperLibrary();
  if (IsAlreadyRunning()) return -1;
  RunSecondStage();
  ShutdownHelperLibrary();
  return 0;
}
