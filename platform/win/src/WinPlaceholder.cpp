namespace win { int placeholder() { return 0; } }
