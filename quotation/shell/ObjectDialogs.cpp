#include "quotation/shell/ObjectDialogs.h"

#include "quotation/datalink/LoginFiles.h"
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

// The server link's version list.
void ListServerVersions(std::vector<FileVersionEntry*>& list, bool write) {
  std::vector<loginfiles::VersionEntry> versions;
  if (!loginfiles::BuildVersionList(write ? nullptr : &versions, write)) return;
  for (const loginfiles::VersionEntry& entry : versions)
    list.push_back(new FileVersionEntry{entry.fileName, CString(entry.version)});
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
  else ListServerVersions(list, write);
}

}  // namespace qshell
