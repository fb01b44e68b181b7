// The openers of the analysis tools, by request code.
#include "formulary/manager/AnalysisTools.h"

#include <map>

#include "formulary/engine/LineRecords.h"

namespace {

std::map<WORD, AnalysisOpener>& Openers() {
  static std::map<WORD, AnalysisOpener> openers;  // made on first use: tools install while the library loads
  return openers;
}

}  // namespace

void InstallAnalysisOpener(WORD code, AnalysisOpener opener) {
  if (opener) Openers()[code] = opener;
  else Openers().erase(code);
}

AnalysisOpener FindAnalysisOpener(WORD code) {
  const std::map<WORD, AnalysisOpener>& openers = Openers();
  for (WORD key : {code, static_cast<WORD>(code & 0xF00), static_cast<WORD>(code & 0xF000)}) {
    if (!key) continue;
    auto found = openers.find(key);
    if (found != openers.end()) return found->second;
  }
  return nullptr;
}

intptr_t OpenAnalysisTool(CDlgFormulaMan* manager, intptr_t arg, ExpressRequest& request) {
  AnalysisOpener opener = FindAnalysisOpener(request.m_wCode);
  return opener ? opener(manager, arg, request) : 0;
}
