#pragma once
// What the page frames open of other parts for the charts' object commands
// and the drags: the cost distribution dialog, the broker list dialog and
// the server link's list of the program's file versions. Those parts
// install theirs; until then the stand-ins here answer: no cost dialog (a
// run-log line) and a broker list that knows no broker (the program holds
// no broker table). The version list is the server link's own.
#include <afxwin.h>

#include <functional>
#include <memory>
#include <vector>

struct CompileDragData;

namespace qshell {

// ---- the cost distribution dialog (modal)
void SetCostDistributionDialog(std::function<void(CWnd* parent)> show);
void ShowCostDistributionDialog(CWnd* parent);

// ---- the broker list dialog (one for the program, made on first use)
class BrokerListDialog {
 public:
  virtual ~BrokerListDialog() = default;
  // Takes the broker a drag record names; false when it cannot.
  virtual bool Load(const CompileDragData& record) = 0;
  // Centred over its parent and shown.
  virtual void CenterAndShow() = 0;
};
using BrokerListFactory = std::function<std::unique_ptr<BrokerListDialog>(CWnd* parent)>;
void SetBrokerListFactory(BrokerListFactory factory);
// The program's broker list dialog, made on first use; null when it
// cannot be made.
BrokerListDialog* GetBrokerListDialog(CWnd* parent);
// How often a broker list dialog was made (one for the program).
int BrokerListDialogsMade();
void ReleaseBrokerListDialog();

// ---- the list of the program's file versions
struct FileVersionEntry {
  CString name;     // the module's file name
  CString version;  // its version text, at most 16 characters
};
// Fills `list` (entries made with new, the caller deletes them) with the
// modules of the program folder that carry a version record, as the
// version file "HqVersion.dat" lists them; the file is written anew when it
// is older than the updater program. `write` writes the file whatever its
// age, tells where it went ("文件产生成功: ") and lists nothing. A builder
// set here answers instead (an empty one restores the server link's).
using FileVersionBuilder = std::function<void(std::vector<FileVersionEntry*>& list, bool write)>;
void SetFileVersionBuilder(FileVersionBuilder builder);
void BuildFileVersionList(std::vector<FileVersionEntry*>& list, bool write);

}  // namespace qshell
