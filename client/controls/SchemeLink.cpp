#include "client/controls/SchemeLink.h"

#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/MsgNotifyMgr.h"

COLORREF SchemeColor(const char* key) { return CColorMgr::Instance().GetColor(key); }

HFONT SchemeFont(const char* key)
{
    CFontObj* font = CFontMgr::Instance().GetFont(key);
    return font ? font->GetSafeHandle() : nullptr;
}

void JoinGroup(int group, HWND hwnd) { CMsgNotifyMgr::Instance().Register(group, hwnd); }

void LeaveGroup(int group, HWND hwnd) { CMsgNotifyMgr::Instance().Unregister(group, hwnd); }
