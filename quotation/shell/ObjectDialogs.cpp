#include "quotation/shell/ObjectDialogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/paths.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace qshell {
namespace {

// made on first use: the tool dialogs install theirs while the program's
// statics are still being made (a factory made after them would be empty)
std::function<void(CWnd*)>& CostDialog() {
  static std::function<void(CWnd*)> dialog;
  return dialog;
}
BrokerListFactory& BrokerFactory() {
  static BrokerListFactory factory;
  return factory;
}
std::unique_ptr<BrokerListDialog> g_brokerList;
int g_brokerListsMade = 0;
FileVersionBuilder& VersionBuilder() {
  static FileVersionBuilder builder;
  return builder;
}

// The program holds no broker table: no record names a broker it knows.
class BrokerListStandIn : public BrokerListDialog {
 public:
  bool Load(const CompileDragData&) override { return false; }
  void CenterAndShow() override {}
};

// The program folder's files by name, size and time; nothing is written
// (the version file's layout is the server link's).
void ListProgramFiles(std::vector<FileVersionEntry*>& list, bool) {
  std::string folder = platform::NativePath(GetProgramPath());
  if (!folder.empty() && folder.back() != '/') folder += '/';
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    struct stat st;
    if (stat((folder + entry->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    auto* version = new FileVersionEntry;
    version->name = entry->d_name;
    version->size = uint64_t(st.st_size);
    version->modified = st.st_mtime;
    list.push_back(version);
  }
  closedir(dir);
}

}  // namespace

void SetCostDistributionDialog(std::function<void(CWnd* parent)> show) { CostDialog() = std::move(show); }

void ShowCostDistributionDialog(CWnd* parent) {
  if (CostDialog()) CostDialog()(parent);
  else WriteRunLog("the cost distribution dialog is not part of this program");
}

void SetBrokerListFactory(BrokerListFactory factory) { BrokerFactory() = std::move(factory); }

BrokerListDialog* GetBrokerListDialog(CWnd* parent) {
  if (!g_brokerList) {
    g_brokerList = BrokerFactory() ? BrokerFactory()(parent) : std::make_unique<BrokerListStandIn>();
    if (g_brokerList) ++g_brokerListsMade;
  }
  return g_brokerList.get();
}

int BrokerListDialogsMade() { return g_brokerListsMade; }

void ReleaseBrokerListDialog() { g_brokerList.reset(); }

void SetFileVersionBuilder(FileVersionBuilder builder) { VersionBuilder() = std::move(builder); }

void BuildFileVersionList(std::vector<FileVersionEntry*>& list, bool write) {
  if (VersionBuilder()) VersionBuilder()(list, write);
  else ListProgramFiles(list, write);
}

}  // namespace qshell
