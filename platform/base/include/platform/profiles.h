#pragma once
// Profile-file operations of the layer that Windows does not have, beside
// the Windows profile functions of winbase.h.
#include "platform/wintypes.h"

// Moves the named sections (any letter case), in the order named, to the end
// of a profile file in one atomic write, their lines byte for byte; sections
// not named keep their places and names without a section are passed over.
// TRUE when nothing needed to move; FALSE with the last error set otherwise.
BOOL PlatformMoveProfileSectionsToEnd(LPCSTR lpFileName, const LPCSTR* names, int count);
