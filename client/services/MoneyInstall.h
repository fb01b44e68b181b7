#pragma once
// Installs the bank money, password and delivery windows of the account
// services in the main window (one maker per command id), and removes them.
void InstallAccountMoneyWindows();
void UninstallAccountMoneyWindows();
