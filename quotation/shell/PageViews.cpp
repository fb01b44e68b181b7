#include "quotation/shell/PageViews.h"

namespace qshell {

namespace {
PageViewServices& Services() {
  static PageViewServices services;
  return services;
}
}  // namespace

void InstallPageViews(PageViewServices services) { Services() = std::move(services); }

const PageViewServices& InstalledPageViews() { return Services(); }

}  // namespace qshell
