/*
 * Sets up quit-signal handling after creating the QApplication, then runs the program.
 */
#include "mainwindow/SignalExit.h"
#include "mainwindow/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    exitOnQuitSignals();
    return runProgram();
}
