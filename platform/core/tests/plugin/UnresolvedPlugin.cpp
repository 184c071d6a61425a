// A plug-in that needs a function no library provides: it must be refused
// when it is loaded, not when the function is first called.

extern "C" int kx_test_function_nobody_defines();

extern "C" __attribute__((visibility("default"))) int kx_test_unresolved_entry()
{
    return kx_test_function_nobody_defines();
}
