# Sources that clash with a neighbour when the unity build (SUITE_UNITY)
# compiles them in one batch: helpers, constants or types of the same name in
# anonymous namespaces or at file scope, macros of the same name. Each listed
# source compiles on its own, as without the unity build, in the folder whose
# targets compile it.
suite_unity_skip(client/business CityInfoMgr.cpp CodeTableMgr.cpp CustPosiCache.cpp InstRecords.cpp
  OrderLimits.cpp QuoteCache.cpp StopPLMgr.cpp StorInfoMgr.cpp)
suite_unity_skip(client/controls BaseDialog.cpp KeyBoard.cpp LimitInputEdit.cpp MyTabCtrl.cpp RMBEdit.cpp
  TipsCombox.cpp VerCodeCtrl.cpp)
suite_unity_skip(client/fixing FPTradeDlg.cpp ReferencePriceDlg.cpp)
suite_unity_skip(client/foundation SeatSwitch.cpp)
suite_unity_skip(client/panels BriskBuyDlg.cpp ClosePosTrialDlg.cpp DeliveryQtDlg.cpp EntryFlowDlg.cpp
  FundDlg.cpp MultiQtDlg.cpp OrderBoards.cpp PosiDlg.cpp PreOrderFlowDlg.cpp PreOrderSettingDlg.cpp
  QuotationDlg.cpp StoreDlg.cpp TradeDlg.cpp)
suite_unity_skip(client/pledge EtfBindDlg.cpp EtfTradeDlg.cpp ForexPledgeCancelDlg.cpp ForexSettlementDlg.cpp
  ImpawnCancelDetailDlg.cpp ImpawnCancelDlg.cpp LendDlg.cpp LendReturnDetailDlg.cpp LendReturnDlg.cpp
  LendTakeDetailDlg.cpp LendTakeSheetFlowDlg.cpp OffsetDlgs.cpp)
suite_unity_skip(client/queries ActivityQuery.cpp CustomerPoints.cpp ListDataBase.cpp ListModelDlg.cpp
  MemberNoticeQuery.cpp UnPageQuery.cpp)
suite_unity_skip(client/services AcctVerifyDlg.cpp BusiTypeDlg.cpp ChangeInfo.cpp CloseAcctDlg.cpp
  ContactMaint.cpp CusInfoModifyDlg.cpp FundAccountDlg.cpp LegalDocSignDlg.cpp LegalDocs.cpp
  QueryLegalDocSignFlowDlg.cpp ResetLoginPwdDlg.cpp ResetTakeGoodPswDlg.cpp RiskResultDlg.cpp TakeGoodDlg.cpp
  TakeRules.cpp TransferFundAcctMaintain.cpp TransferFundDlg.cpp UserInfoDlg.cpp UserManageDlg.cpp
  UserPermissionDlg.cpp)
suite_unity_skip(client/settings FontSettingDlg.cpp OptionTipsAndFeedBackDlg.cpp SetColumnDlg.cpp)
suite_unity_skip(client/shell CorvaneDlg.cpp PromptWindows.cpp ServiceWindows.cpp)
suite_unity_skip(client/trade TradeSteps.cpp)
suite_unity_skip(formulary/engine BlockFunctions.cpp ChoiceFunctions.cpp Drawing.cpp LastBarsFunctions.cpp
  SourceFunctions.cpp TechnicalFunctions.cpp WindowFunctions.cpp)
suite_unity_skip(platform/controls src/combobox.cpp src/edit.cpp src/header.cpp src/listbox.cpp
  src/listview.cpp src/progress.cpp src/rebar.cpp src/richedit.cpp src/scrollbar.cpp src/statusbar.cpp
  src/tab.cpp src/toolbar.cpp src/tooltips.cpp src/trackbar.cpp src/treeview.cpp src/updown.cpp
  tests/controls_test.cpp tests/draglist_test.cpp tests/edit_balloon_test.cpp tests/richedit_test.cpp)
suite_unity_skip(platform/gdi tests/blit_test.cpp tests/image_test.cpp tests/text_test.cpp)
suite_unity_skip(platform/mfc src/ui/view.cpp)
suite_unity_skip(platform/user src/present_sync.cpp)
suite_unity_skip(quotation/chart Bars.cpp CostDistribution.cpp FormulaShared.cpp Pane.cpp RequestBatch.cpp
  ViewServices.cpp)
suite_unity_skip(quotation/controls dialogs/BaseDialog.cpp palette/CutPageBox.cpp)
suite_unity_skip(quotation/datalink DayImport.cpp MassDataFile.cpp StoreAnswers.cpp StoreSaves.cpp
  tests/store_answer_benchmark.cpp)
suite_unity_skip(quotation/foundation helpers/Periods.cpp stocks/HongKongData.cpp stocks/Pinyin.cpp
  stocks/StockManager.cpp tests/hongkong_test.cpp)
suite_unity_skip(quotation/grid GridDrag.cpp GridMetrics.cpp TableFills.cpp TableHost.cpp TableInput.cpp
  TableRequests.cpp TableRows.cpp)
suite_unity_skip(quotation/indicators FormulaEvaluator.cpp tests/engine_support.cpp)
suite_unity_skip(quotation/kline FormulaBridge.cpp GannAnalysis.cpp SharedSource.cpp)
suite_unity_skip(quotation/panels DefFinance.cpp DefRightPanels.cpp)
suite_unity_skip(quotation/reports GridTableReport.cpp ReportAnalysisGrid.cpp TableBaseWndReportAnalysis.cpp)
suite_unity_skip(quotation/shell CalcWorkers.cpp ChildFrameDrag.cpp FrameMarketCommands.cpp PageViews.cpp)
suite_unity_skip(quotation/trend IndexPanes.cpp StockTrendAnswers.cpp StockTrendOverlays.cpp
  TrendDataSource.cpp TrendSubFigures.cpp TrendTips.cpp)
suite_unity_skip(quotation/views PageInfoSetting.cpp PagePanes.cpp ProgramViews.cpp ViewCutPageCommands.cpp)
suite_unity_skip(sim/tradesrv fixing.cpp pledges.cpp)
suite_unity_skip(updaters/common UpdateLists.cpp)
suite_unity_skip(utility tests/exports_test.cpp)
