#include "client/controls/DragMgr.h"

#include <cstdio>
#include <cstdlib>

#include <afxole.h>

#include "client/business/CommandBase.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/Splitter.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/PeerMessages.h"
#include "tradeapi/NestedMsg.h"

namespace {
const char* const kLayoutSection = "layout";
const char* const kRowSeparator = "∧";
// A stored value is first read into a buffer of this size (the file's
// historical limit); longer values are read again with a larger buffer.
constexpr DWORD kFirstReadBuffer = 1024;
constexpr DWORD kLargestReadBuffer = 1u << 24;

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The whole value of a key of a profile file, empty when absent.
std::string ReadWholeValue(const std::string& file, const char* section, const char* key)
{
    for (DWORD size = kFirstReadBuffer; size <= kLargestReadBuffer; size *= 2) {
        std::string buffer(size, '\0');
        const DWORD got = ::GetPrivateProfileString(section, key, "", &buffer[0], size, file.c_str());
        if (got < size - 1) {
            buffer.resize(got);
            return buffer;
        }
    }
    return std::string();
}
}  // namespace

// --- drag state ---------------------------------------------------------------

TabDragState& DragState()
{
    static TabDragState state;
    return state;
}

void ClearDragState() { DragState() = TabDragState(); }

// --- layout texts -------------------------------------------------------------

const char* LayoutKey(int layout)
{
    switch (layout) {
    case kLayoutDefault:
        return "default_layout";
    case kLayoutFast:
        return "fast_layout";
    case kLayoutLoose:
        return "loose_layout";
    case kLayoutQuotation:
        return "HQ_layout";
    default:
        return "cur_layout";
    }
}

std::string FormatLayoutSide(const LayoutSide& side)
{
    char item[32];
    std::snprintf(item, sizeof item, "%d:%d:", side.kind, side.value);
    std::string text = item;
    for (int id : side.ids) {
        std::snprintf(item, sizeof item, "%d,", id);
        text += item;
    }
    return text;
}

std::string FormatLayoutNode(const LayoutNode& node)
{
    char head[160];
    std::snprintf(head, sizeof head, "%d｜%d｜%d｜%d,%d,%d,%d｜%d｜", node.id, node.direction, node.parentId,
                  int(node.rect.left), int(node.rect.top), int(node.rect.right), int(node.rect.bottom), node.size);
    return head + FormatLayoutSide(node.first) + "｜" + FormatLayoutSide(node.second) + "｜";
}

std::string FormatLayout(const LayoutMap& layout)
{
    std::string text;
    for (const auto& entry : layout)
        text += FormatLayoutNode(entry.second) + kRowSeparator;
    return text;
}

LayoutSide ParseLayoutSide(const std::string& text)
{
    LayoutSide side;
    const std::vector<std::string> parts = SplitAt(text, ':');
    if (parts.size() != 3)
        return side;
    side.kind = std::atoi(parts[0].c_str());
    side.value = std::atoi(parts[1].c_str());
    if (!parts[2].empty())
        for (const std::string& id : SplitAt(parts[2], ','))
            if (!id.empty())
                side.ids.push_back(std::atoi(id.c_str()));
    return side;
}

LayoutMap ParseLayout(const std::string& text)
{
    LayoutMap layout;
    const ArrayListMsg rows(text, 0);
    for (unsigned int row = 0; row < rows.size(); ++row) {
        auto field = [&](unsigned int index) { return rows.GetStringEx(row, index); };
        LayoutNode node;
        node.id = std::atoi(field(0).c_str());
        node.direction = std::atoi(field(1).c_str());
        node.parentId = std::atoi(field(2).c_str());
        node.size = std::atoi(field(4).c_str());
        const std::vector<std::string> corners = SplitAt(field(3), ',');
        if (corners.size() == 4)
            node.rect = {std::atoi(corners[0].c_str()), std::atoi(corners[1].c_str()), std::atoi(corners[2].c_str()),
                         std::atoi(corners[3].c_str())};
        node.first = ParseLayoutSide(field(5));
        node.second = ParseLayoutSide(field(6));
        layout.emplace(node.id, node);
    }
    return layout;
}

namespace {
bool SubtreeIsTree(const LayoutMap& layout, int id, std::set<int>& visited)
{
    if (!visited.insert(id).second)
        return false;
    const auto found = layout.find(id);
    if (found == layout.end())
        return true;
    for (const LayoutSide* side : {&found->second.first, &found->second.second}) {
        if (side->kind == kSidePane || side->ids.empty())
            continue;
        if (layout.count(side->ids.front()) && !SubtreeIsTree(layout, side->ids.front(), visited))
            return false;
    }
    return true;
}
}  // namespace

bool LayoutIsTree(const LayoutMap& layout, int rootId)
{
    std::set<int> visited;
    return SubtreeIsTree(layout, rootId, visited);
}

// --- the manager ----------------------------------------------------------------

CDragMgr& CDragMgr::Instance()
{
    static CDragMgr manager;
    return manager;
}

CDragMgr::CDragMgr() = default;

CDragMgr::~CDragMgr()
{
    if (m_outline) {
        if (m_outline->GetSafeHwnd())
            m_outline->DestroyWindow();
        delete m_outline;
        m_outline = nullptr;
    }
}

void CDragMgr::Init(CSSplitter* splitter, const std::string& layoutFile, CCommandBase* mainWindow)
{
    AfxOleInit();
    m_splitter = splitter;
    m_layoutFile = layoutFile;
    m_mainWindow = mainWindow;
    if (auto* source = dynamic_cast<CDockPageSource*>(mainWindow))
        m_pageSource = source;
    if (!m_outline) {
        m_outline = new CDragDashWnd;
        if (!m_outline->Create(CAppContext::Instance().GetMainWnd())) {
            delete m_outline;
            m_outline = nullptr;
        }
    }
}

LayoutMap CDragMgr::LoadLayout(int layout) const
{
    if (m_layoutFile.empty())
        return LayoutMap();
    return ParseLayout(ReadWholeValue(m_layoutFile, kLayoutSection, LayoutKey(layout)));
}

void CDragMgr::LoadInitialLayout()
{
    const bool nextToQuotation = CCopyDataSender::Instance().GetTargetWnd() != 0;
    m_currentLayout = LoadLayout(nextToQuotation ? kLayoutQuotation : kLayoutCurrent);
    if (!m_currentLayout.empty())
        return;
    if (CAppContext::Instance().IsLinkMode()) {
        CConfigMgr::Instance().SetLayoutMode(0);
        m_currentLayout = LoadLayout(kLayoutFast);
    } else {
        m_currentLayout = LoadLayout(kLayoutDefault);
    }
}

void CDragMgr::Rebuild(bool skipPlacement)
{
    // Building the panes arrives with the tab panels.
    if (m_splitter)
        m_splitter->Relayout(skipPlacement);
}

void CDragMgr::ApplyLayout(int layout)
{
    RedockAllFloating();
    ClearLayout();
    m_currentLayout = LoadLayout(layout);
    Rebuild(false);
}

LayoutMap CDragMgr::CaptureLiveLayout() const { return LayoutMap(); }

void CDragMgr::SaveLayout()
{
    CWnd* main = CAppContext::Instance().GetMainWnd();
    if (!main || !main->GetSafeHwnd() || !main->IsZoomed() || main->IsIconic())
        return;
    ::WritePrivateProfileString(kLayoutSection, LayoutKey(kLayoutCurrent), FormatLayout(m_currentLayout).c_str(),
                                m_layoutFile.c_str());
}

void CDragMgr::DestroyAllPanels() { m_panels.clear(); }

void CDragMgr::ClearLayout()
{
    DestroyAllPanels();
    if (m_splitter)
        m_splitter->ResetLayout();
    m_currentLayout.clear();
}

void CDragMgr::RegisterWindow(CWnd* window)
{
    if (window)
        m_specialWindows.insert(window);
}

CTabPanel* CDragMgr::FindTabPanel(int) const { return nullptr; }
CTabPanel* CDragMgr::CreateTabPanel(const std::vector<int>&, int, int) { return nullptr; }
CTabPanel* CDragMgr::CreatePane(const LayoutSide& side) { return CreateTabPanel(side.ids, 0, 0); }
CTabPanel* CDragMgr::CreatePanelForDraggedPage() { return nullptr; }
void CDragMgr::RemovePanel(CTabPanel*) {}
CTabPanel* CDragMgr::FindPanelByTabCtrl(const CMyTabCtrl*) const { return nullptr; }
CWnd* CDragMgr::FindHostOfTabCtrl(CMyTabCtrl*) const { return nullptr; }
CWnd* CDragMgr::FindHostOfPage(CWnd*) const { return nullptr; }
CMyTabCtrl* CDragMgr::FindTabCtrlByPanelId(int) const { return nullptr; }
void CDragMgr::FloatPage(CWnd*, bool) {}
void CDragMgr::RedockPage(CWnd* page) { m_floatingWindows.erase(page); }

void CDragMgr::RedockAllFloating() { m_floatingWindows.clear(); }

void CDragMgr::OnTabDrop()
{
    if (!IsDragActive())
        return;
    HideDragOutline();
}

bool CDragMgr::IsDragActive() const { return DragState().dragWindow && DragState().targetTab; }

void CDragMgr::HideDragOutline()
{
    if (m_outline && m_outline->GetSafeHwnd())
        m_outline->ShowWindow(SW_HIDE);
}

void CDragMgr::ClearPanelFromNode(CTabPanel*) {}

void CDragMgr::Recalc()
{
    if (m_splitter)
        m_splitter->Relayout(false);
}
