// The telephony control's methods and events are not built yet; the library
// exists so that the engine and the tests can link against it later.
extern "C" const char* zkTelBuildState() { return "not built yet"; }
