// The rules of the page dialogs.
#include "quotation/views/PageDialogs.h"

#include <string.h>

#include <algorithm>

#include "quotation/foundation/stocks/Pinyin.h"

namespace qviews {

CString PageAbbreviation(const CString& name) {
  if (name.IsEmpty()) return CString();
  char buffer[17] = {0};
  // The last argument packs two numbers: 16 in the high word and the name's length in the low
  // word. The cap at 0xFFFF keeps a very long name from spilling into the high word.
  MakePyjc(name, buffer, (16 << 16) | std::min(name.GetLength(), 0xFFFF));
  buffer[16] = 0;
  return CString(buffer).Left(AbbreviationLimit);
}

// The tests run in a fixed order and the first that fails sets both message and focus, so "a/b"
// with an empty abbreviation reports only the forbidden character. Mode 2 passes unchecked.
PageNameCheck CheckNewPageName(int mode, const CString& name, const CString& abbreviation, bool isSystem,
                               const CString& systemList, bool isOpen) {
  PageNameCheck check;
  if (mode == 2) return check;
  if (name.IsEmpty()) {
    check.message = "页面名称不能为空，请输入。";
    check.focus = NewPageNameBox;
  } else if (name.FindOneOf("\\/:*\"<>|") >= 0) {
    check.message = "页面名称不能包含下列任何字符之一:\r\\/:*\"<>|";
    check.focus = NewPageNameBox;
  } else if (abbreviation.IsEmpty()) {
    check.message = "键盘精灵不能为空，请输入。";
    check.focus = NewPageAbbreviation;
  } else if (isSystem) {
    check.message.Format("\r\n1、抱歉！\" %s \"是系统页面名称，请换一个名称。\r\n\r\n2、%s",
                         static_cast<const char*>(name), static_cast<const char*>(systemList));
    check.focus = NewPageNameBox;
  } else if (isOpen) {
    check.message = "该页面已经打开,无法产生";
    check.focus = NewPageNameBox;
  }
  return check;
}

// Records live as long as this object, even those whose entries were removed earlier, so entries
// still in the list box must not have their data read afterwards.
TabSetList::~TabSetList() {
  for (ItemTemp* record : m_records) delete record;
}

int TabSetList::Add(const CString& text, int value) {
  if (text.IsEmpty()) return -1;
  // the whole text, not its beginning: a tab whose text begins another's
  // is a tab of its own
  int at = m_list.FindStringExact(-1, text);
  // An entry that is already there keeps its record, and the new value is dropped.
  if (at == LB_ERR) {
    auto* record = new ItemTemp{value, text};
    m_records.push_back(record);
    at = m_list.AddString(text);
    m_list.SetItemDataPtr(at, record);
  }
  m_list.SetCurSel(at);
  return at;
}

bool TabSetList::RemoveSelected() {
  const int at = m_list.GetCurSel();
  if (at == LB_ERR) return false;
  m_list.DeleteString(at);
  const int count = m_list.GetCount();
  // Removing index 2 of three entries leaves two, so min(2, 1) selects index 1.
  if (count > 0) m_list.SetCurSel(std::min(at, count - 1));
  return true;
}

void TabSetList::RemoveAll() {
  if (m_list.GetCount() > 0) m_list.ResetContent();
}

bool TabSetList::MoveSelected(int step) {
  const int at = m_list.GetCurSel();
  const int other = at + (step < 0 ? -1 : 1);
  // Without a selection a step down gives other = 0, which passes the range test, so LB_ERR needs
  // its own test.
  if (at == LB_ERR || other < 0 || other >= m_list.GetCount()) return false;
  CString a, b;
  m_list.GetText(at, a);
  m_list.GetText(other, b);
  void* dataA = m_list.GetItemDataPtr(at);
  void* dataB = m_list.GetItemDataPtr(other);
  // Each delete is followed by an insert at the same index, so the second index still holds.
  // Deleting drops the item data, hence the pointers read beforehand.
  m_list.DeleteString(at);
  m_list.InsertString(at, b);
  m_list.SetItemDataPtr(at, dataB);
  m_list.DeleteString(other);
  m_list.InsertString(other, a);
  m_list.SetItemDataPtr(other, dataA);
  m_list.SetCurSel(other);
  return true;
}

std::vector<CString> TabSetList::Texts() const {
  std::vector<CString> texts;
  for (int i = 0; i < m_list.GetCount(); ++i) {
    CString text;
    m_list.GetText(i, text);
    texts.push_back(text);
  }
  return texts;
}

int AddSetName(CComboBox& names, const CString& name) {
  if (name.IsEmpty()) return -1;
  int at = -1;
  for (int i = 0; i < names.GetCount(); ++i) {
    CString text;
    names.GetLBText(i, text);
    // The comparison minds case, so "Abc" and "abc" stay separate names.
    if (text == name) at = i;  // exactly that text
  }
  if (at < 0) at = names.AddString(name);
  names.SetCurSel(at);
  return at;
}

}  // namespace qviews
