#pragma once
// CKeyManager, the first base of every chart view: turns a key with the
// held Shift, Ctrl and Alt into a numbered key function and calls the view's
// handler for it. The bindings come from a hot-key template file of the
// current page style and are shared by every view.
//
// A template file that cannot be read whole is left on the disk as it is
// (what was read before the error stays bound), so a damaged file can be
// looked at or replaced; the load answers 0.
#include <afx.h>
#include <afxtempl.h>
#include <stdint.h>

// The dispatch answer for a key that is not handled.
constexpr int KeyNotHandled = 0x7FFFFFFF;
// A handler's answer for a key it handled.
constexpr int KeyHandled = 1024;

// Modifier bits of a key code's low word.
namespace KeyModifier {
constexpr uint32_t Shift = 0x04;
constexpr uint32_t Ctrl = 0x08;
constexpr uint32_t Alt = 0x10;
}  // namespace KeyModifier

struct KeyFunction {
  int32_t functionId = -1;
};

struct KeyPageInfo {
  int32_t id = -1;
  CString firstText;
  CString secondText;
  uint16_t firstValue = 0;
  uint16_t secondValue = 0;
};

class CKeyManager {
 public:
  virtual ~CKeyManager() = default;

  virtual int DispatchKey(UINT key, UINT repeat, UINT flags, void* context);
  virtual int OnKeyFunction0(void* context, int value) { return 0; }
  virtual int OnKeyFunction1(void* context, int value) { return 0; }
  virtual int OnKeyFunction2(void* context) { return 0; }
  virtual int OnKeyFunction3(void* context) { return 0; }
  virtual int OnKeyFunction4(void* context) { return 0; }
  virtual int OnKeyFunction5(void* context) { return 0; }
  virtual int OnKeyFunction6(void* context, UINT repeat, UINT flags) { return 0; }
  virtual int OnKeyFunction7(void* context, UINT repeat, UINT flags) { return 0; }
  virtual int OnKeyFunction8(void* context) { return 0; }
  virtual int OnKeyFunction9(void* context) { return 0; }
  virtual int OnKeyFunction10(void* context) { return 0; }
  virtual int OnKeyFunction11(void* context) { return 0; }
  virtual int OnKeyFunction12(void* context) { return 0; }
  virtual int OnKeyFunction13(void* context) { return 0; }
  virtual int OnKeyFunction14(void* context) { return 0; }
  virtual int OnKeyFunction15(void* context) { return 0; }

  // The key code of a virtual key with the modifiers held now.
  static uint32_t ComposeKeyCode(UINT key);
  static int LoadKeyFile(const char* path, int clearFirst);
  // The template of the current page style from the keyboard folder; 0
  // when the style names none.
  static int LoadStyleKeyFile();
  // Loads or stores the three tables; raises the archive's errors.
  static void SerializeKeyTables(CArchive& archive);
  static void ClearKeyTables();

  // The function bound to a key code, or null.
  static KeyFunction* FindBinding(uint32_t keyCode);
  static KeyFunction* FindNamedFunction(const char* name);
  static const CArray<KeyPageInfo*, KeyPageInfo*>& GetPages();
};
