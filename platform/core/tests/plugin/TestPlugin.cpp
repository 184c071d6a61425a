// A plug-in for the library loader's tests: two exported entry points and a
// hidden one, as device plug-ins are built.

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

KX_EXPORT int kx_test_plugin_answer()
{
    return 42;
}

KX_EXPORT int kx_test_plugin_add(int a, int b)
{
    return a + b;
}

extern "C" int kx_test_plugin_hidden()
{
    return 1;
}
