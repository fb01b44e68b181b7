#pragma once
// Lets the developers' test window run a template query by name, modally,
// as the query windows do (they live above the trading panels).
void InstallTestQueryRunner();
