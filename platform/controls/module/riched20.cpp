// The rich edit library programs load by name before they create a rich
// edit ("RICHED20.DLL"). The control itself is registered by the controls
// library every program links, so this library only has to be there.
extern "C" __attribute__((visibility("default"))) int platform_riched20_present() { return 1; }
