#pragma once
// Opening a document or a link with the desktop's opener. Only an existing
// regular file or an http/https URL is accepted; it is handed over as one
// separate argument, never through a shell.
#include <string>

namespace platform {

// True when the opener was started for the target.
bool OpenDocument(const std::string& target);
// Whether an opener program can be found ($PLATFORM_OPENER, else xdg-open
// on the PATH).
bool HasOpener();

}  // namespace platform
