#include <cstdio>

int main()
{
    std::puts("korundex: the application shell is not built yet; the libraries and plug-ins are in this folder.");
    return 0;
}
