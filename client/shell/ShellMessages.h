#pragma once
// The messages, notification group and window code the main window and its
// prompt, status, notice and lock-screen windows exchange.
#include <windows.h>

// A prompt to show (the prompt windows to the main window).
constexpr UINT kMsgShowPrompt = 3048;
// Opens the prompt list (the status bar to the main window).
constexpr UINT kMsgShowPromptList = 3111;
// The notification group whose members hear that the prompts changed.
constexpr int kGroupPrompts = 48;
constexpr UINT kMsgPromptsChanged = 3113;
// The window code of a shown pop-up.
constexpr int kCodeShow = 9995;
// Pop-ups held back while the screen is locked.
constexpr UINT kMsgPopupSuppression = 3155;
// A risk notice arrived, and the request to show it.
constexpr UINT kMsgRiskNotice = 3153;
constexpr UINT kMsgShowRiskNotice = 3156;
