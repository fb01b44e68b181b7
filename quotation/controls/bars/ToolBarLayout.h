#pragma once
// The customizable toolbar's layout over its button descriptions: wrapping
// at a width (separators preferred, embedded-control placeholders never a
// wrap point), the size of the wrapped buttons and the search for the
// wrapping that fits a length. Every button is measured by the caller (the
// toolbar control), so buttons of different widths lay out correctly.
//
// Also the toolbar's label texts and the label mode kept in the profile.
#include <functional>

#include <afxcmn.h>
#include <afxwin.h>

// The size of button `index` of `buttons` as it stands (its wrap bit may
// change the size of a separator that ends a row).
using MeasureButtonFn = std::function<CSize(const TBBUTTON* buttons, int index)>;

inline bool IsSeparator(const TBBUTTON& b) { return (b.fsStyle & BTNS_SEP) != 0; }
// A separator with a command id stands for an embedded child control.
inline bool IsControlPlaceholder(const TBBUTTON& b) { return IsSeparator(b) && b.idCommand != 0; }
inline bool IsHiddenButton(const TBBUTTON& b) { return (b.fsState & TBSTATE_HIDDEN) != 0; }

// Sets the wrap marks for `width`; returns the number of rows.
int WrapButtons(TBBUTTON* buttons, int count, int width, const MeasureButtonFn& measure);
// The size of all buttons as currently wrapped; `buttonHeight` is the
// control's button height (a row holding only a separator takes it).
CSize MeasureButtons(const TBBUTTON* buttons, int count, int buttonHeight, const MeasureButtonFn& measure);
// Finds the wrapping for a width (`vertical` false) or a height.
void FitButtons(TBBUTTON* buttons, int count, int length, bool vertical, int buttonHeight,
                const MeasureButtonFn& measure);

// The label of a command string "prompt\ntip": the part after the last of at
// most two newlines; the whole text without one.
CString ToolbarLabelFromString(const CString& text);

enum ToolbarLabelMode { kLabelsShown = 0, kLabelsRightSelective = 1, kLabelsNone = 2 };
// The label mode of the profile (section "工具条", key "工具条-DispText");
// absent, -1 or out of range reads as kLabelsNone.
int ReadToolbarLabelMode();
void WriteToolbarLabelMode(int mode);

// The head the bar puts in front of the control's own button records when it
// saves its state: icon size and label mode, 32-bit little-endian each.
constexpr int kToolbarStateHeadSize = 8;
void WriteToolbarStateHead(BYTE* head, int iconSize, int labelMode);
