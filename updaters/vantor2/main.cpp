// Vantor2: the second-stage updater.
#include "SecondStage.h"

int main() { return Vantor2Main(); }
