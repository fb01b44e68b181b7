#pragma once
// The input rules and list fillers the client's dialogs share: edits put into
// one of the fixed rules (digits of a length, letters and digits, positive
// integers, amounts with two decimals, certificate numbers by type), spin
// ranges from an instrument's tick, the password edit with its on-screen
// keyboard, the query dialogs' instrument combo, and combos filled from the
// cached tables and from four offset-collateral queries. Each filler does
// nothing for a combo that is not a window and empties it first; UI thread
// only.
#include <string>
#include <vector>

#include "client/trade/TradeRecords.h"

class CLimitInputEdit;
class CScrollEditEx;
class COskEdit;
class CWndMsgPassHandle;
class CCmbProcode;
class CDataComb;

// Edit presets.
void SetDigitEditLimit6(CLimitInputEdit* edit);
void SetDigitEditLimit6NoPaste(CLimitInputEdit* edit);
void SetDigitEditLimit10(CLimitInputEdit* edit);
void SetDigitEditLimit12(CLimitInputEdit* edit);
void SetDigitEditLimit32(CLimitInputEdit* edit);
void SetAlnumEditLimit10(CLimitInputEdit* edit);
void SetEditLimit12(CLimitInputEdit* edit);
void SetAlnumEditLimit14(CLimitInputEdit* edit);
void SetEditLimit16(CLimitInputEdit* edit);
void SetAlnumEditLimit20(CLimitInputEdit* edit);
void SetEditLimit10(CLimitInputEdit* edit);
void SetIntEditLimit16(CLimitInputEdit* edit);
void SetFloatEditLimit8(CLimitInputEdit* edit);
void SetAmountEditLimit(CLimitInputEdit* edit);
// Letters and digits, as long as the certificate type allows.
int CertNumMaxLength(const std::string& certType);
void LimitCertNumEdit(CLimitInputEdit* edit, const std::string& certType);

// Spin edits.
bool SetSpinRange(CScrollEditEx* spin, int minimum, int maximum, int step);
bool SetAmountSpinRange(CScrollEditEx* spin, int step);
bool SetPriceSpinByTick(CScrollEditEx* spin, const std::string& instId);

void InitPasswordEdit(COskEdit* edit, CWndMsgPassHandle* messagePass);
void SetQueryInstComboOptions(CCmbProcode* combo, bool addEmpty);

// Removes every instrument of the market kind, from the last to the first.
void RemoveInstsOfKind(int kind, std::vector<InstKey>& keys);

// The six order instructions in their order, by code and text.
struct OrderCommand {
  const char* code;
  const char* text;
};
extern const OrderCommand kOrderCommands[6];

// Combo fillers.
void FillOrderCmdCombo(CDataComb* combo, int set, bool addEmpty);
void FillTakeModeCombo(CDataComb* combo);
void FillCityCombo(CDataComb* combo);
void FillStorCombo(CDataComb* combo, const std::string& cityFilter);
void FillSeatCombo(CDataComb* combo, bool addEmpty);
void FillTakeManCombo(CDataComb* combo, bool addEmpty);
void FillInstitutionCombo(CDataComb* combo, bool addEmpty);
void FillOffsetVarietyCombo(CDataComb* combo, bool addEmpty);
void FillOffsetVarietyComboByAcct(CDataComb* combo, bool addEmpty);
void FillEtfVarietyCombo(CDataComb* combo, bool addEmpty, const std::string& businessCode);
void FillOffsetVarietiesCombo(CDataComb* combo, const std::string& goodsId, const std::string& subTypeId, bool query,
                              bool addEmpty);
void FillOffsetSubTypesCombo(CDataComb* combo, const std::string& goodsId, bool query, bool addEmpty);
void FillOffsetGoodsCombo(CDataComb* combo, bool query, bool addEmpty);
void FillOffsetStateCombo(CDataComb* combo, bool query, bool addEmpty);
