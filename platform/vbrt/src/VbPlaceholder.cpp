namespace vbrt { int placeholder() { return 0; } }
