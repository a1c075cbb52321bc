#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    createAllWindows();
    Form1->Show();
    int rc = app.exec();
    shutdownProgram();
    return rc;
}
