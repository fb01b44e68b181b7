#pragma once
// The settings list box and the floating data box as the pages use them: the program's popup list of
// favourite indicators that a page opens at the cursor, and what the
// settings lists ask of the program (the chart settings' colours and fonts,
// the active page frame and its page). Main thread only.
class CQVListBox;
class CViewCutPage;

namespace pagelists {

// The style of the favourites list: visible, vertical scroll bar, notify,
// sorted, tab stops.
constexpr unsigned long FavouriteListStyle = 0x10200083;
constexpr int FavouriteListWidth = 60, FavouriteListHeight = 100;

// The program's one favourites list: an open one is destroyed, a new one
// is made at the cursor, takes the focus and lists the names of the
// favourites section. Null when it cannot be made.
CQVListBox* OpenFavouriteList(CViewCutPage* page);
// The open list, or null.
CQVListBox* FavouriteList();

// Installs the program's host of the settings lists.
void InstallSettingsListHost();
// Installs the program's host of the floating data box: the chart settings'
// colours by name and its font item "浮动小窗口文本", the page the user
// works in, the active page frame maximised.
void InstallDataBoxHost();
// Installs the program's host of the view titles: the chart settings' name
// title font (2004), the main title's fill (92) and text (93) colours, and
// the page the user works in, which takes the keys typed on a title.
void InstallViewTitleHost();
// The colour and font items of the view titles.
constexpr int TitleFontItem = 2004, TitleBackgroundItem = 92, TitleTextItem = 93;

}  // namespace pagelists
