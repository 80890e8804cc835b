// Linked into sanitizer builds of programs that open an OpenGL context: the system's GL drivers keep a few
// allocations past their unloading, which the leak checker cannot attribute or suppress. Every other
// address and undefined-behaviour check stays on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
