#pragma once
// The column files of the lists of the panels' windows that write their
// own columns when they first load them (the contract details, the
// delivery quotes, the server's positions, storage and funds): the options'
// column page of such a list writes the file too, so that it offers the
// list's columns before its window was ever opened.
#include <string>

// Writes the column file of `listName` with the list's own columns when it
// has none; false for a list that is none of these.
bool WritePanelColumnFile(const std::string& listName);
