#pragma once
// The process-wide objects of the business data layer take their places in
// the client's construction order (client/foundation/GlobalObjects.h). The
// program calls this before its objects are constructed.
void InstallBusinessGlobalObjects();

// The services the trade handling below asks of the business data
// (client/trade/BusinessServices.h): the caches of the login answer, the
// quote cache, order book, pre-orders and stop settings, and the texts of
// its tips. The program installs them at start, before the login.
void InstallBusinessServices();
