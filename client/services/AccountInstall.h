#pragma once
// Installs the bank card windows, the bank limits table, the login password
// reset and the customer information's branches in the main window and the
// login window, and removes them.
void InstallAccountToolWindows();
void UninstallAccountToolWindows();
