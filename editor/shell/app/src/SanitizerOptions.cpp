// Leak-checker defaults of the sanitizer builds: the font configuration library keeps caches
// for the life of the process, which the leak checker would report at every exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
