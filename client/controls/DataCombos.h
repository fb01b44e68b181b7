#pragma once
// Combos that know their own entries. CDataComb entries carry a text code
// (a string the combo object owns per entry, so the codes go with the object
// whatever order its window and list are destroyed in), so the owner selects
// and reads them by code: CCmbVariety lists the delivery varieties, CCmbTradeType the trade
// codes of an instrument kind and CCmbCodeTable the codes of one code table,
// each from the business caches. CCmbCtl entries carry an integer code:
// CCmbQtPriceType lists the quotation price types, CCmbCompareType is filled
// by its owner with the comparison operators.
#include <memory>
#include <string>
#include <vector>

#include "client/controls/BaseComboBox.h"

// Posted to the parent when the price type changes (wParam the combo).
constexpr UINT kMsgPriceTypeChanged = 3093;
// The price type read from a price-type combo with nothing selected.
constexpr int kPriceTypeNone = 26;

// Whether a trade code of the code table "exch_code" is listed for the
// instrument kind (7 every kind).
bool IsTradeCodeListed(int instrumentKind, const std::string& code);

class CDataComb : public CBaseComboBox {
 public:
  // Inserts the text at the index with a copy of the code as its data.
  int InsertItem(int index, const char* text, const char* code);
  virtual void FreeItemData();
  void ClearItems();
  // The code of the selected entry; empty when nothing is selected.
  const std::string& GetCurData() const;
  bool SelectByData(const std::string& code);
  void DeleteByData(const std::string& code);

 protected:
  const std::string* CodeAt(int index) const;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The codes the entries point at, in no particular order.
  std::vector<std::unique_ptr<std::string>> m_codes;
};

// The delivery varieties of the variety table: name shown, id as the code.
class CCmbVariety : public CDataComb {
 public:
  void SetAddEmpty(bool addEmpty) { m_addEmpty = addEmpty; }
  void FillItems() override;

 private:
  unsigned char m_addEmpty = 0;
};

// The trade codes of code table "exch_code" that an instrument kind offers
// (7 every kind); message 3025 chooses the kind (lParam when wParam is not
// 0, else 7) and lists again.
class CCmbTradeType : public CDataComb {
 public:
  void SetAddEmpty(bool addEmpty) { m_addEmpty = addEmpty; }
  void SetInstKind(int kind) { m_instKind = kind; }
  int GetInstKind() const { return m_instKind; }
  void FillItems() override;

 protected:
  afx_msg LRESULT OnInstrumentKindChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int m_instKind = 7;
  unsigned char m_addEmpty = 1;
};

// The codes of one code table, in table order, below an empty entry when the
// flag is set. The type is set before the window is created or subclassed.
class CCmbCodeTable : public CDataComb {
 public:
  void SetCodeType(const std::string& type, bool addEmpty);
  // Selects the entry of the code; nothing changes when none has it.
  void SelectCode(const std::string& code);
  std::string GetCurCode() const { return GetCurData(); }
  void FillItems() override;

 private:
  std::string m_codeType;
  unsigned char m_addEmpty = 1;
};

class CCmbCtl : public CBaseComboBox {
 protected:
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};

class CCmbQtPriceType : public CCmbCtl {
 public:
  // Price-type sets: last, ask 1 and bid 1; the latest ask and bid.
  static constexpr int kSetQuote = 0;
  static constexpr int kSetLatest = 1;

  void SetMode(int set);
  int GetCurPriceType() const;
  void FillItems() override;

 protected:
  afx_msg BOOL OnSelChange();
  DECLARE_MESSAGE_MAP()

 protected:
  int m_set = kSetQuote;
};

class CCmbCompareType : public CCmbCtl {};
