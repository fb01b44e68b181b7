#pragma once
// The standard controls by class name: "Button", "Static", "Edit",
// "ComboBox", "ListBox" and "ScrollBar". Linking platform_controls makes
// them available to CreateWindowEx and dialog templates.
#include "platform/winuser.h"

#define WC_BUTTON "Button"
#define WC_STATIC "Static"
#define WC_EDIT "Edit"
#define WC_COMBOBOX "ComboBox"
#define WC_LISTBOX "ListBox"
#define WC_SCROLLBAR "ScrollBar"

extern "C" void platform_controls_register();
