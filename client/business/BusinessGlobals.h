#pragma once
// The process-wide objects of the business data layer take their places in
// the client's construction order (client/foundation/GlobalObjects.h). The
// program calls this before its objects are constructed.
void InstallBusinessGlobalObjects();
