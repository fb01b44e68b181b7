/*
 * Turns directories into item-ID lists and fills a tree-view control from them one level at a
 * time. FillChildren makes a ShellItemData for each folder it inserts, and the expand and
 * selection handlers use that data to bind to the folder and fill the next level. The
 * expanded-once state bit is what keeps a level from being filled twice. Memory for IDs and item
 * data comes from CurrentShell() and goes back to it in OnDeleteItem, so the owner must route the
 * delete notification there, and the installed shell must stay the same while a tree still has
 * items.
 */
#include "quotation/controls/dialogs/ShellTree.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/paths.h"
#include "platform/winstr.h"

namespace {
// The count is stored low byte first and read bytewise, so an ID needs no alignment: bytes 08 01
// give 8 + 256 = 264.
UINT ReadCount(LPCSHELLID p) { return UINT(p[0]) | UINT(p[1]) << 8; }

FileSystemShell& DefaultShell() {
  static FileSystemShell shell;
  return shell;
}
// Not owned. Null selects the static default shell.
ShellNamespace* g_shell = nullptr;

// ---- the file system ----------------------------------------------------------------------
// An item's ID holds its native name ended by 0; the desktop's two items are
// "~" (the home folder) and "/" (the root).
const char* const kHome = "~";
const char* const kRoot = "/";

// stat follows symbolic links, so a link to a directory counts as a directory and a dangling link
// does not.
bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The root already ends in a slash, so "/" and "etc" give "/etc", not "//etc".
std::string Join(const std::string& folder, const char* name) {
  return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

// Stops at the first visible subfolder, since only its existence matters. An unreadable folder
// counts as having none.
bool HasSubFolder(const std::string& path) {
  DIR* d = opendir(path.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    // The entry type usually settles the question without a stat; only links and file systems that
    // report no type need the slower IsDir.
    if (e->d_type == DT_DIR || ((e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) && IsDir(Join(path, e->d_name)))) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// An unset or empty HOME falls back to the root, so the result is never empty.
std::string HomeFolder() {
  const char* home = getenv("HOME");
  return home && *home ? home : "/";
}

// Builds a one-item list: count, name with its 0, then the two-byte terminator. For "abc", n is 4,
// the count is 6 and 8 bytes are allocated: 06 00 'a' 'b' 'c' 00 00 00. The caller frees it
// through the same shell.
LPSHELLID MakeId(ShellNamespace& shell, const char* name) {
  size_t n = strlen(name) + 1;
  // Keeps n + 2 within the 16-bit count.
  if (n > 0xFFF0) return nullptr;
  auto* id = static_cast<LPSHELLID>(shell.Alloc(n + 4));
  if (!id) return nullptr;
  UINT cb = UINT(n + 2);
  id[0] = BYTE(cb);
  id[1] = BYTE(cb >> 8);
  memcpy(id + 2, name, n);
  id[n + 2] = id[n + 3] = 0;
  return id;
}

// A null ID, a bare terminator or an item without a body yields "", so callers can compare the
// result without checking. The pointer points into the ID and lives only as long as it.
const char* NameOf(LPCSHELLID id) { return id && ReadCount(id) > 2 ? reinterpret_cast<const char*>(id + 2) : ""; }

// A folder bound to one directory, or to the desktop, whose path is empty and whose two items are
// fixed. It is created with one reference that belongs to whoever asked for it; the destructor is
// private so that only Release can end it. It keeps a reference to the shell, which must outlive
// it.
class FsFolder : public ShellFolder {
 public:
  FsFolder(ShellNamespace& shell, std::string path, bool desktop)
      : shell_(shell), path_(std::move(path)), desktop_(desktop) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT EnumObjects(HWND, DWORD flags, std::vector<LPSHELLID>* ids) override {
    if (desktop_) {
      for (const char* name : {kHome, kRoot})
        if (LPSHELLID id = MakeId(shell_, name)) ids->push_back(id);
      return S_OK;
    }
    DIR* d = opendir(path_.c_str());
    if (!d) return E_FAIL;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      bool folder = IsDir(Join(path_, e->d_name));
      // Each entry is tested against the one flag of its own kind, so passing both flags lists
      // everything that is not hidden.
      if (!(flags & (folder ? SHELL_ENUM_FOLDERS : SHELL_ENUM_NONFOLDERS))) continue;
      if (LPSHELLID id = MakeId(shell_, e->d_name)) ids->push_back(id);
    }
    closedir(d);
    return S_OK;
  }
  HRESULT GetAttributesOf(LPCSHELLID id, ULONG* attrs) override {
    std::string path = PathOf(id);
    ULONG have = 0;
    if (IsDir(path)) {
      have |= SHELL_ATTR_FOLDER | SHELL_ATTR_FILESYSTEM;
      // Looking for subfolders means opening the directory, so it is done only when the caller
      // asked for that bit.
      if ((*attrs & SHELL_ATTR_HASSUBFOLDER) && HasSubFolder(path)) have |= SHELL_ATTR_HASSUBFOLDER;
    } else if (access(path.c_str(), F_OK) == 0) {
      have |= SHELL_ATTR_FILESYSTEM;
    } else {
      return E_FAIL;
    }
    *attrs &= have;
    return S_OK;
  }
  HRESULT BindToObject(LPCSHELLID id, ShellFolder** folder) override {
    *folder = nullptr;
    std::string path = PathOf(id);
    if (!IsDir(path)) return E_FAIL;
    *folder = new FsFolder(shell_, path, false);
    return S_OK;
  }
  HRESULT CompareIDs(LPARAM, LPCSHELLID a, LPCSHELLID b) override {
    int c;
    // "~" sorts after "/" in ASCII, so the operands are swapped to put home first. Elsewhere case
    // is ignored at first, and the exact comparison then separates names such as "A" and "a" to
    // keep the order stable.
    if (desktop_) c = strcmp(NameOf(b), NameOf(a));  // the home folder before the root
    else if (!(c = strcasecmp(NameOf(a), NameOf(b)))) c = strcmp(NameOf(a), NameOf(b));
    // Only the low 16 bits carry the order: -1 becomes 0xFFFF, which as an HRESULT still counts as
    // success. CompareShellItems turns it back into a signed number.
    return HRESULT(USHORT(c < 0 ? -1 : c > 0 ? 1 : 0));
  }
  HRESULT GetDisplayNameOf(LPCSHELLID id, DWORD, ShellName* name) override {
    if (desktop_) {
      name->type = ShellName::Plain;
      lstrcpyn(name->plain, strcmp(NameOf(id), kHome) == 0 ? "主文件夹" : "文件系统", MAX_PATH);
      return S_OK;
    }
    // names are shown in the program's code page
    std::string shown = platform::Utf8ToGbk(NameOf(id));
    // A name that conversion leaves unchanged can be read straight from the ID, where it starts at
    // byte 2, after the count. A converted name has to be copied into the result.
    if (shown == NameOf(id)) {
      name->type = ShellName::Offset;
      name->offset = 2;
    } else {
      name->type = ShellName::Plain;
      lstrcpyn(name->plain, shown.c_str(), MAX_PATH);
    }
    return S_OK;
  }

 private:
  ~FsFolder() override = default;
  std::string PathOf(LPCSHELLID id) const {
    const char* name = NameOf(id);
    if (desktop_) return strcmp(name, kHome) == 0 ? HomeFolder() : "/";
    return Join(path_, name);
  }
  ShellNamespace& shell_;
  std::string path_;
  bool desktop_;
  ULONG refs_ = 1;
};

// A 16 x 16 picture of a folder (open or closed) or a drive.
HBITMAP DrawIcon(HDC screen, int kind) {
  // The kinds are 0 closed folder, 1 open folder, 2 home and 3 root; IconIndex returns the same
  // numbers. The caller owns the bitmap.
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 16, 16};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  COLORREF body = kind == 3 ? RGB(160, 160, 168) : kind == 2 ? RGB(96, 144, 208) : RGB(236, 196, 80);
  HBRUSH fill = CreateSolidBrush(body);
  RECT tab = {1, 2, 7, 4}, box = {1, 4, 15, 14};
  if (kind != 3) FillRect(dc, &tab, fill);
  if (kind == 1) box.top = 6;
  FillRect(dc, &box, fill);
  DeleteObject(fill);
  // The bitmap must be out of the DC before the DC is deleted and before an image list can take
  // it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}
}  // namespace

ShellNamespace& CurrentShell() { return g_shell ? *g_shell : DefaultShell(); }
void SetShell(ShellNamespace* shell) { g_shell = shell; }

// ---- the file-system namespace ------------------------------------------------------------
FileSystemShell::~FileSystemShell() {
  if (images_) ImageList_Destroy(images_);
}
void* FileSystemShell::Alloc(size_t bytes) { return malloc(bytes ? bytes : 1); }
void FileSystemShell::Free(void* block) { free(block); }
ShellFolder* FileSystemShell::Desktop() { return new FsFolder(*this, "", true); }

bool FileSystemShell::PathFromIdList(LPCSHELLID absolute, char path[MAX_PATH]) {
  if (!absolute || !ReadCount(absolute)) return false;
  const char* first = NameOf(absolute);
  // The first item is one of the desktop's two and picks the starting folder; each later item adds
  // one name. With HOME as /home/u, the items "~" and "docs" give /home/u/docs before the
  // conversion to Windows form.
  std::string native = strcmp(first, kHome) == 0 ? HomeFolder() : "/";
  for (LPCSHELLID p = NextId(absolute); p && ReadCount(p); p = NextId(p)) native = Join(native, NameOf(p));
  std::string win = platform::WindowsPath(native);
  // A path that does not fit with its terminator is refused instead of being cut to a different
  // path.
  if (win.size() >= MAX_PATH) return false;
  lstrcpyn(path, win.c_str(), MAX_PATH);
  return true;
}

int FileSystemShell::IconIndex(LPCSHELLID absolute, UINT flags) {
  // Skipping the first item and landing on the terminator means the list has exactly one item,
  // which makes it home or root. Those two have no separate open picture.
  if (absolute && ReadCount(absolute) && !ReadCount(absolute + ReadCount(absolute)))
    return strcmp(NameOf(absolute), kHome) == 0 ? 2 : 3;  // a child of the desktop
  return (flags & SHELL_ICON_OPEN) ? 1 : 0;
}

// Built on the first call and kept until the shell is destroyed, so callers must not destroy it.
HIMAGELIST FileSystemShell::SmallImageList(const char*) {
  if (images_) return images_;
  images_ = ImageList_Create(16, 16, ILC_COLOR32, 4, 0);
  HDC screen = GetDC(nullptr);
  // The order of adding fixes the image indices that IconIndex returns. ImageList_Add copies the
  // picture, so each bitmap can be deleted at once.
  for (int kind = 0; kind < 4; kind++) {
    HBITMAP b = DrawIcon(screen, kind);
    ImageList_Add(images_, b, nullptr);
    DeleteObject(b);
  }
  ReleaseDC(nullptr, screen);
  return images_;
}

// ---- item IDs ---------------------------------------------------------------------------
LPCSHELLID NextId(LPCSHELLID id) {
  if (!id) return nullptr;
  UINT cb = ReadCount(id);
  return cb ? id + cb : nullptr;
}

// Items of 6 and 8 bytes give 6 + 8 + 2 = 16; an empty list gives 2, which tells it apart from
// null.
UINT IdListSize(LPCSHELLID id) {
  if (!id) return 0;
  UINT size = 0;
  while (UINT cb = ReadCount(id + size)) size += cb;
  return size + 2;
}

LPSHELLID AllocIdList(UINT bytes) {
  ShellNamespace& shell = CurrentShell();
  if (!shell.HasAllocator()) return nullptr;
  auto* id = static_cast<LPSHELLID>(shell.Alloc(bytes));
  if (id) memset(id, 0, bytes);
  return id;
}

// The terminator of the first list is dropped and that of the second kept. Joining a 6-byte item
// with an 8-byte item copies 6 + 10 = 16 bytes. With no second list, two zeroed bytes remain as
// the terminator.
LPSHELLID ConcatIdLists(LPCSHELLID first, LPCSHELLID second) {
  UINT a = first ? IdListSize(first) - 2 : 0;
  UINT b = second ? IdListSize(second) : 2;
  LPSHELLID id = AllocIdList(a + b);
  if (!id) return nullptr;
  if (a) memcpy(id, first, a);
  if (second) memcpy(id + a, second, b);
  return id;
}

LPSHELLID CopyFirstId(LPCSHELLID id) {
  if (!id) return nullptr;
  UINT cb = ReadCount(id);
  LPSHELLID copy = AllocIdList(cb + 2);  // the terminator stays zero
  if (copy) memcpy(copy, id, cb);
  return copy;
}

bool StrRetToText(LPCSHELLID id, ShellName* name, char* out, int size) {
  if (!out || size <= 0) return false;
  out[0] = 0;
  switch (name->type) {
    case ShellName::Wide: {
      if (!name->wide) return false;
      int n = WideCharToMultiByte(CP_ACP, 0, name->wide, -1, out, size, nullptr, nullptr);
      // A failed conversion, for instance into too small a buffer, may leave the text unended, so
      // the last byte is forced to 0. The wide string is freed either way and its pointer cleared,
      // so a name can be read only once.
      if (n <= 0) out[size - 1] = 0;
      CurrentShell().Free(const_cast<WCHAR*>(name->wide));
      name->wide = nullptr;
      return n > 0;
    }
    case ShellName::Offset:
      // The offset comes from the folder and must lie inside the list, or the copy would start
      // beyond the block.
      if (!id || name->offset >= IdListSize(id)) return false;
      lstrcpyn(out, reinterpret_cast<const char*>(id) + name->offset, size);
      return true;
    default:
      lstrcpyn(out, name->plain, size);
      return true;
  }
}

int GetShellIconIndex(LPCSHELLID absolute, UINT flags) { return CurrentShell().IconIndex(absolute, flags); }

// ---- the tree -----------------------------------------------------------------------------
void ShellFolderTree::SetSystemImageList() {
  HIMAGELIST images = CurrentShell().SmallImageList("C:\\");
  if (images) ::SendMessage(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM(images));
}

void ShellFolderTree::FillRoot() {
  ::SendMessage(m_tree, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
  ShellNamespace& shell = CurrentShell();
  if (!shell.HasAllocator()) return;
  ShellFolder* desktop = shell.Desktop();
  if (!desktop) return;
  FillChildren(desktop, nullptr, TVI_ROOT);
  // Each inserted item took its own reference, so the one from Desktop() can go; without items
  // this frees the folder.
  desktop->Release();
  SortChildren(TVI_ROOT);
  // Taken after sorting, so with the file system this is the home folder.
  auto first = HTREEITEM(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  if (!first) return;
  ::SendMessage(m_tree, TVM_EXPAND, TVE_EXPAND, LPARAM(first));
  ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(first));
}

// Inserts the subfolders of `folder` under `parent`; `absolute` is the full ID of `folder`, null
// for the desktop. Every enumerated ID is freed here, whatever happens to its item, because the
// items keep copies.
void ShellFolderTree::FillChildren(ShellFolder* folder, LPCSHELLID absolute, HTREEITEM parent) {
  ShellNamespace& shell = CurrentShell();
  std::vector<LPSHELLID> ids;
  if (!folder || FAILED(folder->EnumObjects(m_owner, SHELL_ENUM_FOLDERS | SHELL_ENUM_NONFOLDERS, &ids))) {
    for (LPSHELLID id : ids) shell.Free(id);
    return;
  }
  HTREEITEM after = TVI_LAST;
  // Once memory runs out the loop still runs to the end, since the remaining IDs have to be freed.
  bool stopped = false;
  for (LPSHELLID id : ids) {
    ULONG attrs = SHELL_ATTR_FOLDER | SHELL_ATTR_HASSUBFOLDER;
    if (!stopped && SUCCEEDED(folder->GetAttributesOf(id, &attrs)) && (attrs & SHELL_ATTR_FOLDER)) {
      TVINSERTSTRUCTA insert{};
      TVITEMA& item = insert.item;
      item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
      if (attrs & SHELL_ATTR_HASSUBFOLDER) {
        item.mask |= TVIF_CHILDREN;
        // Claims children without inserting them, so the control shows an expand button and the
        // level is read only when needed.
        item.cChildren = 1;
      }
      auto* data = static_cast<ShellItemData*>(shell.Alloc(sizeof(ShellItemData)));
      LPSHELLID relative = data ? CopyFirstId(id) : nullptr;
      LPSHELLID full = relative ? ConcatIdLists(absolute, id) : nullptr;
      if (!full) {
        // out of memory: this folder's listing ends here
        if (relative) shell.Free(relative);
        if (data) shell.Free(data);
        stopped = true;
      } else {
        folder->AddRef();
        *data = {folder, relative, full};
        char text[MAX_PATH] = {};
        ShellName name;
        if (SUCCEEDED(folder->GetDisplayNameOf(id, 0, &name))) StrRetToText(id, &name, text, MAX_PATH);
        item.pszText = text;
        item.iImage = GetShellIconIndex(full, SHELL_ICON_SMALL);
        item.iSelectedImage = GetShellIconIndex(full, SHELL_ICON_SMALL | SHELL_ICON_OPEN);
        item.lParam = LPARAM(data);
        insert.hParent = parent;
        insert.hInsertAfter = after;
        auto inserted = HTREEITEM(::SendMessage(m_tree, TVM_INSERTITEM, 0, LPARAM(&insert)));
        if (inserted) {
          after = inserted;
        } else {
          // An item that was never inserted gets no delete notification, so its reference and
          // three blocks are given back here.
          folder->Release();
          shell.Free(full);
          shell.Free(relative);
          shell.Free(data);
        }
      }
    }
    shell.Free(id);
  }
}

ShellItemData* ShellFolderTree::DataOf(HTREEITEM item) {
  TVITEMA it{};
  it.mask = TVIF_HANDLE | TVIF_PARAM;
  it.hItem = item;
  if (!::SendMessage(m_tree, TVM_GETITEM, 0, LPARAM(&it))) return nullptr;
  return reinterpret_cast<ShellItemData*>(it.lParam);
}

void ShellFolderTree::SortChildren(HTREEITEM parent) {
  TVSORTCB sort{};
  sort.hParent = parent;
  sort.lpfnCompare = CompareShellItems;
  ::SendMessage(m_tree, TVM_SORTCHILDRENCB, 0, LPARAM(&sort));
}

int CALLBACK ShellFolderTree::CompareShellItems(LPARAM a, LPARAM b, LPARAM) {
  auto* first = reinterpret_cast<ShellItemData*>(a);
  auto* second = reinterpret_cast<ShellItemData*>(b);
  if (!first || !second) return 0;
  // Siblings were all listed by the same folder, so the first item's parent can compare both.
  HRESULT hr = first->parentFolder->CompareIDs(0, first->relativeId, second->relativeId);
  if (FAILED(hr)) return 0;
  // The cast to short restores the sign: 0xFFFF becomes -1.
  return short(USHORT(hr & 0xFFFF));
}

// Fills the item before its first expansion. The 0 returned on every path lets the expansion go
// on, even when the folder cannot be bound.
LRESULT ShellFolderTree::OnItemExpanding(NMTREEVIEWA* nm) {
  HTREEITEM item = nm->itemNew.hItem;
  TVITEMA it{};
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  it.stateMask = TVIS_EXPANDEDONCE;
  it.hItem = item;
  if (!::SendMessage(m_tree, TVM_GETITEM, 0, LPARAM(&it))) return 0;
  // Filling again would add every child a second time.
  if (it.state & TVIS_EXPANDEDONCE) return 0;
  auto* data = reinterpret_cast<ShellItemData*>(it.lParam);
  if (!data) return 0;
  ShellFolder* sub = nullptr;
  if (FAILED(data->parentFolder->BindToObject(data->relativeId, &sub)) || !sub) return 0;
  FillChildren(sub, data->absoluteId, item);
  sub->Release();
  SortChildren(item);
  return 0;
}

// Reports the path of the selected item and fills its level if that has not happened yet. *path is
// written only when *found becomes TRUE; otherwise the caller's old text stays.
LRESULT ShellFolderTree::OnSelectionChanged(NMTREEVIEWA*, CString* path, BOOL* found) {
  *found = FALSE;
  auto item = HTREEITEM(::SendMessage(m_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!item) return 0;
  TVITEMA it{};
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
  it.stateMask = TVIS_EXPANDEDONCE;
  it.hItem = item;
  if (!::SendMessage(m_tree, TVM_GETITEM, 0, LPARAM(&it))) return 0;
  auto* data = reinterpret_cast<ShellItemData*>(it.lParam);
  if (!data) return 0;
  ShellFolder* sub = nullptr;
  // A failed bind only prevents filling; the path is still looked up below.
  if (FAILED(data->parentFolder->BindToObject(data->relativeId, &sub))) sub = nullptr;
  ULONG attrs = SHELL_ATTR_FILESYSTEM;
  char text[MAX_PATH] = {};
  if (SUCCEEDED(data->parentFolder->GetAttributesOf(data->relativeId, &attrs)) && (attrs & SHELL_ATTR_FILESYSTEM) &&
      CurrentShell().PathFromIdList(data->absoluteId, text)) {
    *path = text;
    *found = TRUE;
  }
  if (sub && it.cChildren == 1 && !(it.state & TVIS_EXPANDEDONCE)) {
    FillChildren(sub, data->absoluteId, item);
    SortChildren(item);
    // Selecting does not expand, so the control has not set this bit itself. Without it the later
    // expansion would run OnItemExpanding's fill and double the children.
    TVITEMA mark{};
    mark.mask = TVIF_HANDLE | TVIF_STATE;
    mark.hItem = item;
    mark.state = TVIS_EXPANDEDONCE;
    mark.stateMask = TVIS_EXPANDEDONCE;
    ::SendMessage(m_tree, TVM_SETITEM, 0, LPARAM(&mark));
  }
  if (sub) sub->Release();
  return 0;
}

// Moves the selection to the item under the cursor, whose position is converted to the tree's
// client coordinates for the hit test.
LRESULT ShellFolderTree::OnRightClick() {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_tree, &pt);
  TVHITTESTINFO hit{};
  hit.pt = pt;
  auto item = HTREEITEM(::SendMessage(m_tree, TVM_HITTEST, 0, LPARAM(&hit)));
  if (!item) return 0;
  ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
  if (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) DataOf(item);  // nothing is done with it yet
  return 0;
}

// Undoes what FillChildren set up for the item. The data block goes last because the other
// pointers are read from it.
LRESULT ShellFolderTree::OnDeleteItem(NMTREEVIEWA* nm) {
  auto* data = reinterpret_cast<ShellItemData*>(nm->itemOld.lParam);
  if (!data) return 0;
  ShellNamespace& shell = CurrentShell();
  if (data->parentFolder) data->parentFolder->Release();
  shell.Free(data->relativeId);
  shell.Free(data->absoluteId);
  shell.Free(data);
  return 0;
}
