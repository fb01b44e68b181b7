#pragma once
// For the demonstration: the steps a user takes in the dialogs the program
// opens, given by caption (QUOTATION_DIALOG_STEPS), carried out one at a
// time as the dialog's loop becomes idle, before the closer of MenuSweep.h
// ends what is left. A modeless window (one that shows while the program's
// own loop idles) is served as that loop becomes idle, and while it has
// steps left it holds the demonstration's end. Each entry is a line "CAPTION|STEP|STEP"
// (UTF-8); the entries of one caption serve its dialogs in the order they
// open; a caption "*" serves whichever dialog opens next. Steps:
//   pic:NAME        the dialog's picture, NAME.png in QUOTATION_PICTURES
//   dump            one trace line per control: id, class, text, state
//                   (a list view row whose first cell shows cut: [cut])
//   tab:N           the property sheet's page N (from 0)
//   focus:ID        the focus into control ID, as a click into it gives
//   set:ID=TEXT     the text of control ID
//   type:ID=TEXT    TEXT typed into control ID (a combo's edit), over
//                   what it held
//   check:ID=0|1    a click on the box ID when it is not so
//   pick:ID=TEXT    the item of list or combo ID that begins with TEXT
//   row:ID=N        the item N of list, list view (with its selection
//                   mark) or combo ID (of a tree: the Nth item it shows)
//   click:ID        a click on button ID
//   wait:ID         nothing until control ID is enabled (a window that
//                   disables its buttons while it computes)
//   rows:ID         one trace line per row of list view ID, its cells
//                   separated by " | "
//   ok, cancel      the dialog's (or sheet's) OK or Cancel
// A control is looked for on the shown pages first. The caption "*" serves
// modal dialogs only. Main thread only.
#include <string>

namespace qshell {

// Takes the entries of `script` (lines as above); an empty script removes
// them.
void SetDialogSteps(const std::string& script);

// The program's loop is idle (or a command that may have opened a window
// has returned, with `step` false): each shown modeless window whose
// caption an entry names is bound to it, holding the demonstration's end
// until its steps are given or it is gone, and, with `step`, given its next
// step.
void ServeModelessDialogs(bool step);

}  // namespace qshell
