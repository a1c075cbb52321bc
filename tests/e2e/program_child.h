// The program run in a child process by an end-to-end test (the test executable started again
// with one test selected): what the child says on its output, how the musician there opens a
// port menu and closes the main window, and how the test reads what the child said.
#pragma once

#include "controls/Controls.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"

#include <QMenu>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>

namespace childprog {

// One line on the child's output, at once.
inline void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Opens `menu` as the musician does (its items are listed as it opens) and returns the text of
// its status line, "" when that is hidden; the menu closes again.
inline std::string openedMenuSays(TMenuItem *menu)
{
    menu->menu()->popup(QPoint(0, 0));
    std::string line;
    for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem *it = menu->Items(i);
        if (it->Name() == "portProblem" && it->Visible())
            line = it->Caption();
    }
    menu->menu()->hide();
    return line;
}

// Closes the main window as the musician does, saying yes when asked to save.
inline void closeMainWindow()
{
    QTimer::singleShot(50, [] {
        if (SaveForm->Showing())
            SaveForm->yes->Click();
    });
    Form1->widget()->close();
}

// The child's output, read while it runs.
struct ChildLines {
    std::string file;
    // The last line that starts with `start`, "" when none.
    std::string last(const std::string &start) const
    {
        std::string found;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(start, 0) == 0)
                found = line;
        return found;
    }
    // Every line, each marked as the child's.
    std::string all() const
    {
        std::string text;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            text += "child: " + line + "\n";
        return text;
    }
};

}  // namespace childprog
