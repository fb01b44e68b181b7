#pragma once
// The demonstration's sweep of the formula library's windows in the real
// program: the formula manager opened by its menu command, every button of
// the manager and of each window it opens pressed in turn, every command of
// those windows' menus given (the formula editor's), and the library's
// windows the program asks for by request (notes, parameters, the editor of
// a formula, a new formula, the search). Each window is named as it opens
// and as it closes, so that a run that breaks off names the step. The file
// prompts are answered with a file of the given folder (the export writes
// it, the import reads it back), the import and export dialog with OK;
// every other modal window is left to the modal closer. Main thread only.
#include <afxwin.h>

namespace qshell {

// Runs the sweep over `main`; pictures of each window go to `pictures`
// when it is not empty. Returns the number of steps given.
int RunFormularySweep(CMDIFrameWnd* main, const CString& folder, const CString& pictures);

// For the demonstration (QUOTATION_SELECTION=NAME, or
// QUOTATION_INDICATOR_SELECTION=NAME for the selection by indicator): the
// library's selection opened on the formula NAME for the active page frame,
// its condition completed (value 0) and executed; the condition dialog
// closes itself once the run selected anything, else it is closed when the
// run ended; the indicator dialog ends at once and the run goes on (its end
// is awaited, bounded). Prints what the run left in the result block
// "条件选股" and the page in front.
void RunSelectionDemonstration(CMDIFrameWnd* main, const CString& formula, bool byIndicator, bool ranking = false);
// QUOTATION_EVALUATION=NAME: the library's trade-system evaluation wizard
// (request 0x950) opened on the formula NAME with the last settings, walked
// with its Next button to the last step and executed over the stored day
// bars; its end (the result window, or the message that stopped it) and the
// lines of the result window's summary and details are printed.
void RunEvaluationDemonstration(CMDIFrameWnd* main, const CString& formula);
// QUOTATION_BATCH_EVALUATION=1: the library's "交易优选" (request 0x960)
// opened, the trade systems it lists printed, every one ticked and the batch
// started on the default test stock over all local data; once the dialog
// reads "完成优选!" (or a bound passed) each row of its list (name, the best
// run's parameters and figures) is printed and the dialog closed.
void RunBatchEvaluationDemonstration(CMDIFrameWnd* main);
// QUOTATION_FORMULA_WALK=NAME: a new technical indicator written as a user
// writes it: the formula manager opened by its menu command, 新建 pressed,
// the name typed and a source with an error compiled, then the source
// mended, compiled and saved with 保存; the lines of the compile list after
// each compile, the boxes shown, what the editor and the manager's tree show
// afterwards are printed. The manager is closed at the end.
void RunFormulaWalk(CMDIFrameWnd* main, const CString& name);
// QUOTATION_FORMULA_CHANGE=NAME: the indicator NAME changed as a user
// changes it: picked in the manager's technical tree, 修改 pressed, a third
// line added to its source and 保存 pressed; the lines the chart page's
// K-line pane draws of it before and after are printed.
void RunFormulaChange(CMDIFrameWnd* main, const CString& name);
// QUOTATION_FORMULA_DROP=NAME[,REGION]: the indicator NAME dragged as a
// user drags it, out of the formula manager's technical tree onto the chart
// page's K-line pane: onto its second region, or onto the region REGION
// (0 the price region) after a click there; the pane's regions before and
// after and the lines it draws of NAME are printed.
void RunFormulaDrop(CMDIFrameWnd* main, const char* what);
// QUOTATION_TREE_DRAG=NAME: the chart page's instrument dragged by the
// program with the mouse (its code as text, in a drag of the window layer)
// from the K-line view over the formula manager's technical tree and let go
// on the item NAME; the effect the tree offered and the item it highlighted
// while the mouse was over it, the drag's end and the highlight afterwards
// are printed.
void RunHostDragOverTree(CMDIFrameWnd* main, const char* name);
// QUOTATION_FORMULA_KEEP=NAME[,PASSWORD]: a protected indicator kept from
// one run to the next. When the technical tree lacks NAME: 新建, the name, a
// description, a source with the parameter N typed into the parameter grid,
// 密码保护 ticked and the password typed and confirmed, the usage notes
// typed in the notes window, 保存. When it holds NAME: 修改 asked with a
// wrong password and then the right one, what the editor shows printed,
// then the manager's notes and parameter windows on it. The password
// prompts, the tree and the boxes met are printed.
void RunFormulaKeepWalk(CMDIFrameWnd* main, const char* what);
// QUOTATION_INDICATOR_MENU=[NAME:]ITEM,ITEM: the chart page's indicator
// figure NAME (else its last one) right-clicked on its title, as the user
// clicks it, and the
// item ITEM (0 the first) of its menu taken with the keys; what the menu
// took, the windows it showed and the pane's regions afterwards are
// printed (a notes window with its notes; QUOTATION_INDICATOR_NOTES=TEXT
// types new ones and saves them; with QUOTATION_INDICATOR_STEP a parameter
// window's first spin is pressed up and the figure's last value before and
// after printed), and the windows closed again.
void RunIndicatorMenuWalk(CMDIFrameWnd* main, const char* list);
// QUOTATION_INTELLIGENT_SELECTION: 智能选股 of the menu: the batch of its
// strategies run over the market; the groups, the strategies and the count
// of the first strategy the dialog shows once the batch ended are printed,
// with whether the results were written and the page in front.
void RunIntelligentSelectionWalk(CMDIFrameWnd* main);
// QUOTATION_CHART_PICK=COMMAND:NAME: the chart page brought to the front and
// the command given as the menus give it; the formula picker it opens picks
// NAME with OK. The picker and the K-line pane's regions afterwards are
// printed.
void RunChartFormulaPick(CMDIFrameWnd* main, const char* what);
// QUOTATION_TOOL_COLUMN=ID,ID: each button of the main frame's tool column
// with that command clicked with the mouse, as the user clicks it; the
// windows each click showed are printed with their titles.
void RunToolColumnClicks(CMDIFrameWnd* main, const char* list);

// QUOTATION_FORMULA_RENAME=NAME,NEWNAME: the indicator NAME that the chart
// page's K-line pane draws, marked frequently used (常用指标) unless it is,
// renamed by its label in the manager's technical tree, then deleted with
// 删除 into the recycle bin and from there for good; after each step the
// pane's regions, the lines it draws of the formula and the program's
// frequently used indicators are printed.
void RunFormulaRenameWalk(CMDIFrameWnd* main, const char* what);
// QUOTATION_COMMAND_MENU=COMMAND:N: the chart page brought to the front and
// the command given as the menus give it; the pop-up menu it tracks is
// walked N items down and the last taken with Enter (0: closed with
// Escape). The number of menus it tracked is printed.
void RunCommandMenuPick(CMDIFrameWnd* main, const char* what);
// QUOTATION_TOOL_BUTTON_MENU=COMMAND:N: the chart page brought to the front
// and the tool band's menu button of the command (趋势指标 28775, 摆动指标
// 28776, 量仓指标 28777) pressed as the user presses it; the pop-up menu it
// tracks is walked N items down and the last taken with Enter (0: closed
// with Escape). The number of menus it tracked is printed.
void RunToolButtonMenuPick(CMDIFrameWnd* main, const char* what);

}  // namespace qshell
