// The program's start of the settings' dialogs: gives the pages the dialogs
// they open while the program's objects are constructed.
#include "quotation/settings/BlockWizard.h"
#include "quotation/settings/DataDialogs.h"
#include "quotation/settings/DataDownload.h"
#include "quotation/settings/DataJobs.h"
#include "quotation/settings/GannParamDialogs.h"
#include "quotation/settings/IndexStripDialog.h"
#include "quotation/settings/LineStyles.h"
#include "quotation/settings/TableSettings.h"
#include "quotation/settings/ParamDialogs.h"
#include "quotation/settings/SystemSettings.h"

namespace {

const bool g_settingsInstalled =
    (InstallDataDialogs(), InstallBlockWizard(), InstallDataDownload(), InstallDataJobs(), InstallIndexStripDialog(),
     InstallTableSettings(), InstallParamDialogs(), InstallGannParamDialogs(), InstallSystemSettings(),
     linestyles::InstallLinePropertySheet(), true);

}  // namespace
