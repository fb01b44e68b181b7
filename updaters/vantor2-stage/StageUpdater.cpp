// Vantor2-stage.
#include "StageUpdater.h"

#include <windows.h>

#include <stdio.h>
#include <sys/stat.h>

#include <vector>

#include "UpdateHelpers.h"
#include "platform/paths.h"

namespace {
// Carries out one staging pass: the settings are read once into a StageSettings, which the log,
// replace and start steps take unchanged. The replacement comes before the start, so the main
// program begins after the updater has been swapped. Neither step reports failure to the other: a
// failed copy is logged and the start is still tried. File names from the settings must pass
// IsConfinedRelativePath before they become a path to replace or launch.
constexpr int kValueSize = 260;
constexpr DWORD kEndWaitMs = 5000;

// A missing file or key gives "", and a value is cut at 259 characters, since the buffer also
// holds the terminating zero.
std::string Read(const std::string& file, const char* key) {
  char value[kValueSize] = "";
  GetPrivateProfileStringA("Update", key, "", value, sizeof value, file.c_str());
  return value;
}
}  // namespace

StageSettings ReadStageSettings(const std::string& programFolder) {
  StageSettings s;
  s.programFolder = programFolder;
  if (s.programFolder.empty()) SplitModulePath(&s.programFolder, nullptr);
  std::string file = s.programFolder + "update.ini";
  if (!PathExists(file.c_str())) file = s.programFolder + "update.txt";
  s.firstStage = Read(file, "Vantor1");
  // Cuts off arguments: "Vantor1.exe -x" becomes "Vantor1.exe". Without a blank, find gives npos
  // and the whole value stays.
  s.firstStage = s.firstStage.substr(0, s.firstStage.find(' '));
  if (s.firstStage.empty() || !IsConfinedRelativePath(s.firstStage)) s.firstStage = "Update.exe";
  s.mainProgram = Read(file, "AppName");
  // With the name cleared, StartMainProgram does nothing unless CallAppStr gives a command.
  if (!IsConfinedRelativePath(s.mainProgram)) s.mainProgram.clear();
  s.startCommand = Read(s.programFolder + "Update.ini", "CallAppStr");
  return s;
}

void WriteStageLog(const StageSettings& settings, const std::string& text) {
  std::string path = platform::NativePath((settings.programFolder + "log.txt").c_str());
  struct stat st;
  // Tested before writing, so one entry may carry the log past the cap; the next call then starts
  // it afresh with "wb".
  bool tooLarge = stat(path.c_str(), &st) == 0 && st.st_size > kStageLogCap;
  FILE* f = fopen(path.c_str(), tooLarge ? "wb" : "ab");
  if (!f) return;
  SYSTEMTIME t;
  GetLocalTime(&t);
  fprintf(f, "%04d-%02d-%02d %02d:%02d:%02d\t%s\r\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
          text.c_str());
  fclose(f);
}

void ReplaceStagedVantor1(const StageSettings& settings) {
  std::string staged = settings.programFolder + "update\\" + settings.firstStage;
  WriteStageLog(settings, "Vantor2 查找文件");
  WriteStageLog(settings, staged);
  bool exists = PathExists(staged.c_str());
  WriteStageLog(settings, exists ? "FileExist=1" : "FileExist=0");
  if (!exists) return;
  WriteStageLog(settings, "检测到Vantor1需要升级");
  std::string destination = settings.programFolder + settings.firstStage;
  // Only the updater of this install is ended, found by its full path.
  LONG pid = FindProcessByPath(destination.c_str());
  if (pid >= 0) {
    WriteStageLog(settings, "关闭Vantor1进程");
    EndProcess((DWORD)pid, kEndWaitMs, kEndWaitMs);
  }
  WriteStageLog(settings, "复制" + staged + "到" + destination);
  // Copied beside the destination, then renamed over it; the staged file
  // goes only when the copy took its place.
  std::string copy = destination + ".upd-new";
  bool ok = CopyFileA(staged.c_str(), copy.c_str(), FALSE) != 0;
  if (ok) {
    // Done before the rename, while the old file is still there to take the mode from.
    KeepFileMode(destination.c_str(), copy.c_str());
    ok = MoveFileExA(copy.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  if (!ok) DeleteFileA(copy.c_str());
  WriteStageLog(settings, ok ? "复制文件成功" : "复制文件失败");
  if (ok) DeleteFileA(staged.c_str());
}

void StartMainProgram(const StageSettings& settings) {
  // CallAppStr wins over AppName: Corvane.exe "a b" UUPDATE gives the program Corvane.exe with the
  // arguments "a b" and "UUPDATE".
  std::string command = settings.startCommand.empty() ? settings.mainProgram : settings.startCommand;
  if (command.empty()) return;
  // The command is split by the Windows rules into the program and its
  // arguments, which are passed as they are; no shell sees them.
  char** argv = nullptr;
  int count = SplitCommandLine(command.c_str(), &argv);
  if (count <= 0) {
    FreeCommandLine(argv);
    return;
  }
  // Program and arguments are copied into strings here because argv is freed next.
  std::string program = argv[0];
  std::vector<std::string> arguments(argv + 1, argv + count);
  FreeCommandLine(argv);
  if (!IsConfinedRelativePath(program)) return;
  std::string path = settings.programFolder + program;
  if (FindProcessByPath(path.c_str()) >= 0) return;
  WriteStageLog(settings, "启动主程序：" + settings.programFolder + command);
  DWORD error = 0;
  LaunchProgram(path.c_str(), arguments, &error);
}

int RunStage(const std::string& programFolder) {
  StageSettings settings = ReadStageSettings(programFolder);
  WriteStageLog(settings, "Vantor2启动");
  ReplaceStagedVantor1(settings);
  StartMainProgram(settings);
  return 0;
}
