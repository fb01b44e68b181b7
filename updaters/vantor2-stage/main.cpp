// Vantor2-stage: replaces the first-stage updater from its staging folder.
#include "StageUpdater.h"

int main() { return RunStage(); }
