#pragma once
// Combos that know their own entries. CDataComb entries carry a text code
// (a string the combo owns per entry), so the owner selects and reads them
// by code; CCmbCtl entries carry an integer code: CCmbQtPriceType lists the
// quotation price types, CCmbCompareType is filled by its owner with the
// comparison operators.
#include <string>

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
