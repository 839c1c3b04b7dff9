// Keeps the interim library non-empty once every piece has been replaced.
namespace hv_interim { int g_unused = 0; }
