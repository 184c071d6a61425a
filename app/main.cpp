// Korundex: starts the program over a Qt application, runs the message loop
// while the main window is open and stops in order.
#include "app/shell/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    KorundexProgram program;
    if (!program.Start())
        return program.Stop(1);
    return program.Stop(program.RunMessageLoop());
}
