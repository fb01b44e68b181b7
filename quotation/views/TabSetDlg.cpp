// The tab-set dialogs: the tree of available tabs, the chosen list and
// its operations, the name of a new set.
#include "quotation/views/TabSetDlg.h"

using namespace qviews;

// ---- CNewTabDlg

void CNewTabDlg::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Text(dx, NewTabName, m_strName);
}

BOOL CNewTabDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  if (auto* edit = static_cast<CEdit*>(GetDlgItem(NewTabName))) {
    edit->SetFocus();
    // Selects the whole name, so that typing replaces it.
    edit->SetSel(0, -1);
    edit->SendMessage(EM_SCROLLCARET);
  }
  return FALSE;  // the focus is set
}

// ---- CVpkTabManageSet

CVpkTabManageSet::CVpkTabManageSet(TabSetStore& store, CWnd* parent)
    : CQelBaseDialog(TabSetTemplate, parent), m_store(store) {}

CVpkTabManageSet::~CVpkTabManageSet() = default;

BOOL CVpkTabManageSet::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(TabSetListBox, this);
  m_names.SubclassDlgItem(TabSetNames, this);
  m_tree.SubclassDlgItem(TabSetTree, this);
  // The records work on the list box, so it is subclassed first. Until this line m_records is
  // null, and the add, remove, move and fill operations must not be called.
  m_records = std::make_unique<TabSetList>(m_list);
  // Loading comes before the groups and the user's tabs are read from the store below.
  m_store.Load();

  // The tree control does not own a normal image list, so the list is a member that lasts as long
  // as the dialog. If it cannot be created, the tree simply has no images.
  if (m_images.Create(TabSetImages, 16, 0, RGB(0, 128, 128))) m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  for (const TabSetStore::Group& group : m_store.Groups()) {
    if (group.tabs.empty()) continue;
    HTREEITEM root = m_tree.InsertItem(group.title);
    m_tree.SetItemData(root, TabGroupData);
    for (const TabSetStore::Tab& tab : group.tabs) {
      HTREEITEM item = m_tree.InsertItem(tab.text, root);
      // The kind is kept as item data, where -1 marks a group heading. A tab of kind -1 would be
      // taken for a heading and could not be added.
      m_tree.SetItemData(item, static_cast<DWORD_PTR>(tab.kind));
    }
    // Expanding has an effect only once the root has children, hence after the loop.
    m_tree.Expand(root, TVE_EXPAND);
  }
  FillList();
  for (UINT id : {TabSetProperties, TabSetUp, TabSetDown}) {
    if (CWnd* button = GetDlgItem(id)) {
      if (id == TabSetProperties) button->EnableWindow(FALSE);
      button->ShowWindow(SW_HIDE);
    }
  }
  return TRUE;
}

// Replaces the shown list with the store's user tabs; additions, removals and moves not yet saved
// by OnOK are lost.
void CVpkTabManageSet::FillList() {
  m_records->RemoveAll();
  for (const CString& text : m_store.UserTabs()) m_records->Add(text);
  m_list.SetCurSel(-1);
}

void CVpkTabManageSet::AddSelected() {
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  const DWORD_PTR data = m_tree.GetItemData(item);
  if (data == TabGroupData) return;  // a market group
  m_records->Add(m_tree.GetItemText(item), static_cast<int>(data));
}

void CVpkTabManageSet::RemoveSelected() { m_records->RemoveSelected(); }

void CVpkTabManageSet::RemoveAll() { m_records->RemoveAll(); }

void CVpkTabManageSet::Move(int step) { m_records->MoveSelected(step); }

bool CVpkTabManageSet::AskSetName(CString& name) {
  CNewTabDlg dialog(this);
  // On cancel the caller's name is left untouched. An empty name still counts as an answer here;
  // NewSet is what turns it down.
  if (dialog.DoModal() != IDOK) return false;
  name = dialog.m_strName;
  return true;
}

void CVpkTabManageSet::NewSet() {
  CString name;
  if (!AskSetName(name) || name.IsEmpty()) return;
  AddSetName(m_names, name);
  m_strSetName = name;
  FillList();
}

BOOL CVpkTabManageSet::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A nonzero lParam means the message comes from a control, not from a menu or accelerator.
  // Notifications of the list box and the name box end here and do not reach the base class.
  if (lParam && id == TabSetListBox) {
    if (code == LBN_DBLCLK) RemoveSelected();
    if (code == LBN_SETFOCUS)
      if (CWnd* button = GetDlgItem(TabSetProperties)) button->EnableWindow(TRUE);
    return TRUE;
  }
  if (lParam && id == TabSetNames) {
    if (code == CBN_SELCHANGE) {
      const int at = m_names.GetCurSel();
      // The text is taken from the list entry because at CBN_SELCHANGE the edit part of a combo
      // box may still hold the old text. Without a selection the current set name stays.
      if (at != CB_ERR) m_names.GetLBText(at, m_strSetName);
      FillList();
    }
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case TabSetAdd:
        AddSelected();
        return TRUE;
      case TabSetRemove:
        RemoveSelected();
        return TRUE;
      case TabSetRemoveAll:
        RemoveAll();
        return TRUE;
      case TabSetUp:
        Move(-1);
        return TRUE;
      case TabSetDown:
        Move(+1);
        return TRUE;
      case TabSetNew:
        NewSet();
        return TRUE;
      case TabSetAddAll:
      case TabSetRestore:
      case TabSetProperties:
        return TRUE;  // they do nothing
      // Other buttons, OK and Cancel among them, go on to the base class.
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CVpkTabManageSet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == TabSetTree) {
    if (header->code == NM_DBLCLK) AddSelected();
    if (header->code == NM_SETFOCUS)
      if (CWnd* button = GetDlgItem(TabSetProperties)) button->EnableWindow(FALSE);
  }
  // The base class sees the tree's notifications too. A double click on a group heading adds
  // nothing, since AddSelected ignores headings.
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

void CVpkTabManageSet::OnOK() {
  // When the data exchange fails, nothing is saved and the dialog stays open. This is the one
  // place that writes to the store, so leaving by another way keeps the stored tabs.
  if (!UpdateData(TRUE)) return;
  m_store.SaveUserTabs(m_records->Texts());
  CQelBaseDialog::OnOK();
}
