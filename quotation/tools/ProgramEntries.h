#pragma once
// The external programs of the menu and the registry values through which
// the program publishes its main window.
// - An external program is the entry of its command id (28902 to 28912)
//   in the profile's section "外部程序": "name;path;parameters;number;
//   folder;flags" (only the parts present are taken; fewer than two parts
//   is no entry). The flag 0x2 keeps an entry out of the menu.
// - WriteWindowRegistry writes "Handle" (the main window's 32-bit id, in
//   decimal), "Name" (the module path) and, for a non-empty title, "Title"
//   (the application title, " - [", the title and "]", or the application
//   title alone when the two are equal) under HKEY_CURRENT_USER
//   "Software\QvInfo\TesselClient\".
// Main thread only.
#include <afxwin.h>
#include <stdint.h>

constexpr UINT FirstExternalProgram = 28902, LastExternalProgram = 28912;
constexpr const char* ExternalProgramsSection = "外部程序";

struct ExternalProgramEntry {
  uint32_t flags = 48;
  CString name, path, parameters, number, folder;

  ExternalProgramEntry() { ApplyDefaults(); }
  // "[无标题]" for no name, "无" for no path, parameters or number, and
  // the folder of a path with a drive, else "无" (or the path "无").
  void ApplyDefaults();
  bool IsRunnable() const;
};

// The entry of a command id into `entry` (when given); its name, empty
// when the id has no entry (then the record is unchanged).
CString ReadExternalProgram(UINT id, ExternalProgramEntry* entry);
// Appends 28902 to 28911 with their names, leaving out hidden entries and
// ids without an entry; the number of items appended.
int AppendExternalProgramMenu(CMenu* menu);

constexpr const char* WindowRegistryKey = "Software\\QvInfo\\TesselClient\\";
// 1 when "Title" was written; 0 for an empty title or a key that cannot be
// opened or made.
int WriteWindowRegistry(const char* title);
