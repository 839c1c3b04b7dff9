// The utility methods are not built yet; the library exists so that its
// later methods have their home.
extern "C" const char* SidekitBuildState() { return "not built yet"; }
