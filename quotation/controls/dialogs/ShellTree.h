#pragma once
// The folder tree of the folder chooser: the shell's namespace shown folder
// by folder in a tree-view control, the desktop's children at the top, each
// folder's children filled the first time it is expanded or selected.
//
// The namespace is reached through the small folder interface below; the
// default one (`FileSystemShell`) shows the file system with the user's home
// folder and the root as the desktop's children. Tests install their own.
#include <afxwin.h>

#include <vector>

#include "platform/commctrl/imagelist.h"
#include "platform/commctrl/treeview.h"

// Item-ID lists: items that each start with a 16-bit byte count including
// the count, ended by a 16-bit zero.
typedef BYTE* LPSHELLID;
typedef const BYTE* LPCSHELLID;

// Attributes a folder reports of its objects.
#define SHELL_ATTR_FOLDER 0x20000000u
#define SHELL_ATTR_FILESYSTEM 0x40000000u
#define SHELL_ATTR_HASSUBFOLDER 0x80000000u
// What an enumeration lists.
#define SHELL_ENUM_FOLDERS 0x0020u
#define SHELL_ENUM_NONFOLDERS 0x0040u
// Icon flags.
#define SHELL_ICON_SMALL 0x0001u
#define SHELL_ICON_OPEN 0x0002u

// A display name as a folder returns it.
struct ShellName {
  enum { Wide = 0, Offset = 1, Plain = 2 };
  UINT type = Plain;
  const WCHAR* wide = nullptr;  // Wide: UTF-16 from the allocator, ended by 0 (freed when read)
  UINT offset = 0;              // Offset: a name ended by 0 inside the item's ID
  char plain[MAX_PATH] = {};    // Plain
};

// One folder of the namespace, counted by references.
class ShellFolder {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The folder's objects as one-item ID lists from the allocator, in the
  // folder's order; the caller frees them. E_FAIL when it cannot be read.
  virtual HRESULT EnumObjects(HWND owner, DWORD flags, std::vector<LPSHELLID>* ids) = 0;
  // The attributes asked in *attrs that the object has.
  virtual HRESULT GetAttributesOf(LPCSHELLID id, ULONG* attrs) = 0;
  // The object as a folder (a new reference), or null.
  virtual HRESULT BindToObject(LPCSHELLID id, ShellFolder** folder) = 0;
  // Ordering of two objects: the code (low 16 bits) negative, 0 or positive.
  virtual HRESULT CompareIDs(LPARAM column, LPCSHELLID a, LPCSHELLID b) = 0;
  virtual HRESULT GetDisplayNameOf(LPCSHELLID id, DWORD flags, ShellName* name) = 0;

 protected:
  virtual ~ShellFolder() = default;
};

// The namespace: its allocator, its desktop and what it knows of full IDs.
class ShellNamespace {
 public:
  virtual ~ShellNamespace() = default;
  // The allocator; Alloc answers null when there is none or no memory.
  virtual void* Alloc(size_t bytes) = 0;
  virtual void Free(void* block) = 0;
  virtual bool HasAllocator() { return true; }
  // The desktop folder (a new reference), or null.
  virtual ShellFolder* Desktop() = 0;
  // The file-system path (Windows form) of a full ID; false for virtual
  // folders.
  virtual bool PathFromIdList(LPCSHELLID absolute, char path[MAX_PATH]) = 0;
  // Index in the small-icon image list.
  virtual int IconIndex(LPCSHELLID absolute, UINT flags) = 0;
  // The system's small-icon image list (asked with a drive root).
  virtual HIMAGELIST SmallImageList(const char* root) = 0;
};

// The namespace in use (the file system unless one was installed); `SetShell`
// with null restores the file system.
ShellNamespace& CurrentShell();
void SetShell(ShellNamespace* shell);

// The file system: the desktop holds the home folder ("主文件夹") and the
// root ("文件系统"); hidden entries are not listed.
class FileSystemShell : public ShellNamespace {
 public:
  ~FileSystemShell() override;
  void* Alloc(size_t bytes) override;
  void Free(void* block) override;
  ShellFolder* Desktop() override;
  bool PathFromIdList(LPCSHELLID absolute, char path[MAX_PATH]) override;
  int IconIndex(LPCSHELLID absolute, UINT flags) override;
  HIMAGELIST SmallImageList(const char* root) override;

 private:
  HIMAGELIST images_ = nullptr;
};

// Item-ID helpers.
LPCSHELLID NextId(LPCSHELLID id);   // the item after the first (the terminator at the end; null for none)
UINT IdListSize(LPCSHELLID id);     // bytes with the terminator; 0 for none
LPSHELLID AllocIdList(UINT bytes);  // zero-filled, from the allocator
LPSHELLID ConcatIdLists(LPCSHELLID first, LPCSHELLID second);  // first may be none
LPSHELLID CopyFirstId(LPCSHELLID id);                          // the first item and a terminator
// The display name as text (at most 259 bytes and the end), wide names in
// the program's code page; `id` is the item an offset name is read from.
bool StrRetToText(LPCSHELLID id, ShellName* name, char* out, int size = MAX_PATH);
int GetShellIconIndex(LPCSHELLID absolute, UINT flags);

// What every tree item carries (from the allocator, as the item's parameter).
struct ShellItemData {
  ShellFolder* parentFolder;  // one reference held
  LPSHELLID relativeId;       // owned
  LPSHELLID absoluteId;       // owned
};

// The tree logic the folder chooser's handlers call, on its tree-view
// control; `owner` is the dialog window the enumerations run for.
class ShellFolderTree {
 public:
  ShellFolderTree(HWND tree, HWND owner) : m_tree(tree), m_owner(owner) {}
  void SetSystemImageList();
  void FillRoot();
  void FillChildren(ShellFolder* folder, LPCSHELLID absolute, HTREEITEM parent);
  LRESULT OnItemExpanding(NMTREEVIEWA* nm);
  // The selection's folder into *path when it has one.
  LRESULT OnSelectionChanged(NMTREEVIEWA* nm, CString* path, BOOL* found);
  LRESULT OnRightClick();
  LRESULT OnDeleteItem(NMTREEVIEWA* nm);
  static int CALLBACK CompareShellItems(LPARAM a, LPARAM b, LPARAM sort);

 private:
  void SortChildren(HTREEITEM parent);
  ShellItemData* DataOf(HTREEITEM item);
  HWND m_tree;
  HWND m_owner;
};
