#pragma once
// Vantor2-stage: the staging build of the second stage. When the folder
// "update" of the program folder holds a new first-stage updater, it ends
// that updater if it runs (the one of this install, by its path), moves the
// staged file into the program folder, and then starts the main program of
// its settings unless it runs. It shows nothing and logs to "log.txt".
#include <string>

struct StageSettings {
  std::string programFolder;  // with trailing backslash
  std::string firstStage;     // file name of the first-stage updater
  std::string mainProgram;    // file name of the main program
  std::string startCommand;   // command line of the main program, relative to the program folder
};

constexpr long long kStageLogCap = 10485760;  // 10 MiB

StageSettings ReadStageSettings(const std::string& programFolder);
void WriteStageLog(const StageSettings& settings, const std::string& text);
void ReplaceStagedVantor1(const StageSettings& settings);
void StartMainProgram(const StageSettings& settings);
// The whole program for the folder (the executable's when empty).
int RunStage(const std::string& programFolder = "");
