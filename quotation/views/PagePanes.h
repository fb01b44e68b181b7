#pragma once
// What the page views tell the shell's page frames of their pages
// (qshell::FramePaneServices): the frame's active page and current pane
// from the frame's page state, a page's pane list (the frame's page array)
// and its pane command. The program installs them at start; tests install
// and remove them. Main thread only.

// Installs the services (again after a removal).
void InstallPagePanes();
void RemovePagePanes();
