#pragma once
// The system's own libraries ("User32.DLL", "Kernel32.dll", ...): programs
// that look a function up by name in one of them (LoadLibrary or
// GetModuleHandle, then GetProcAddress) get what the layer that implements
// it registered here. Such a module has no file; its handle is the layer's
// own and FreeLibrary on it does nothing.
#include "platform/wintypes.h"

namespace platform {
// Registers `fn` as the export `name` of the system library `module`
// (matched without regard to case, with or without ".dll"). Returns true,
// so that a layer can register from a static initialiser.
bool RegisterSystemProc(const char* module, const char* name, void* fn);
}  // namespace platform
