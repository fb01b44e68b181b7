/*
 * Defines named string constants and no functions. Being inline variables, which need C++17, they
 * are one object each for the whole program however many files include the header. The name prefix
 * tells which field or file a value belongs to, and it matters: the text "1" stands for a yes
 * flag, an instruction type, an offset flag, a variety type and more. The compiler cannot notice a
 * constant taken from the wrong group, because all have the same type.
 */
#pragma once
// The shared vocabulary of the trading client: answer codes, separators of
// packed texts, file names, column-file keys, colour and font keys, code-table
// names and coded field values. Every value is compared exactly, byte for
// byte and with case; several are part of stored file formats and keep their
// historical spelling ("CustActivtiyFlow", "clrListSpliter", ...).
//
// Texts are GBK: the separators are two-byte GBK characters.
#include <string>

// Answer codes of trading answers and broadcasts.
inline const std::string ANSWER_OK = "00000000";
// Not equal to ANSWER_OK: a test against one success code rejects the other, so code that may
// receive both has to compare with both.
inline const std::string ANSWER_OK_HJ0000 = "HJ0000";
inline const std::string ANSWER_OK_HJ1180 = "HJ1180";
// Differs from the success code HJ1180 only in the last digit, so a comparison by prefix would
// merge the two.
inline const std::string ANSWER_OPEN_ACCEPTED = "HJ1181";
inline const std::string ANSWER_COND_ORDER_NOT_SENT = "HJ4013";
inline const std::string ANSWER_DAY_REPORT_UNCONFIRMED = "HJ4034";
inline const std::string ANSWER_CLIENT_ERROR = "CE000001";
// Mixed case, unlike the other answer codes; a text converted to upper or lower case no longer
// matches.
inline const std::string ANSWER_LOCAL_ERROR = "Local001";
// Nine characters long, so it equals none of the success codes above.
inline const std::string ANSWER_BROADCAST_OK = "RSP000000";

// Separators of nested values by depth (the nested values keep them as the
// array NESTED_SEPARATORS), and the empty text.
inline const std::string SEP_LEVEL0 = "∧";   // A1 C4: ends every item of a packed list
// Both bytes are 0x80 or above, so a plain byte search can match across two neighbouring
// characters: B0 A3 FC A1 contains A3 FC at offset 1. Split with SplitByString, which accepts
// matches only at character starts.
inline const std::string SEP_LEVEL1 = "｜";  // A3 FC
// The literal holds these two bytes only if the compiler's execution character set is GBK; in
// UTF-8 it would be different bytes and would not match GBK data.
inline const std::string SEP_LEVEL2 = "ˇ";   // A1 A6
// Each depth needs its own separator, because splitting an outer level would otherwise also cut
// the values nested in it.
inline const std::string SEP_LEVEL3 = "¨";   // A1 A7
inline const std::string EMPTY_TEXT = "";

// File names.
inline const std::string FILE_SERVER_DATA = "ServerData.ini";

// Column-file keys (section "Info" of List\<name>.ini and Setting\SGEOptional.ini).
inline const std::string COLUMN_FILE_SECTION = "Info";

inline const std::string COLKEY_AllColumnIDs = "AllColumnIDs";
inline const std::string COLKEY_AllColumnNames = "AllColumnNames";
// Names and widths each have a second key ending in En; the alignments have a single key.
inline const std::string COLKEY_AllColumnNamesEn = "AllColumnNamesEn";
inline const std::string COLKEY_AllColumnWidths = "AllColumnWidths";
inline const std::string COLKEY_AllColumnWidthsEn = "AllColumnWidthsEn";
inline const std::string COLKEY_AllColumnAligns = "AllColumnAligns";
// The spelling Indexs is part of the key, here and in UserColumnIndexs; a corrected spelling would
// not find the entry in existing files.
inline const std::string COLKEY_DefaultColumnIndexs = "DefaultColumnIndexs";
inline const std::string COLKEY_ShowFlag = "ShowFlag";
inline const std::string COLKEY_UserColumnIndexs = "UserColumnIndexs";

// Colour keys of Setting\Color.ini.
inline const std::string CLRKEY_clrText = "clrText";
// Written with a small b, as are clrPricebk and clrListbk, while most other background keys end in
// Bk.
inline const std::string CLRKEY_clrbk = "clrbk";
inline const std::string CLRKEY_clrTitleBarBk = "clrTitleBarBk";
inline const std::string CLRKEY_clrTitleBarText = "clrTitleBarText";
// Not every colour key starts with clr, so the prefix cannot be added or stripped by rule.
inline const std::string CLRKEY_StatusBarBk = "StatusBarBk";
inline const std::string CLRKEY_clrMenuSelBk = "clrMenuSelBk";
inline const std::string CLRKEY_clrMenuSelText = "clrMenuSelText";
inline const std::string CLRKEY_clrAlarm = "clrAlarm";
// Spelled with two t's, whereas clrPriceSpliter and clrListSpliter have one.
inline const std::string CLRKEY_clrSplitter = "clrSplitter";
inline const std::string CLRKEY_clrBrisk = "clrBrisk";
inline const std::string CLRKEY_clrActive = "clrActive";
inline const std::string CLRKEY_clrTabBk = "clrTabBk";
inline const std::string CLRKEY_clrTabSel = "clrTabSel";
inline const std::string CLRKEY_clrTabUnSel = "clrTabUnSel";
inline const std::string CLRKEY_clrTabText = "clrTabText";
inline const std::string CLRKEY_clrTabSelBorder = "clrTabSelBorder";
inline const std::string CLRKEY_clrTabUnSelBorder = "clrTabUnSelBorder";
inline const std::string CLRKEY_PriceBtnText = "PriceBtnText";
// Highlight has a small l here but a capital one in DepthBlockHighLightBorder.
inline const std::string CLRKEY_PriceBtnHighlightText = "PriceBtnHighlightText";
inline const std::string CLRKEY_PriceBtnBorder = "PriceBtnBorder";
inline const std::string CLRKEY_PriceBtnBk = "PriceBtnBk";
inline const std::string CLRKEY_clrTreeTextBk = "clrTreeTextBk";
inline const std::string CLRKEY_BtnStartBk = "BtnStartBk";
inline const std::string CLRKEY_BtnStopBk = "BtnStopBk";
inline const std::string CLRKEY_BtnBorder = "BtnBorder";
inline const std::string CLRKEY_BtnSelBorder = "BtnSelBorder";
inline const std::string CLRKEY_BtnText = "BtnText";
inline const std::string CLRKEY_BtnMouseInText = "BtnMouseInText";
inline const std::string CLRKEY_BlockBk = "BlockBk";
inline const std::string CLRKEY_BlockBorder = "BlockBorder";
// Normal and active prices have one key each, plus a second pair ending in Bottom.
inline const std::string CLRKEY_BlockPriceNormal = "BlockPriceNormal";
inline const std::string CLRKEY_BlockPriceActive = "BlockPriceActive";
inline const std::string CLRKEY_BlockPriceNormalBottom = "BlockPriceNormalBottom";
inline const std::string CLRKEY_BlockPriceActiveBottom = "BlockPriceActiveBottom";
inline const std::string CLRKEY_DepthBlockNormalBorder = "DepthBlockNormalBorder";
inline const std::string CLRKEY_DepthBlockHighLightBorder = "DepthBlockHighLightBorder";
// Ends in a capital BK, the only key here that does.
inline const std::string CLRKEY_CustomInfoBK = "CustomInfoBK";
inline const std::string CLRKEY_CustomInfoText = "CustomInfoText";
inline const std::string CLRKEY_ScrollBarBk = "ScrollBarBk";
inline const std::string CLRKEY_ScrollBarSpin = "ScrollBarSpin";
inline const std::string CLRKEY_ReportSettleBk = "ReportSettleBk";
inline const std::string CLRKEY_DateCtrlTitleBk = "DateCtrlTitleBk";
// These numbers run from 1 to 4, whereas the risk grades further down are six two-digit codes, so
// a grade cannot be appended to form the key.
inline const std::string CLRKEY_RiskDegree1 = "RiskDegree1";
inline const std::string CLRKEY_RiskDegree2 = "RiskDegree2";
inline const std::string CLRKEY_RiskDegree3 = "RiskDegree3";
inline const std::string CLRKEY_RiskDegree4 = "RiskDegree4";
// The price and list keys run in parallel for text, background, even, odd, selected, border and
// splitter. Only the price group has Bull and Bearish, and only the list group has HeadBk.
inline const std::string CLRKEY_clrPriceText = "clrPriceText";
inline const std::string CLRKEY_clrPricebk = "clrPricebk";
inline const std::string CLRKEY_clrPriceEven = "clrPriceEven";
inline const std::string CLRKEY_clrPriceOdd = "clrPriceOdd";
inline const std::string CLRKEY_clrPriceSelected = "clrPriceSelected";
inline const std::string CLRKEY_clrPriceBorder = "clrPriceBorder";
inline const std::string CLRKEY_clrPriceSpliter = "clrPriceSpliter";
inline const std::string CLRKEY_clrPriceBull = "clrPriceBull";
inline const std::string CLRKEY_clrPriceBearish = "clrPriceBearish";
inline const std::string CLRKEY_clrListText = "clrListText";
inline const std::string CLRKEY_clrListbk = "clrListbk";
inline const std::string CLRKEY_clrListHeadBk = "clrListHeadBk";
inline const std::string CLRKEY_clrListEven = "clrListEven";
inline const std::string CLRKEY_clrListOdd = "clrListOdd";
inline const std::string CLRKEY_clrListSelected = "clrListSelected";
inline const std::string CLRKEY_clrListBorder = "clrListBorder";
inline const std::string CLRKEY_clrListSpliter = "clrListSpliter";
inline const std::string CLRKEY_clrEditBorder = "clrEditBorder";
inline const std::string CLRKEY_clrEditHigh = "clrEditHigh";
inline const std::string CLRKEY_clrEditDisable = "clrEditDisable";
inline const std::string CLRKEY_clrGroupBoxLine1 = "clrGroupBoxLine1";
inline const std::string CLRKEY_clrGroupBoxLine2 = "clrGroupBoxLine2";
inline const std::string CLRKEY_clrFrameBorder = "clrFrameBorder";
// Eight keys: text and block, each for buy and sell, each with a Begin and an End colour.
inline const std::string CLRKEY_MultiQtTextBuyBegin = "MultiQtTextBuyBegin";
inline const std::string CLRKEY_MultiQtTextBuyEnd = "MultiQtTextBuyEnd";
inline const std::string CLRKEY_MultiQtTextSellBegin = "MultiQtTextSellBegin";
inline const std::string CLRKEY_MultiQtTextSellEnd = "MultiQtTextSellEnd";
inline const std::string CLRKEY_MultiQtBlockBuyBegin = "MultiQtBlockBuyBegin";
inline const std::string CLRKEY_MultiQtBlockBuyEnd = "MultiQtBlockBuyEnd";
inline const std::string CLRKEY_MultiQtBlockSellBegin = "MultiQtBlockSellBegin";
inline const std::string CLRKEY_MultiQtBlockSellEnd = "MultiQtBlockSellEnd";
// Begins with PF, while the font key FPRound begins with FP; they are two different texts.
inline const std::string CLRKEY_PFRound = "PFRound";
inline const std::string CLRKEY_StartTime = "StartTime";

// Font keys of Setting\Font.ini.
inline const std::string FONTKEY_System = "System";
inline const std::string FONTKEY_SysTitle = "SysTitle";
inline const std::string FONTKEY_MenuFont = "MenuFont";
inline const std::string FONTKEY_BigFont = "BigFont";
inline const std::string FONTKEY_TradeLimit = "TradeLimit";
// Capital C here, but a small one in MultQtProcode.
inline const std::string FONTKEY_ProCode = "ProCode";
inline const std::string FONTKEY_CustomInfoTitle = "CustomInfoTitle";
inline const std::string FONTKEY_CustomInfoContent = "CustomInfoContent";
inline const std::string FONTKEY_TabTitle = "TabTitle";
inline const std::string FONTKEY_SelTabTitle = "SelTabTitle";
inline const std::string FONTKEY_BlockFront = "BlockFront";
inline const std::string FONTKEY_BlockLast = "BlockLast";
inline const std::string FONTKEY_BlockNewPrice = "BlockNewPrice";
inline const std::string FONTKEY_BlockDiffer = "BlockDiffer";
inline const std::string FONTKEY_BlockVolume = "BlockVolume";
inline const std::string FONTKEY_BlockNormal = "BlockNormal";
inline const std::string FONTKEY_BlockDepQtPrice = "BlockDepQtPrice";
inline const std::string FONTKEY_BlockDepQtVolume = "BlockDepQtVolume";
// The font keys say MultQt and the colour keys MultiQt, so a key cannot be carried over from one
// file to the other.
inline const std::string FONTKEY_MultQtProcode = "MultQtProcode";
inline const std::string FONTKEY_MultQtDiff = "MultQtDiff";
inline const std::string FONTKEY_MultQtPriceVolume = "MultQtPriceVolume";
inline const std::string FONTKEY_PriceTable = "PriceTable";
inline const std::string FONTKEY_OtherTable = "OtherTable";
inline const std::string FONTKEY_StatusBar = "StatusBar";
inline const std::string FONTKEY_OwnerDrawFund = "OwnerDrawFund";
inline const std::string FONTKEY_EditFund = "EditFund";
inline const std::string FONTKEY_FPQt = "FPQt";
inline const std::string FONTKEY_FPBalanceTime = "FPBalanceTime";
inline const std::string FONTKEY_FPRound = "FPRound";
inline const std::string FONTKEY_FPEditEnterNum = "FPEditEnterNum";

// Names of the server's code tables.
inline const std::string CODETABLE_paginal_num = "paginal_num";
inline const std::string CODETABLE_b_exch_unit = "b_exch_unit";
inline const std::string CODETABLE_b_variety_type = "b_variety_type";
inline const std::string CODETABLE_b_market_id = "b_market_id";
inline const std::string CODETABLE_b_inst_stat = "b_inst_stat";
// A different table from b_inst_stat, despite the similar name.
inline const std::string CODETABLE_b_q_inst_stat = "b_q_inst_stat";
// Has no b_ prefix, like term_type and sub_fee_code; table names have to be used whole.
inline const std::string CODETABLE_exch_code = "exch_code";
inline const std::string CODETABLE_b_offset_flag = "b_offset_flag";
inline const std::string CODETABLE_b_buyorsell = "b_buyorsell";
inline const std::string CODETABLE_b_deli_flag = "b_deli_flag";
inline const std::string CODETABLE_b_entr_stat = "b_entr_stat";
inline const std::string CODETABLE_b_longorshort = "b_longorshort";
inline const std::string CODETABLE_term_type = "term_type";
inline const std::string CODETABLE_sub_fee_code = "sub_fee_code";
inline const std::string CODETABLE_m_sys_stat = "m_sys_stat";

// Coded values of trade fields.
inline const std::string FLAG_YES = "1";  // option flags and yes answers
inline const std::string FLAG_NO = "0";
// The simulator writes the same letters into buyOrSell for sides 1 and 2.
inline const std::string BS_BUY = "b";                       // side 1
inline const std::string BS_SELL = "s";                      // side 2
// A plain limit order. The values "0" to "2" are limit instructions and "3" to "5" market
// instructions.
inline const std::string ORDER_INSTR_LIMIT = "0";            // 普通限价指令
// Fill or kill: the order is filled completely at once or cancelled.
inline const std::string ORDER_INSTR_LIMIT_FOK = "1";        // 限价FOK指令
// Fill and kill: whatever can be filled at once is filled and the rest is cancelled.
inline const std::string ORDER_INSTR_LIMIT_FAK = "2";        // 限价FAK指令
// A market order whose unfilled remainder turns into a limit order.
inline const std::string ORDER_INSTR_MARKET_TO_LIMIT = "3";  // 市价剩余转限价指令
inline const std::string ORDER_INSTR_MARKET_FOK = "4";       // 市价FOK指令
inline const std::string ORDER_INSTR_MARKET_FAK = "5";       // 市价FAK指令
// Normal. The grades grow more severe from here down, and since all have two digits, comparing
// them as text gives the same order as comparing them as numbers.
inline const std::string RISK_GRADE_NORMAL = "11";           // 正常
// Margin call: the customer has to add funds.
inline const std::string RISK_GRADE_CALL_MARGIN = "21";      // 追保
// Relative forced liquidation, the milder of the two liquidation grades.
inline const std::string RISK_GRADE_RELATIVE_FORCE = "31";   // 相对强平
inline const std::string RISK_GRADE_ABSOLUTE_FORCE = "41";   // 绝对强平
inline const std::string RISK_GRADE_BLOWN = "51";            // 爆仓
// Debt collection, the last grade.
inline const std::string RISK_GRADE_CALL_DEBT = "61";        // 追债
inline const std::string EXCH_CODE_KIND1_BUY = "4011";
inline const std::string EXCH_CODE_KIND1_SELL = "4012";
inline const std::string EXCH_CODE_KIND2_BUY = "4021";
inline const std::string EXCH_CODE_KIND2_SELL = "4022";
inline const std::string EXCH_CODE_KIND3_BUY = "4041";
inline const std::string EXCH_CODE_KIND3_SELL = "4042";
// From here the pattern turns: for kind 4 the sell code is the lower one, while the other kinds
// have buy first. A code therefore cannot be computed from kind and side.
inline const std::string EXCH_CODE_KIND4_SELL = "4043";
inline const std::string EXCH_CODE_KIND4_BUY = "4044";
inline const std::string EXCH_CODE_KIND8_BUY = "4045";
inline const std::string EXCH_CODE_KIND8_SELL = "4046";
inline const std::string EXCH_CODE_KIND9_BUY = "4047";
inline const std::string EXCH_CODE_KIND9_SELL = "4048";
inline const std::string EXCH_CODE_KIND10_BUY = "4110";
// Two above its buy code, where the other pairs are one apart.
inline const std::string EXCH_CODE_KIND10_SELL = "4112";
// One code without a side or kind in its name, unlike the pairs above.
inline const std::string EXCH_CODE_CANCEL = "4061";
// The leading zero is part of the value; passing it through an integer would turn "020" into "20",
// which no longer matches.
inline const std::string ETF_SUBSCRIBE = "020";
inline const std::string ETF_PURCHASE = "022";
inline const std::string ETF_REDEEM = "024";
// Two characters with a leading zero, so "00" does not equal "0". The listed values have gaps.
inline const std::string INST_STAT_00 = "00";
inline const std::string INST_STAT_01 = "01";
inline const std::string INST_STAT_02 = "02";
inline const std::string INST_STAT_03 = "03";
inline const std::string INST_STAT_05 = "05";
inline const std::string INST_STAT_60 = "60";
inline const std::string INST_STAT_99 = "99";
inline const std::string FEE_CODE_101 = "101";
inline const std::string FEE_CODE_102 = "102";
inline const std::string FEE_CODE_103 = "103";
inline const std::string FEE_CODE_104 = "104";
inline const std::string FEE_CODE_105 = "105";
inline const std::string FEE_CODE_106 = "106";
inline const std::string FEE_CODE_108 = "108";
inline const std::string FEE_CODE_125 = "125";
inline const std::string FEE_CODE_401 = "401";
inline const std::string FEE_CODE_402 = "402";
inline const std::string FEE_CODE_403 = "403";
inline const std::string FEE_CODE_404 = "404";
inline const std::string FEE_CODE_411 = "411";
inline const std::string FEE_CODE_412 = "412";
inline const std::string FP_STATE_1 = "1";
inline const std::string FP_STATE_2 = "2";
inline const std::string FP_STATE_3 = "3";
inline const std::string FP_STATE_4 = "4";
inline const std::string FP_STATE_5 = "5";
inline const std::string FP_STATE_6 = "6";
inline const std::string FP_STATE_7 = "7";
inline const std::string FP_STATE_8 = "8";
inline const std::string FP_STATE_9 = "9";
// The states go on with small letters after "9", so they cannot be handled as decimal numbers, and
// a capital "A" does not match.
inline const std::string FP_STATE_a = "a";
inline const std::string FP_STATE_b = "b";
// Differs from BS_BUY only in case, so a comparison that ignores case would confuse the two.
inline const std::string PREORDER_MARKER = "B";  // saved conditional-order records
// The simulator's OffsetText produces these five values, for kinds 3, 4, 7, 5 and 6 in that order.
inline const std::string OFFSET_FLAG_0 = "0";
inline const std::string OFFSET_FLAG_1 = "1";
inline const std::string OFFSET_FLAG_2 = "2";
inline const std::string OFFSET_FLAG_3 = "3";
inline const std::string OFFSET_FLAG_4 = "4";
inline const std::string VARIETY_TYPE_1 = "1";
inline const std::string VARIETY_TYPE_2 = "2";
inline const std::string VARIETY_TYPE_3 = "3";
inline const std::string VARIETY_TYPE_4 = "4";
// The order was successfully reported to the second-level system.
inline const std::string ENTR_STAT_SECOND_LEVEL = "1";  // 报入二级系统成功
// The small letter o, not a zero: reported to the first-level system.
inline const std::string ENTR_STAT_FIRST_LEVEL = "o";   // 报入一级系统成功
inline const std::string ENTR_STAT_MATCHED = "c";       // 已成交
inline const std::string ENTR_STAT_CANCELLED = "d";     // 已撤销
inline const std::string ENTR_STAT_FAILED = "2";
inline const std::string ENTR_STAT_P = "p";  // still open
// The same letter as BS_SELL and CERT_TYPE_s; only the field it comes from tells them apart.
inline const std::string ENTR_STAT_S = "s";  // final
inline const std::string CERT_TYPE_1 = "1";
inline const std::string CERT_TYPE_2 = "2";
inline const std::string CERT_TYPE_3 = "3";
// From here the types are small letters instead of digits, so the field has to stay text.
inline const std::string CERT_TYPE_s = "s";
inline const std::string CERT_TYPE_h = "h";
inline const std::string CERT_TYPE_w = "w";
inline const std::string CERT_TYPE_x = "x";
inline const std::string CERT_TYPE_t = "t";
inline const std::string CERT_TYPE_j = "j";
inline const std::string CERT_TYPE_y = "y";

// Name of the conditional-order timer of the timer manager.
inline const std::string TIMER_PRE_ORDER = "PreOrderTimer";
