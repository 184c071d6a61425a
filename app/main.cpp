// Korundex: starts the program over a Qt application, runs the message loop
// while the main window is open and stops in order.
#include "app/shell/Program.h"
#include "app/shell/ProgramUsage.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // Asked for its usage, the program says it and ends: no window, no
    // settings read, no instrument connected.
    if (AsksForUsage(argc, argv)) {
        const std::string name = argc > 0 && argv[0] ? argv[0] : "korundex";
        std::fputs(ProgramUsage(name).c_str(), stdout);
        return 0;
    }
    QApplication qt(argc, argv);
    KorundexProgram program;
    if (!program.Start())
        return program.Stop(1);
    return program.Stop(program.RunMessageLoop());
}
