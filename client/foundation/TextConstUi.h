/*
 * Gives the program one shared set of CString texts: placeholders, file and folder names, and the
 * names of the lists. Being inline, each constant is a single object however many sources include
 * the header. They are built at run time during start-up, so a static initializer that runs
 * earlier may meet a text that is not built yet. The texts are plain ASCII and constant; joining
 * one with + gives a new string, which is how a longer path is made from them.
 */
#pragma once
// The constants of the shared vocabulary that the windows hold as framework
// strings: list names, a few file and folder names, placeholders.
#include <afx.h>

// Placeholders and the line break of the auto-wrapping tips window.
inline const CString TEXT_NO_VALUE = "--";
// Eight characters, as many as a time such as 09:30:00. It differs from TEXT_NO_VALUE, so a test
// for an absent value has to compare with the placeholder that was actually written.
inline const CString TEXT_NO_TIME = "--:--:--";

// File and folder names.
inline const CString FILE_SHORTCUT_KEY = "ShortCutKey";
inline const CString FOLDER_SIMULATE = "Simulate";
// The one name in this group that carries its extension; the others are bare, so a path built from
// them takes its extension, if it needs one, from elsewhere.
inline const CString FILE_SIMULATE_DATA = "Data.ini";
inline const CString FILE_SGE_OPTIONAL = "SGEOptional";

// Names of the configurable lists (List\<name>.ini).
inline const CString LIST_QtSel = "QtSel";
// The text, not the identifier, selects the file, so it must agree letter by letter with the name
// on disk; changing it here alone would point to another file.
inline const CString LIST_QuDealQtSel = "QuDealQtSel";
// The text QtSel is also the tail of QuDealQtSel and QuQtSel, so list names have to be compared
// whole; a search for the shorter text inside a name would match all three.
inline const CString LIST_QuQtSel = "QuQtSel";
inline const CString LIST_Posi = "Posi";
inline const CString LIST_Fund = "Fund";
inline const CString LIST_MatchFlow = "MatchFlow";
inline const CString LIST_PreOrder = "PreOrder";
inline const CString LIST_SerPreOrder = "SerPreOrder";
inline const CString LIST_MemberNotice = "MemberNotice";
inline const CString LIST_ContractDetails = "ContractDetails";
inline const CString LIST_Store = "Store";
// Lower case as it stands: CString's == is case-sensitive, while Windows file names usually are
// not, so a respelled name could still open the file and yet fail a comparison.
inline const CString LIST_selinstlist = "selinstlist";
inline const CString LIST_instlist = "instlist";
inline const CString LIST_WindVaneInfo = "WindVaneInfo";
inline const CString LIST_DeliveryQt = "DeliveryQt";
inline const CString LIST_QueryForceCosOrder = "QueryForceCosOrder";
inline const CString LIST_TradeState = "TradeState";
inline const CString LIST_ServerPosi = "ServerPosi";
inline const CString LIST_ServerFund = "ServerFund";
inline const CString LIST_ServerStore = "ServerStore";
inline const CString LIST_EntrFlow = "EntrFlow";
inline const CString LIST_ShortCut = "ShortCut";
inline const CString LIST_AcctFundAutoInOutFlow = "AcctFundAutoInOutFlow";
inline const CString LIST_AcctLargeSideDetail = "AcctLargeSideDetail";
inline const CString LIST_AcctDeferPosiDetail = "AcctDeferPosiDetail";
inline const CString LIST_AcctEntrFlow = "AcctEntrFlow";
inline const CString LIST_AcctMatchFlow = "AcctMatchFlow";
inline const CString LIST_AcctEntrFlowHis = "AcctEntrFlowHis";
inline const CString LIST_AcctMatchFlowHis = "AcctMatchFlowHis";
inline const CString LIST_AcctDeferPosiHis = "AcctDeferPosiHis";
inline const CString LIST_AcctStorageHis = "AcctStorageHis";
inline const CString LIST_AcctFundHis = "AcctFundHis";
inline const CString LIST_AcctFundFlow = "AcctFundFlow";
inline const CString LIST_AcctFareDetail = "AcctFareDetail";
inline const CString LIST_AcctForwardPosiHis = "AcctForwardPosiHis";
inline const CString LIST_AcctStorageDetailHis = "AcctStorageDetailHis";
inline const CString LIST_TakeGood = "TakeGood";
inline const CString LIST_AcctHisEffectOffsetApply = "AcctHisEffectOffsetApply";
// AcctHisOffsetApplyFlow and AcctOffsetApplyFlowHis are two different texts, thus two different
// lists. The place of His varies between names (AcctEntrFlowHis, HisAcctFundAutoInOutFlow,
// FpCustHisEntrFlow), so one name cannot be made from another by adding a fixed prefix or suffix.
inline const CString LIST_AcctHisOffsetApplyFlow = "AcctHisOffsetApplyFlow";
inline const CString LIST_AcctOffsetApplyFlow = "AcctOffsetApplyFlow";
inline const CString LIST_ConditionOrderTradeHis = "ConditionOrderTradeHis";
inline const CString LIST_EtfBindListFlowAcct = "EtfBindListFlowAcct";
inline const CString LIST_EtfEntrFlowAcct = "EtfEntrFlowAcct";
inline const CString LIST_EtfEntrFlowAcctHis = "EtfEntrFlowAcctHis";
inline const CString LIST_EtfMatchFlowAcct = "EtfMatchFlowAcct";
inline const CString LIST_EtfMatchFlowAcctHis = "EtfMatchFlowAcctHis";
inline const CString LIST_HisETFStorageFlowQuery = "HisETFStorageFlowQuery";
inline const CString LIST_HisAcctFundAutoInOutFlow = "HisAcctFundAutoInOutFlow";
inline const CString LIST_HisBankCapitalFlow = "HisBankCapitalFlow";
inline const CString LIST_PrepareCoverEntr = "PrepareCoverEntr";
inline const CString LIST_FpCustEntrFlow = "FpCustEntrFlow";
inline const CString LIST_FpCustMatchFlow = "FpCustMatchFlow";
inline const CString LIST_FpCustDelivery = "FpCustDelivery";
inline const CString LIST_FpCustHisEntrFlow = "FpCustHisEntrFlow";
inline const CString LIST_FpCustHisMatchFlow = "FpCustHisMatchFlow";
inline const CString LIST_FpCustHisRefPrice = "FpCustHisRefPrice";
inline const CString LIST_FpCustPrice = "FpCustPrice";
inline const CString LIST_FpCustHisPrice = "FpCustHisPrice";
inline const CString LIST_FpCustRefPrice = "FpCustRefPrice";
inline const CString LIST_FpCustBreach = "FpCustBreach";
inline const CString LIST_FpCustPreDelivery = "FpCustPreDelivery";
inline const CString LIST_FpCustRound = "FpCustRound";
inline const CString LIST_ForexPledgeApple = "ForexPledgeApple";
inline const CString LIST_AcctHisBankForexFlow = "AcctHisBankForexFlow";
inline const CString LIST_CustLastLegalDocument = "CustLastLegalDocument";
inline const CString LIST_ActivityInfo = "ActivityInfo";
inline const CString LIST_CustParticipatedActivity = "CustParticipatedActivity";
inline const CString LIST_CustCanParticipateActivity = "CustCanParticipateActivity";
inline const CString LIST_CustActivitySource = "CustActivitySource";
inline const CString LIST_CustUsedActivityDay = "CustUsedActivityDay";
inline const CString LIST_CustUsedActivityHistory = "CustUsedActivityHistory";
inline const CString LIST_CustActivtiyFlow = "CustActivtiyFlow";
inline const CString LIST_CustCanPurchasePackages = "CustCanPurchasePackages";
inline const CString LIST_CustPurchasedPackages = "CustPurchasedPackages";
inline const CString LIST_CustUsedPackagesDay = "CustUsedPackagesDay";
inline const CString LIST_CustUsedPackagesHistory = "CustUsedPackagesHistory";
inline const CString LIST_CustPurchasedFlow = "CustPurchasedFlow";
inline const CString LIST_CustAdvanceFlowManager = "CustAdvanceFlowManager";
inline const CString LIST_AcctFareFlowQuery = "AcctFareFlowQuery";
inline const CString LIST_AcctDeferShortPreferential = "AcctDeferShortPreferential";
inline const CString LIST_HisDeferFee = "HisDeferFee";
inline const CString LIST_AcctOffsetApplyFlowHis = "AcctOffsetApplyFlowHis";
