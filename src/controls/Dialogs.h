// Message boxes, input boxes, file dialogs and the clipboard, as replaceable services so tests
// can answer them without anything modal.
#pragma once

#include "controls/Types.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class TForm;

struct FileDialogSpec {
    std::string title;
    std::string filter;      // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
    std::string defaultExt;  // "txt", added when the name has no extension
    std::string initialDir;
    std::string fileName;
    int filterIndex = 1;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual int MessageDlg(const std::string &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
    virtual void ShowMessage(const std::string &msg);
    virtual bool InputQuery(const std::string &caption, const std::string &prompt, std::string &value);
    std::string InputBox(const std::string &caption, const std::string &prompt, const std::string &def);
    virtual bool OpenFile(const FileDialogSpec &spec, std::string &path);
    virtual bool SaveFile(const FileDialogSpec &spec, std::string &path);
    // The platform message box (MB_* flags, ID* result).
    virtual int MessageBox(const std::string &text, const std::string &caption, int flags);
    // Runs a window modally until its ModalResult is set or it is closed.
    virtual int ShowModal(TForm &form);
    // Shows msg after the current event has finished (never inside a clock tick).
    virtual void queueMessage(const std::string &msg);
};

// Answers from queues and records everything shown. Empty queues give: MessageDlg the first of
// OK, Yes, Cancel, No in the buttons; MessageBox IDOK or IDYES; InputQuery false; file dialogs
// false; ShowModal the form's ModalResult (the form is just shown). A window that gets a result
// is hidden again, as after a real modal run.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        std::string kind;  // "MessageDlg", "ShowMessage", "InputQuery", "OpenFile", "SaveFile",
                           // "MessageBox", "ShowModal", "queueMessage"
        std::string text;  // message, prompt, title or window caption
        TMsgDlgType type = mtCustom;
        TMsgDlgButtons buttons;
    };
    struct Input {
        bool ok = true;
        std::string value;
    };

    std::deque<int> answers;           // MessageDlg / MessageBox / ShowModal results
    std::deque<Input> inputs;          // InputQuery / InputBox
    std::deque<std::string> files;     // OpenFile / SaveFile paths ("" = cancelled)
    // ShowModal: run with the window shown (e.g. click its Yes button); the window's
    // ModalResult is then the result. Used before answers.
    std::deque<std::function<void(TForm &)>> modalActions;
    std::vector<Shown> shown;          // everything, in order
    std::vector<std::string> messages; // the texts of messages (dialogs, boxes, queued)
    std::vector<FileDialogSpec> fileSpecs;

    int MessageDlg(const std::string &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0) override;
    void ShowMessage(const std::string &msg) override;
    bool InputQuery(const std::string &caption, const std::string &prompt, std::string &value) override;
    bool OpenFile(const FileDialogSpec &spec, std::string &path) override;
    bool SaveFile(const FileDialogSpec &spec, std::string &path) override;
    int MessageBox(const std::string &text, const std::string &caption, int flags) override;
    int ShowModal(TForm &form) override;
    void queueMessage(const std::string &msg) override;
    void clear();

private:
    bool file(const std::string &kind, const FileDialogSpec &spec, std::string &path);
    bool nextAnswer(int &r);  // takes the front of answers; false when none is left
};

Dialogs &dialogs();
void setDialogs(Dialogs *d);  // nullptr: back to the real dialogs

// Short forms through the current service.
int MessageDlg(const std::string &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const std::string &msg);
bool InputQuery(const std::string &caption, const std::string &prompt, std::string &value);
std::string InputBox(const std::string &caption, const std::string &prompt, const std::string &def);

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string AsText() const;
    virtual void setAsText(const std::string &s);
    std::string Text() const { return AsText(); }  // same as AsText
    void setText(const std::string &s) { setAsText(s); }
    bool HasText() const { return !AsText().empty(); }
    void Clear() { setAsText(""); }
};

class MemoryClipboard : public Clipboard {
public:
    std::string AsText() const override { return text; }
    void setAsText(const std::string &s) override { text = s; }
    std::string text;
};

Clipboard &clipboard();
void setClipboard(Clipboard *c);  // nullptr: back to the system clipboard
