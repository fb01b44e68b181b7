#pragma once
// The openers of the selection tools: the condition dialog (requests 0x900
// selection, 0xA00 sorting), the selection by indicator (0x920) and the intelligent
// selection (0x930). Each runs
// its dialog modally; while it runs the requester's variable (the request's
// second member, when set) holds the dialog's address, and null again after.
// Also gives the manager's notes window its parameter-wizard panel.
void InstallSelectionTools();
