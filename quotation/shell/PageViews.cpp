/*
 * Keeps the callbacks that higher folders install and hands them to the shell. Each set or hook
 * lives in a function-local static, so an installer may run while other statics are still being
 * made. Installing replaces the former value whole, and the notify calls do nothing while their
 * hook is empty.
 */
#include "quotation/shell/PageViews.h"

namespace qshell {

namespace {
PageViewServices& PageViewStore() {
  static PageViewServices services;
  return services;
}
}  // namespace

void InstallPageViews(PageViewServices services) { PageViewStore() = std::move(services); }

const PageViewServices& InstalledPageViews() { return PageViewStore(); }

// No context, or one without a view class, gives true before the service is asked. A named view
// class without an installed predicate gives false.
bool TakesRightPanel(CCreateContext* context) {
  if (!context || !context->m_pNewViewClass) return true;
  return PageViewStore().takesRightPanel && PageViewStore().takesRightPanel(context);
}

namespace {
DocumentServices& Documents() {
  static DocumentServices services;
  return services;
}
}  // namespace

void InstallDocumentServices(DocumentServices services) { Documents() = std::move(services); }

const DocumentServices& InstalledDocumentServices() { return Documents(); }

namespace {
std::function<void(const std::string&)>& PaneDataHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}
std::function<void()>& RightViewDataHook() {
  static std::function<void()> hook;
  return hook;
}
std::function<void(HWND, int)>& RightFormAnswerHook() {
  static std::function<void(HWND, int)> hook;
  return hook;
}
std::function<void()>& DetailShownHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void SetPaneDataHook(std::function<void(const std::string&)> hook) { PaneDataHook() = std::move(hook); }

void SetRightViewDataHook(std::function<void()> hook) { RightViewDataHook() = std::move(hook); }

void NotifyRightViewData() {
  // The test is needed because calling an empty std::function throws.
  if (RightViewDataHook()) RightViewDataHook()();
}

void NotifyPaneData(const std::string& shown) {
  if (PaneDataHook()) PaneDataHook()(shown);
}

bool PaneDataAwaited() { return static_cast<bool>(PaneDataHook()); }

namespace {
// It only grows, so a waiter compares counts: 2 noted before a sort and 3 read later mean one sort
// ended.
int g_tableSortsEnded = 0;  // of the user interface thread only
}  // namespace

void NoteTableSortEnded() { ++g_tableSortsEnded; }

int TableSortsEnded() { return g_tableSortsEnded; }

void SetRightFormAnswerHook(std::function<void(HWND view, int answerType)> hook) {
  RightFormAnswerHook() = std::move(hook);
}

void NotifyRightFormAnswer(HWND view, int answerType) {
  if (RightFormAnswerHook()) RightFormAnswerHook()(view, answerType);
}

void SetDetailShownHook(std::function<void()> hook) { DetailShownHook() = std::move(hook); }

void NotifyDetailShown() {
  if (DetailShownHook()) DetailShownHook()();
}

}  // namespace qshell
