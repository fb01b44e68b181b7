#pragma once
// The analysis tools' openers, installed in the manager's table of request
// codes. The library installs them while it loads; a test program that
// links the objects gets them the same way.

// Installs every tool's opener (again: installing twice does no harm).
void InstallAnalysisTools();
