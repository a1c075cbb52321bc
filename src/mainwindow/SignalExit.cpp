#include "mainwindow/SignalExit.h"

#include "controls/QuitSignals.h"
#include "mainwindow/MainInputs.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

void exitAsFileExitDoes()
{
    // Called from a dialog's own event loop, the exit would end that loop only: the dialog
    // is cancelled (as by its close box) and the exit tried again from the loop below it.
    if (QWidget *modal = QApplication::activeModalWidget(); modal || !Form1) {
        if (modal)
            modal->close();
        QTimer::singleShot(10, &exitAsFileExitDoes);
        return;
    }
    Form1->OnCloseQuery = nullptr;
    Form1->Exit1Click(nullptr);
}

} // namespace

void exitOnQuitSignals()
{
    onQuitSignal(&exitAsFileExitDoes);
}
