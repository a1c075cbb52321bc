// Windows (forms) and the application object.
#pragma once

#include "controls/Control.h"

class QImage;
class TMainMenu;
class FormWidget;
class QEventLoop;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// A top-level window. Children are placed on its client area (below the menu bar) at absolute
// positions. Window classes of the program derive from it and hold their controls as members.
class TForm : public TControl {
public:
    explicit TForm(TControl *owner = nullptr, const std::string &name = "");
    ~TForm() override;

    QWidget *clientWidget() const override;

    void Show();
    void Hide();
    void setVisible(bool b) override;
    // Asks OnCloseQuery; when allowed hides the window and runs OnClose. Closing the main form
    // ends the program.
    void Close();
    // Shows the window modally through the dialog service (tests answer without blocking).
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void setModalResult(int r);
    bool Active() const;
    void BringToFront();

    int ClientWidth() const override;
    int ClientHeight() const override;
    void setClientWidth(int w) override;
    void setClientHeight(int h) override;
    void setBounds(int l, int t, int w, int h) override;

    TFormStyle FormStyle() const { return formStyle_; }
    void setFormStyle(TFormStyle s);
    TWindowState WindowState() const;
    void setWindowState(TWindowState s);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TFormBorderStyle b);
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool b) { keyPreview_ = b; }
    TMainMenu *Menu() const { return menu_; }
    void setMenu(TMainMenu *m);
    TControl *ActiveControl() const;
    void setActiveControl(TControl *c);
    void setColor(TColor c) override;

    // Drawing on the client area. Inside OnPaint it draws on the window; outside it draws on the
    // window's picture, which is shown right away and kept until the next full repaint.
    TCanvas &Canvas();
    void ScaleBy(int M, int D) override;
    void Repaint() override;
    void Invalidate() override;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnResize;
    TNotifyEvent OnPaint;
    TNotifyEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TCanResizeEvent OnCanResize;

    // ---- used by the implementation ----
    bool dispatchKeyDown(TControl *from, uint16_t &key, TShiftState s);
    bool dispatchKeyUp(TControl *from, uint16_t &key, TShiftState s);
    bool dispatchKeyPress(TControl *from, char &key);
    bool dispatchWheel(TShiftState s, int delta, int x, int y);
    bool userClose();  // the window's close box: true when the window may close
    void shown();
    void hidden();
    void resized();
    void activated(bool on);
    void paintClient(QPainter &p);
    int runModal();  // the real modal loop (used by the dialog service)

protected:
    std::string getText() const override;
    void setTextValue(const std::string &s) override;
    std::string lookStyle() const override;

private:
    void layoutClient();
    int menuHeight() const;

    FormWidget *form_ = nullptr;
    QWidget *client_ = nullptr;
    TMainMenu *menu_ = nullptr;
    TFormStyle formStyle_ = fsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    bool keyPreview_ = false;
    int modalResult_ = mrNone;
    bool inClose_ = false;
    bool wasShown_ = false;
    int closedInChange_ = 0;  // the skin change under way when the window was last closed
    int lastW_ = -1, lastH_ = -1;
    PaintSurface surface_;
    QEventLoop *modalLoop_ = nullptr;
};

// Renders a window (client area and children) into an image, for screenshots and tests.
QImage grabForm(TForm &form);

// The work start-up leaves for later, done while the program is idle: each window not on screen,
// in the order the windows were made, takes the skin in force and has its controls polished (which
// measures auto-sized captions, fills lists and settles deferred layouts), a slice of about two
// milliseconds at a time, so the clock's tick waits for one slice at most and a window opened
// later has nothing heavy left. Called once the main window shows; a new skin starts it again.
void finishDeferredWhenIdle();
// Hears of each step of that work: what it did ("skin", "polish", "settle", ...), for which
// window, and how long it took.
void watchDeferredSteps(std::function<void(const char *what, const QWidget *window, long long ns)> watch);
// True while some of that work is left (false when it was never started).
bool deferredWorkLeft();
// A new skin put in force while program windows were not on screen: they lay themselves out
// again when next needed, and the idle work, when started, takes the skin to them.
void hiddenWindowsRestyled();

class TApplication : public TComponent {
public:
    TApplication();
    std::string Title() const { return title_; }
    void setTitle(const std::string &t);
    std::string HelpFile() const { return helpFile_; }
    void setHelpFile(const std::string &f) { helpFile_ = f; }
    TForm *MainForm() const { return mainForm_; }
    void setMainForm(TForm *f) { mainForm_ = f; }
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }
    void Minimize();
    void Restore();
    void BringToFront();
    // The platform message box: flags MB_*, result ID*.
    int MessageBox(const std::string &text, const std::string &caption, int flags = MB_OK);
    std::string ExeName() const;  // full path of the program file
    std::string ExeDir() const;   // its folder, with a trailing separator

private:
    std::string title_;
    std::string helpFile_;
    TForm *mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication Application;

class TScreen {
public:
    int Width() const;
    int Height() const;
    int Cursor() const { return cursor_; }
    void setCursor(int c);
    TForm *ActiveForm() const;

private:
    int cursor_ = crDefault;
};

extern TScreen Screen;
