#pragma once
// The trading panels that the main window hosts live above the shell: the
// panels folder installs their maker at start (InstallMainPanels), and the
// main window knows them as windows by page kind. Without a maker the main
// window has none of them (a set that makes nothing).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <afxwin.h>

struct OrderParam;

// Asks the main window for the close-position trial (with the order it
// presets, or none).
constexpr UINT kMsgOpenCloseTrial = 1030;
// Command and main-window message: the delivery quotes move between the main
// window's tabs and a window of their own.
constexpr UINT kCommandDeliveryQtPlace = 1070;
// The order the market program proposes for an instrument, told to the
// order panels' group.
constexpr int kGroupOrderProposal = 54;
constexpr UINT kMsgOrderProposal = 3092;

class CMainPanelSet {
 public:
  virtual ~CMainPanelSet() = default;
  // Creates every panel hidden, as a child of the main window, before the
  // main panel builds its layout.
  virtual void Create(CWnd* mainWindow) = 0;
  // The panel of a page kind (0 quotation, 1 trade, 2 storage, 3 funds,
  // 4 positions, 5 pre-orders, 7 order flow, 8 match flow, 9 order boards,
  // 10 multi-quote, 13 conditional orders); null for any other kind.
  virtual CWnd* Page(int kind) = 0;
  // Every panel and the unread-bulletins list, which the main window ends
  // when they float without it.
  virtual std::vector<CWnd*> Windows() = 0;
  // The list of unread bulletins as a window of its own: false when it
  // exists already or could not be made.
  virtual CWnd* UnreadBulletins() = 0;
  virtual bool CreateUnreadBulletins(CWnd* mainWindow) = 0;
  // The delivery quotes page and the close-position trial, made as children
  // of the main window, which keeps them; null when they could not be made.
  virtual CWnd* MakeDeliveryQuotes(CWnd* mainWindow) = 0;
  virtual CWnd* MakeCloseTrial(CWnd* mainWindow) = 0;
  // The position-statistics box of a product, made as a child of the main
  // window, which keeps it; null when it could not be made.
  virtual CWnd* MakeWindVaneBox(const std::string& prodCode, CWnd* mainWindow) = 0;
  // The least width at which such a box shows its parts whole at `height`;
  // 0 when it cannot be narrower than the width the main window gives it.
  virtual int WindVaneLeastWidth(CWnd*, int) { return 0; }
  // Presets a trial made by MakeCloseTrial from an order.
  virtual void PresetCloseTrial(CWnd* trial, const OrderParam& order) = 0;
  // Starts a trial opened without an order (from the menu) on the
  // instrument the panels work on, when it has none yet.
  virtual void StartCloseTrial(CWnd*) {}
};

using MainPanelsMaker = std::function<std::unique_ptr<CMainPanelSet>()>;
void InstallMainPanels(const MainPanelsMaker& maker);
// The installed maker's set, or one that makes nothing.
std::unique_ptr<CMainPanelSet> MakeMainPanels();

// What the program runs beside its windows while they live (the panels'
// demonstration driver): made before the login, ended after the main
// window. Without a maker there is none.
using ProgramCompanionMaker = std::function<std::shared_ptr<void>()>;
void InstallProgramCompanion(const ProgramCompanionMaker& maker);
std::shared_ptr<void> MakeProgramCompanion();
