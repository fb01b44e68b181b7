// The folder chooser's tree: item IDs, lazy filling on expansion and
// selection, virtual folders, freeing every item, and the chooser on the
// file system.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/controls_test.h"
#include "platform/paths.h"
#include "platform/winstr.h"
#include "quotation/controls/dialogs/PathDialog.h"
#include "support.h"

namespace {
// Builds an item ID list from names. An item is a two-byte size, low byte first, then the name and
// its NUL, and the size counts its own two bytes. "ab" becomes 5, 0, 'a', 'b', 0.
std::vector<BYTE> Ids(std::initializer_list<std::string> names) {
  std::vector<BYTE> out;
  for (const std::string& n : names) {
    UINT cb = UINT(n.size() + 3);
    out.push_back(BYTE(cb));
    out.push_back(BYTE(cb >> 8));
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(0);
  }
  // A size of zero ends the list, so an empty list is just these two bytes.
  out.push_back(0);
  out.push_back(0);
  return out;
}

TEST(ShellIds, SizesWalksJoinsAndCopies) {
  std::vector<BYTE> two = Ids({"ab", "cde"}), one = Ids({"xy"}), none = Ids({});
  EXPECT_EQ(IdListSize(nullptr), 0u);
  EXPECT_EQ(IdListSize(none.data()), 2u);
  // "ab" takes 5 bytes, "cde" 6, and the terminator counts for 2 more, which makes 13. A null list
  // has size 0, while an empty one has size 2.
  EXPECT_EQ(IdListSize(two.data()), 5u + 6u + 2u);
  EXPECT_EQ(NextId(two.data()), two.data() + 5);
  // There is no item after the terminator, so a walk with NextId ends in null and not in a pointer
  // past the list.
  EXPECT_EQ(NextId(none.data()), nullptr);

  LPSHELLID joined = ConcatIdLists(two.data(), one.data());
  ASSERT_TRUE(joined);
  std::vector<BYTE> want = Ids({"ab", "cde", "xy"});
  EXPECT_EQ(std::vector<BYTE>(joined, joined + IdListSize(joined)), want);
  // A null first list counts as empty, and the result is then a fresh copy of the second list.
  LPSHELLID alone = ConcatIdLists(nullptr, one.data());
  EXPECT_EQ(std::vector<BYTE>(alone, alone + IdListSize(alone)), one);
  // the first item of a longer list is copied with a terminator of its own
  LPSHELLID first = CopyFirstId(two.data());
  EXPECT_EQ(std::vector<BYTE>(first, first + IdListSize(first)), Ids({"ab"}));
  // The three lists are new blocks that belong to the test, and they go back through the shell
  // that is in force.
  for (LPSHELLID p : {joined, alone, first}) CurrentShell().Free(p);
}

TEST(ShellIds, DisplayNamesOfEveryKindFitTheBuffer) {
  std::vector<BYTE> id = Ids({"offname"});
  char out[MAX_PATH];
  ShellName offset;
  offset.type = ShellName::Offset;
  // An offset name lies inside the item ID itself. Offset 2 skips the size bytes and lands on the
  // text.
  offset.offset = 2;
  EXPECT_TRUE(StrRetToText(id.data(), &offset, out));
  EXPECT_STREQ(out, "offname");

  ShellName plain;
  // The type is left at its default, which is the text held in the structure itself. All bytes but
  // the last are filled, so the longest name must come out as MAX_PATH - 1 characters with room
  // for its NUL.
  memset(plain.plain, 'a', sizeof plain.plain - 1);
  EXPECT_TRUE(StrRetToText(nullptr, &plain, out));
  EXPECT_EQ(strlen(out), size_t(MAX_PATH - 1));

  std::u16string text = platform::GbkToUtf16("文件夹");
  // The wide text must come from the shell's allocator, because StrRetToText frees it there after
  // reading and sets the pointer to null.
  auto* wide = static_cast<WCHAR*>(CurrentShell().Alloc((text.size() + 1) * sizeof(WCHAR)));
  memcpy(wide, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  ShellName w;
  w.type = ShellName::Wide;
  w.wide = wide;
  EXPECT_TRUE(StrRetToText(nullptr, &w, out));
  EXPECT_STREQ(out, "文件夹");
  EXPECT_EQ(w.wide, nullptr);  // freed once read

  ShellName past;
  past.type = ShellName::Offset;
  // The item is only 10 bytes long (7 letters, a NUL and the size), so offset 400 must be refused
  // and not read.
  past.offset = 400;
  EXPECT_FALSE(StrRetToText(id.data(), &past, out));
}

// ---- an in-memory namespace ----------------------------------------------------------------
struct Node {
  std::string name;
  bool folder = true, fileSystem = true;
  std::vector<Node> kids;
};

// A shell namespace over a tree of Nodes. Item IDs carry node names in the layout Ids() builds,
// and folders find their children by name. The counters let a test prove that each ID list, name
// and folder object the chooser took was given back.
class MemoryShell : public ShellNamespace {
 public:
  // The desktop is not part of the file system, so it has no path of its own.
  Node desktop{"", true, false, {}};
  int allocs = 0, frees = 0, folders = 0, enumerations = 0;
  bool failEnum = false;

  void* Alloc(size_t n) override {
    allocs++;
    return malloc(n);
  }
  void Free(void* p) override {
    // Freeing null is allowed and not counted; otherwise frees could exceed allocs and the leak
    // checks would fail.
    if (!p) return;
    frees++;
    free(p);
  }
  ShellFolder* Desktop() override { return new Folder(*this, &desktop, ""); }
  bool PathFromIdList(LPCSHELLID id, char path[MAX_PATH]) override {
    std::string p = "C:\\mem";
    const Node* at = &desktop;
    // The two size bytes are read as one number, and zero ends the walk. A null list is not
    // entered at all.
    for (LPCSHELLID i = id; i && (i[0] | i[1] << 8); i = NextId(i)) {
      // The name starts after the size bytes and ends in a NUL, so it can be used in place as a C
      // string.
      at = Find(at, reinterpret_cast<const char*>(i + 2));
      // One virtual node anywhere on the way is enough to have no path. Docs then Zeta gives
      // C:\mem\Docs\Zeta, but Virtual then inner fails at the first step.
      if (!at || !at->fileSystem) return false;
      p += "\\" + at->name;
    }
    // An empty or null list never left the desktop, which has no path.
    if (at == &desktop) return false;
    lstrcpyn(path, p.c_str(), MAX_PATH);
    return true;
  }
  int IconIndex(LPCSHELLID, UINT flags) override { return (flags & SHELL_ICON_OPEN) ? 1 : 0; }
  HIMAGELIST SmallImageList(const char*) override { return nullptr; }

  // Returns the first child of that name, so siblings need distinct names. The pointer goes into
  // the kids vector and holds only while the tree is left unchanged.
  static const Node* Find(const Node* in, const char* name) {
    for (const Node& k : in->kids)
      if (k.name == name) return &k;
    return nullptr;
  }

  class Folder : public ShellFolder {
   public:
    // Counts live folder objects. The destructor takes one off, so a count of zero after a run
    // means that each reference was released.
    Folder(MemoryShell& s, const Node* n, std::string) : shell(s), node(n) { shell.folders++; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
      // The count is copied first, since the member is gone once the object has deleted itself.
      ULONG left = --refs;
      if (!left) delete this;
      return left;
    }
    HRESULT EnumObjects(HWND, DWORD, std::vector<LPSHELLID>* ids) override {
      shell.enumerations++;
      if (shell.failEnum) return E_FAIL;
      for (const Node& k : node->kids) {
        UINT cb = UINT(k.name.size() + 3);
        // Each child gets a complete list of its own: the item of cb bytes plus the two-byte
        // terminator. The caller owns the blocks and must free them through the shell.
        auto* id = static_cast<BYTE*>(shell.Alloc(cb + 2));
        id[0] = BYTE(cb);
        // The high size byte is always zero, so names in the test tree must keep cb below 256.
        id[1] = 0;
        memcpy(id + 2, k.name.c_str(), k.name.size() + 1);
        id[cb] = id[cb + 1] = 0;
        ids->push_back(id);
      }
      return S_OK;
    }
    // attrs works both ways: the caller passes the bits it asks about, and those the item lacks
    // are cleared.
    HRESULT GetAttributesOf(LPCSHELLID id, ULONG* attrs) override {
      const Node* k = Find(node, reinterpret_cast<const char*>(id + 2));
      if (!k) return E_FAIL;
      ULONG have = (k->folder ? SHELL_ATTR_FOLDER : 0) | (k->fileSystem ? SHELL_ATTR_FILESYSTEM : 0);
      // Only child folders count. Alpha has the subfolder bit because of deep; Zeta, with no
      // children, does not.
      for (const Node& g : k->kids)
        if (g.folder) have |= SHELL_ATTR_HASSUBFOLDER;
      *attrs &= have;
      return S_OK;
    }
    // A new folder starts with one reference, which passes to the caller. A file or an unknown
    // name gives null and E_FAIL.
    HRESULT BindToObject(LPCSHELLID id, ShellFolder** out) override {
      const Node* k = Find(node, reinterpret_cast<const char*>(id + 2));
      *out = k && k->folder ? new Folder(shell, k, "") : nullptr;
      return *out ? S_OK : E_FAIL;
    }
    HRESULT CompareIDs(LPARAM, LPCSHELLID a, LPCSHELLID b) override {
      int c = strcmp(reinterpret_cast<const char*>(a + 2), reinterpret_cast<const char*>(b + 2));
      // The order travels in the low 16 bits, so -1 becomes 0xFFFF and the caller has to read it
      // as a signed short. Comparing bytes puts "Zeta" before "alpha", since capitals come before
      // small letters.
      return HRESULT(USHORT(c < 0 ? -1 : c > 0));
    }
    HRESULT GetDisplayNameOf(LPCSHELLID id, DWORD, ShellName* name) override {
      std::u16string text = platform::GbkToUtf16(reinterpret_cast<const char*>(id + 2));
      // The reader of the name frees this buffer through the shell, as StrRetToText does.
      auto* w = static_cast<WCHAR*>(shell.Alloc((text.size() + 1) * sizeof(WCHAR)));
      memcpy(w, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
      name->type = ShellName::Wide;
      name->wide = w;
      return S_OK;
    }

   private:
    ~Folder() override { shell.folders--; }
    MemoryShell& shell;
    const Node* node;
    ULONG refs = 1;
  };
};

// A chooser that runs a script once it is shown.
class ScriptedChooser : public CPathDialog {
 public:
  // The script runs inside the modal loop and has to end the dialog itself, with EndDialog or a
  // posted IDOK; otherwise DoModal does not return.
  ScriptedChooser(CString* result, std::function<void(ScriptedChooser&)> s)
      : CPathDialog(nullptr, result), script(std::move(s)) {}
  std::function<void(ScriptedChooser&)> script;
  HWND tree() { return m_pTree->m_hWnd; }

  // Texts of the direct children in display order; a null parent means the top level. It only
  // reads what the tree holds already and does not make a folder fill.
  std::vector<std::string> Children(HTREEITEM parent) {
    std::vector<std::string> out;
    auto h = HTREEITEM(::SendMessage(tree(), TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, LPARAM(parent)));
    for (; h; h = HTREEITEM(::SendMessage(tree(), TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(h)))) out.push_back(Text(h));
    return out;
  }
  HTREEITEM Find(HTREEITEM parent, const char* text) {
    auto h = HTREEITEM(::SendMessage(tree(), TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, LPARAM(parent)));
    for (; h; h = HTREEITEM(::SendMessage(tree(), TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(h))))
      if (Text(h) == text) return h;
    return nullptr;
  }
  std::string Text(HTREEITEM h) { return platform::test::TreeItemText(tree(), h); }
  UINT State(HTREEITEM h) { return UINT(::SendMessage(tree(), TVM_GETITEMSTATE, WPARAM(h), 0xFFFF)); }
  // What a user's click on the expand button tells the dialog.
  void UserExpand(HTREEITEM h) {
    NMTREEVIEWA nm{};
    // The notification is built by hand and sent to the dialog, so its handler has finished when
    // SendMessage returns.
    nm.hdr.hwndFrom = tree();
    nm.hdr.idFrom = IDC_PATH_TREE;
    nm.hdr.code = TVN_ITEMEXPANDING;
    nm.action = TVE_EXPAND;
    nm.itemNew.hItem = h;
    SendMessage(WM_NOTIFY, IDC_PATH_TREE, LPARAM(&nm));
    TVITEMA it{};
    it.mask = TVIF_HANDLE | TVIF_STATE;
    it.hItem = h;
    // The tree control itself takes no part in this expansion, so the state bits it would have set
    // are written here.
    it.state = it.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    ::SendMessage(tree(), TVM_SETITEM, 0, LPARAM(&it));
  }
  void Select(HTREEITEM h) { ::SendMessage(tree(), TVM_SELECTITEM, TVGN_CARET, LPARAM(h)); }
  CString Edit() {
    CString s;
    GetDlgItemText(IDC_PATH_EDIT, s);
    return s;
  }

 protected:
  BOOL OnInitDialog() override {
    CPathDialog::OnInitDialog();
    // Posted, not called: the script starts only after initialisation is over and the modal loop
    // takes messages.
    PostMessage(WM_APP);
    return TRUE;
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_APP) {
      script(*this);
      return 0;
    }
    return CPathDialog::WindowProc(m, w, l);
  }
};

// Puts the in-memory shell in force around each test. Checks on the counters belong after Run,
// when the dialog and its tree are gone.
class ShellTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Docs (Zeta, alpha (deep)), a virtual folder with a child, a file
    Node deep{"deep", true, true, {}};
    // Nodes are copied into their parent, so the tree is built from the deepest node upwards.
    Node alpha{"alpha", true, true, {deep}};
    Node docs{"Docs", true, true, {Node{"Zeta", true, true, {}}, alpha, Node{"note.txt", false, true, {}}}};
    Node virt{"Virtual", true, false, {Node{"inner", true, false, {}}}};
    // Virtual stands before Docs here on purpose: the chooser has to sort them itself.
    shell.desktop.kids = {virt, docs, Node{"a.txt", false, true, {}}};
    SetShell(&shell);
  }
  // The shell is a member of the fixture and dies with it, so the global pointer is reset first.
  void TearDown() override { SetShell(nullptr); }
  int Run(CString* result, std::function<void(ScriptedChooser&)> script) {
    ScriptedChooser dlg(result, std::move(script));
    return int(dlg.DoModal());
  }
  MemoryShell shell;
};

TEST_F(ShellTreeTest, TheRootHoldsFoldersSortedWithTheFirstExpandedAndSelected) {
  Run(nullptr, [](ScriptedChooser& d) {
    EXPECT_EQ(d.Children(nullptr), (std::vector<std::string>{"Docs", "Virtual"}));  // no file
    HTREEITEM docs = d.Find(nullptr, "Docs");
    // Docs comes first after sorting, so it starts out expanded and selected, and the edit field
    // already shows its path.
    EXPECT_TRUE(d.State(docs) & TVIS_EXPANDED);
    EXPECT_EQ(HTREEITEM(::SendMessage(d.tree(), TVM_GETNEXTITEM, TVGN_CARET, 0)), docs);
    EXPECT_EQ(d.Children(docs), (std::vector<std::string>{"Zeta", "alpha"}));
    EXPECT_EQ(d.Edit(), "C:\\mem\\Docs");
    d.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(shell.allocs, shell.frees);  // every item's data went with its item
  EXPECT_EQ(shell.folders, 0);
}

TEST_F(ShellTreeTest, FoldersFillOnceWhetherSelectedOrExpanded) {
  Run(nullptr, [this](ScriptedChooser& d) {
    HTREEITEM docs = d.Find(nullptr, "Docs");
    HTREEITEM alpha = d.Find(docs, "alpha");
    // Taken after the top level and Docs were read, so the later difference counts alpha alone.
    int before = shell.enumerations;
    // selecting fills the children without expanding
    d.Select(alpha);
    EXPECT_EQ(d.Children(alpha), std::vector<std::string>{"deep"});
    EXPECT_FALSE(d.State(alpha) & TVIS_EXPANDED);
    EXPECT_TRUE(d.State(alpha) & TVIS_EXPANDEDONCE);
    // expanding later, and again, shows them once
    d.UserExpand(alpha);
    d.UserExpand(alpha);
    EXPECT_EQ(d.Children(alpha), std::vector<std::string>{"deep"});
    // The selection did the one enumeration; the two expansions after it found the folder already
    // filled.
    EXPECT_EQ(shell.enumerations, before + 1);
    // expanding an unselected folder twice
    HTREEITEM virt = d.Find(nullptr, "Virtual");
    d.UserExpand(virt);
    ::SendMessage(d.tree(), TVM_EXPAND, TVE_COLLAPSE, LPARAM(virt));
    // A collapse keeps the children in place, so expanding again must not add a second "inner".
    d.UserExpand(virt);
    EXPECT_EQ(d.Children(virt), std::vector<std::string>{"inner"});
    d.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(shell.allocs, shell.frees);
  EXPECT_EQ(shell.folders, 0);
}

TEST_F(ShellTreeTest, AVirtualFolderGivesNoPathAndOkStoresTheShownOne) {
  CString result = "unchanged";
  int answer = Run(&result, [](ScriptedChooser& d) {
    HTREEITEM docs = d.Find(nullptr, "Docs");
    d.Select(d.Find(docs, "Zeta"));
    EXPECT_EQ(d.Edit(), "C:\\mem\\Docs\\Zeta");
    d.Select(d.Find(nullptr, "Virtual"));
    EXPECT_EQ(d.Edit(), "C:\\mem\\Docs\\Zeta");  // the last real folder stays
    // Posted so that the script returns before the dialog handles OK and closes.
    d.PostMessage(WM_COMMAND, IDOK);
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(result, "C:\\mem\\Docs\\Zeta");
  // without a result pointer OK only closes
  EXPECT_EQ(Run(nullptr, [](ScriptedChooser& d) { d.PostMessage(WM_COMMAND, IDOK); }), IDOK);
}

TEST_F(ShellTreeTest, AFolderThatCannotBeReadLeavesAnEmptyUsableTree) {
  // The enumeration fails before anything is allocated, so the tree stays empty and the edit field
  // blank.
  shell.failEnum = true;
  Run(nullptr, [](ScriptedChooser& d) {
    EXPECT_TRUE(d.Children(nullptr).empty());
    EXPECT_EQ(d.Edit(), "");
    d.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(shell.allocs, shell.frees);
}

TEST(FileSystemChooser, ShowsHomeFirstFoldersOnlyAndReturnsTheFullPath) {
  ProgramFolder folder;
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/qv-home-XXXXXX";
  std::string home = ::mkdtemp(tmpl);
  // Creating "A/inner" makes A as well. The hidden folder and the file written next must not
  // appear in the tree.
  for (const char* d : {"b", "A/inner", ".hidden"}) std::filesystem::create_directories(home + "/" + d);
  std::ofstream(home + "/f.txt") << "x";
  // Copied into a string, because setenv may invalidate the pointer getenv gave.
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  CString result;
  ScriptedChooser dlg(&result, [&](ScriptedChooser& d) {
    EXPECT_EQ(d.Children(nullptr), (std::vector<std::string>{"主文件夹", "文件系统"}));
    HTREEITEM mine = d.Find(nullptr, "主文件夹");
    // Home is the first root item, so it is filled at once. Its folder A stays empty until it is
    // selected.
    EXPECT_EQ(d.Children(mine), (std::vector<std::string>{"A", "b"}));
    HTREEITEM a = d.Find(mine, "A");
    EXPECT_EQ(d.Children(a), std::vector<std::string>{});  // not yet filled
    d.Select(a);
    EXPECT_EQ(d.Children(a), std::vector<std::string>{"inner"});
    d.PostMessage(WM_COMMAND, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The chooser reports the path in Windows form, so the expected value goes through the same
  // conversion.
  EXPECT_EQ(std::string(result), platform::WindowsPath(home + "/A"));
  setenv("HOME", oldHome.c_str(), 1);
  std::filesystem::remove_all(home);
}
}  // namespace
