#pragma once
// What a page frame's active cut page reports to the frames' command
// states (its kind, its requests, its instrument and pane); installed in
// the shell with the program's page views.
namespace qviews {
void InstallPageCommandStates();
}  // namespace qviews
