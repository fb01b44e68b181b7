#pragma once
// The files and tables the simulated server sends after a login when
// started with --login-files: a block file, a formula file, a plug-in
// file, a communication settings push and ex-rights records.
#include <vector>

#include "sim/quotesrv/protocol.h"

namespace quotesrv {

void AppendLoginFiles(std::vector<Bytes>& answers);

}  // namespace quotesrv
