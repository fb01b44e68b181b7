#pragma once
// The framework's core classes (no windows): strings, collections, run-time
// classes, archives, files, times, exceptions and synchronisation objects.
#include "mfc/core/afxbase.h"
#include "mfc/core/cstring.h"
#include "mfc/core/object.h"
#include "mfc/core/except.h"
#include "mfc/core/time.h"
#include "mfc/core/archive.h"
#include "mfc/core/file.h"
#include "mfc/core/coll.h"
#include "mfc/core/sync.h"
