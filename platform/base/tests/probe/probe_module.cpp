// A small library for the module tests: found as "PlatformProbe.dll".
extern "C" __attribute__((visibility("default"))) int ProbeAdd(int a, int b) { return a + b; }
extern "C" __attribute__((visibility("default"))) const char* ProbeName() { return "probe"; }
