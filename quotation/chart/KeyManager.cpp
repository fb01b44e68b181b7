/*
 * Maps key presses to handlers through tables read from an archive. A press is packed with the
 * held modifiers into one code, looked up in the key table, and the function id found there
 * selects the handler. Named functions and page records sit beside the bindings in one shared set
 * of tables, which loading fills and clearing frees, so pointers and records handed out by the
 * lookups last only until the next clear.
 */
#include "quotation/chart/KeyManager.h"

#include <windows.h>

#include <map>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {
constexpr int KeyboardFolder = 16;
constexpr int ArchiveBufferSize = 4096;

// Owns every object its containers point to. An object must therefore sit in one container only,
// or Clear would delete it twice.
struct KeyTables {
  std::map<uint32_t, KeyFunction*> keys;
  std::map<CString, KeyFunction*> names;
  CArray<KeyPageInfo*, KeyPageInfo*> pages;
  ~KeyTables() { Clear(); }
  void Clear() {
    for (auto& entry : keys) delete entry.second;
    for (auto& entry : names) delete entry.second;
    for (INT_PTR i = 0; i < pages.GetSize(); ++i) delete pages[i];
    keys.clear();
    names.clear();
    pages.RemoveAll();
  }
};

// Built on the first call and destroyed at program exit, so there is no dependence on the order of
// static initialisation.
KeyTables& Tables() {
  static KeyTables tables;
  return tables;
}

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }
}  // namespace

// The key goes in the high 16 bits and the modifiers are added below: VK_F5 (0x74) pressed alone
// gives 0x00740000. Bindings in a key file must use the same layout, and since the lookup is
// exact, a key held with Shift does not find the plain key's binding.
uint32_t CKeyManager::ComposeKeyCode(UINT key) {
  uint32_t code = static_cast<uint32_t>(key & 0xFFFF) << 16;
  if (Held(VK_SHIFT)) code |= KeyModifier::Shift;
  if (Held(VK_CONTROL)) code |= KeyModifier::Ctrl;
  if (Held(VK_MENU)) code |= KeyModifier::Alt;
  return code;
}

int CKeyManager::DispatchKey(UINT key, UINT repeat, UINT flags, void* context) {
  KeyFunction* function = FindBinding(ComposeKeyCode(key));
  if (!function) return KeyNotHandled;
  switch (function->functionId) {
    case 0:
      return OnKeyFunction0(context, 0);
    case 1:
      return OnKeyFunction1(context, 0);
    case 4:
      return OnKeyFunction4(context);
    case 5:
      return OnKeyFunction5(context);
    case 6:
      return OnKeyFunction6(context, repeat, flags);
    case 7:
      return OnKeyFunction7(context, repeat, flags);
    case 8:
      return OnKeyFunction8(context);
    case 9:
      return OnKeyFunction9(context);
    case 10:
      return OnKeyFunction10(context);
    case 11:
      return OnKeyFunction11(context);
    case 12:
      return OnKeyFunction12(context);
    case 13:
      return OnKeyFunction13(context);
    case 14:
      return OnKeyFunction14(context);
    case 15:
      return OnKeyFunction15(context);
    default:
      return KeyNotHandled;  // 2, 3 and unknown ids reach no handler
  }
}

KeyFunction* CKeyManager::FindBinding(uint32_t keyCode) {
  auto found = Tables().keys.find(keyCode);
  return found == Tables().keys.end() ? nullptr : found->second;
}

KeyFunction* CKeyManager::FindNamedFunction(const char* name) {
  auto found = Tables().names.find(CString(name ? name : ""));
  return found == Tables().names.end() ? nullptr : found->second;
}

const CArray<KeyPageInfo*, KeyPageInfo*>& CKeyManager::GetPages() { return Tables().pages; }

void CKeyManager::ClearKeyTables() { Tables().Clear(); }

// Pages, names and keys are stored and read back in this same order, each group behind its count;
// a change to one branch needs the same change in the other. Loading adds to what the tables hold
// and throws if the archive ends early.
void CKeyManager::SerializeKeyTables(CArchive& archive) {
  KeyTables& tables = Tables();
  if (archive.IsStoring()) {
    archive << static_cast<int32_t>(tables.pages.GetSize());
    for (INT_PTR i = 0; i < tables.pages.GetSize(); ++i) {
      KeyPageInfo* page = tables.pages[i];
      archive << page->id << page->firstText << page->secondText << page->firstValue << page->secondValue;
    }
    archive << static_cast<int32_t>(tables.names.size());
    for (auto& entry : tables.names) archive << entry.first << entry.second->functionId;
    archive << static_cast<int32_t>(tables.keys.size());
    for (auto& entry : tables.keys) archive << entry.first << entry.second->functionId;
    return;
  }
  int32_t count = 0;
  archive >> count;
  archive.CheckItemCount(count < 0 ? 0 : count, 14);
  for (int32_t i = 0; i < count; ++i) {
    KeyPageInfo* page = new KeyPageInfo;
    // Added before its fields are read, so the table already owns the page if the archive throws.
    tables.pages.Add(page);
    archive >> page->id >> page->firstText >> page->secondText >> page->firstValue >> page->secondValue;
  }
  archive >> count;
  archive.CheckItemCount(count < 0 ? 0 : count, 5);
  for (int32_t i = 0; i < count; ++i) {
    CString name;
    KeyFunction function;
    archive >> name >> function.functionId;
    // The first entry of a name wins, and the copy is allocated only when it is kept. Key codes
    // below follow the same rule, so a file loaded without clearing cannot replace existing
    // bindings.
    if (!tables.names.count(name)) tables.names[name] = new KeyFunction(function);
  }
  archive >> count;
  archive.CheckItemCount(count < 0 ? 0 : count, 8);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t code = 0;
    KeyFunction function;
    archive >> code >> function.functionId;
    if (!tables.keys.count(code)) tables.keys[code] = new KeyFunction(function);
  }
}

// Clearing comes before the path is checked, so a call with clearFirst 1 and no usable file leaves
// the tables empty. After a failed read the entries added so far remain, although the result is 0.
int CKeyManager::LoadKeyFile(const char* path, int clearFirst) {
  if (clearFirst == 1) ClearKeyTables();
  if (!path || !*path) return 0;
  CFile file;
  if (!file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) return 0;
  try {
    CArchive archive(&file, CArchive::load, ArchiveBufferSize);
    SerializeKeyTables(archive);
    // The archive must be closed while its file is still open; on an exception, unwinding destroys
    // it before the handler closes the file.
    archive.Close();
  } catch (CException* error) {
    error->Delete();
    file.Close();
    return 0;
  }
  file.Close();
  return 1;
}

int CKeyManager::LoadStyleKeyFile() {
  CString colour, font, hotkey;
  GetPublicData()->GetStyleTemplates(colour, font, hotkey);
  // Without a hotkey template the current bindings stay, because the clearing happens inside
  // LoadKeyFile.
  if (hotkey.IsEmpty()) return 0;
  return LoadKeyFile(GetSystemPath(KeyboardFolder) + hotkey, 1);
}
