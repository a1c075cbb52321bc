/*
 * Puts message boxes, input boxes, file dialogs and modal windows behind one replaceable object,
 * and text clipboard access behind another. The free functions ask dialogs() for the object in
 * force and forward to it: the Qt-backed one unless setDialogs installed another. The scripted
 * version opens no dialog boxes; it takes replies from queues filled beforehand and records what
 * was asked. Both versions complete a saved file name with the same helper, so a path comes back
 * in the same form from either.
 */
#include "controls/Dialogs.h"

#include "controls/Forms.h"
#include "controls/Internal.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {
Dialogs realDialogs;
// Null stands for realDialogs. The pointer is not owned, so an installed object must outlive its
// use here.
Dialogs *current = nullptr;
Clipboard systemClipboard;
Clipboard *currentClipboard = nullptr;

// Null when no window of the program is active; Qt then opens the dialog without a parent.
QWidget *activeWindow()
{
    return QApplication::activeWindow();
}

// "Text files (*.txt)|*.txt|All (*.*)|*.*" -> "Text files (*.txt);;All (*.*)"
QString qtFilter(const std::string &filter, int index, QString *selected)
{
    QStringList parts = qs(filter).split('|');
    QStringList out;
    // Parts come in pairs of description and pattern; a last part without a partner is dropped,
    // and an empty filter gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString pat = parts[i + 1];
        // Qt separates patterns with spaces: "*.bmp;*.jpg" becomes "*.bmp *.jpg".
        pat.replace(';', ' ');
        QString entry = desc.contains('(') ? desc : desc + " (" + pat + ")";
        // Brackets in a description need not hold the pattern: "Text (plain)" with "*.txt" becomes
        // "Text (plain) (*.txt)".
        if (!desc.contains(pat))
            entry = desc + " (" + pat + ")";
        out << entry;
        // The filter index counts from 1: the second pair starts at i = 2, and 2 / 2 + 1 = 2. An
        // index that matches no pair leaves selected as it was.
        if (i / 2 + 1 == index && selected)
            *selected = entry;
    }
    return out.join(";;");
}

// An absolute file name wins over the initial directory; a relative one is joined to it.
QString startPath(const FileDialogSpec &spec)
{
    QString dir = qs(spec.initialDir);
    QString name = qs(spec.fileName);
    if (name.isEmpty())
        return dir;
    if (dir.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    return dir + "/" + name;
}

// Adds the extension only to a name that has none: with "txt", "notes" becomes "notes.txt" but
// "notes.bak" stays. The dot is added here, so ext comes without one.
QString withExt(QString path, const std::string &ext)
{
    if (!path.isEmpty() && !ext.empty() && QFileInfo(path).suffix().isEmpty())
        path += "." + qs(ext);
    return path;
}
}

Dialogs &dialogs()
{
    return current ? *current : realDialogs;
}

// Null brings the real dialogs back.
void setDialogs(Dialogs *d)
{
    current = d;
}

int MessageDlg(const std::string &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    return dialogs().MessageDlg(msg, type, buttons, helpCtx);
}

void ShowMessage(const std::string &msg)
{
    dialogs().ShowMessage(msg);
}

bool InputQuery(const std::string &caption, const std::string &prompt, std::string &value)
{
    return dialogs().InputQuery(caption, prompt, value);
}

std::string InputBox(const std::string &caption, const std::string &prompt, const std::string &def)
{
    return dialogs().InputBox(caption, prompt, def);
}

// ================================================================== real dialogs
int Dialogs::MessageDlg(const std::string &msg, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    QMessageBox box(activeWindow());
    box.setText(qs(msg));
    switch (type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); box.setWindowTitle("Warning"); break;
    case mtError: box.setIcon(QMessageBox::Critical); box.setWindowTitle("Error"); break;
    case mtInformation: box.setIcon(QMessageBox::Information); box.setWindowTitle("Information"); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle("Confirm"); break;
    default: box.setWindowTitle(qs(Application.Title())); break;
    }
    struct Map {
        TMsgDlgBtn b;
        QMessageBox::StandardButton q;
        int r;
    };
    // Read in both directions: from the requested buttons to Qt's, then from the button pressed to
    // the modal result.
    static const Map map[] = {
        {mbYes, QMessageBox::Yes, mrYes}, {mbNo, QMessageBox::No, mrNo}, {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel}, {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry}, {mbIgnore, QMessageBox::Ignore, mrIgnore},
        {mbAll, QMessageBox::YesToAll, mrAll}, {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
        {mbYesToAll, QMessageBox::YesToAll, mrYesToAll}, {mbHelp, QMessageBox::Help, mrNone},
        {mbClose, QMessageBox::Close, mrClose},
    };
    QMessageBox::StandardButtons set;
    for (const Map &m : map)
        if (buttons.has(m.b))
            set |= m.q;
    // An empty button set still gets OK, so the user has a button to close the box with.
    if (!set)
        set = QMessageBox::Ok;
    box.setStandardButtons(set);
    int res = box.exec();
    for (const Map &m : map)
        if (res == m.q)
            return m.r;
    return mrCancel;
}

void Dialogs::ShowMessage(const std::string &msg)
{
    QMessageBox box(activeWindow());
    box.setWindowTitle(qs(Application.Title()));
    box.setText(qs(msg));
    box.exec();
}

// value supplies the initial text and is overwritten only when the user accepts.
bool Dialogs::InputQuery(const std::string &caption, const std::string &prompt, std::string &value)
{
    bool ok = false;
    QString r = QInputDialog::getText(activeWindow(), qs(caption), qs(prompt), QLineEdit::Normal, qs(value), &ok);
    if (ok)
        value = ss(r);
    return ok;
}

// Cancelling returns def, so a caller that must tell this from accepting the default needs
// InputQuery.
std::string Dialogs::InputBox(const std::string &caption, const std::string &prompt, const std::string &def)
{
    std::string v = def;
    if (!InputQuery(caption, prompt, v))
        return def;
    return v;
}

bool Dialogs::OpenFile(const FileDialogSpec &spec, std::string &path)
{
    QString sel;
    QString f = qtFilter(spec.filter, spec.filterIndex, &sel);
    QString r = QFileDialog::getOpenFileName(activeWindow(), qs(spec.title), startPath(spec), f, &sel);
    // Qt returns an empty name on cancel; path then keeps its old value.
    if (r.isEmpty())
        return false;
    path = ss(r);
    return true;
}

bool Dialogs::SaveFile(const FileDialogSpec &spec, std::string &path)
{
    QString sel;
    QString f = qtFilter(spec.filter, spec.filterIndex, &sel);
    QString r = QFileDialog::getSaveFileName(activeWindow(), qs(spec.title), startPath(spec), f, &sel);
    if (r.isEmpty())
        return false;
    path = ss(withExt(r, spec.defaultExt));
    return true;
}

int Dialogs::MessageBox(const std::string &text, const std::string &caption, int flags)
{
    // Without a known icon flag the type stays mtCustom, which MessageDlg shows with the
    // application's title and no icon.
    TMsgDlgType type = mtCustom;
    // The icon and the button set sit in separate four-bit groups of flags, so each is masked out
    // on its own: MB_YESNO | MB_ICONQUESTION gives mbYesNo and mtConfirmation.
    switch (flags & 0xF0) {
    case MB_ICONERROR: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONWARNING: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    default: break;
    }
    TMsgDlgButtons b;
    switch (flags & 0xF) {
    case MB_OKCANCEL: b = mbOKCancel; break;
    case MB_ABORTRETRYIGNORE: b = mbAbortRetryIgnore; break;
    case MB_YESNOCANCEL: b = mbYesNoCancel; break;
    case MB_YESNO: b = mbYesNo; break;
    case MB_RETRYCANCEL: b = TMsgDlgButtons{mbRetry, mbCancel}; break;
    default: b = mbOK; break;
    }
    (void)caption;
    // Modal results and ID values are the same numbers.
    return MessageDlg(text, type, b, 0);
}

int Dialogs::ShowModal(TForm &form)
{
    return form.runModal();
}

void Dialogs::queueMessage(const std::string &msg)
{
    // Runs once control is back in the event loop, so the caller never blocks here. The lambda
    // holds its own copy of msg, and dialogs() is looked up when it fires, not when it is queued.
    QTimer::singleShot(0, qApp, [msg] { dialogs().ShowMessage(msg); });
}

// ================================================================== scripted
bool ScriptedDialogs::nextAnswer(int &r)
{
    // Replies are used in the order queued. r is set only on true, so callers must not read it
    // otherwise.
    if (answers.empty())
        return false;
    r = answers.front();
    answers.pop_front();
    return true;
}

// A queued answer is returned as it is, without a check that its button was offered. With none
// queued, the first of OK, Yes, Cancel, No on offer decides: Yes and No together give mrYes.
int ScriptedDialogs::MessageDlg(const std::string &msg, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    shown.push_back({"MessageDlg", msg, type, buttons});
    messages.push_back(msg);
    if (int r; nextAnswer(r))
        return r;
    if (buttons.has(mbOK))
        return mrOk;
    if (buttons.has(mbYes))
        return mrYes;
    if (buttons.has(mbCancel))
        return mrCancel;
    if (buttons.has(mbNo))
        return mrNo;
    return mrOk;
}

void ScriptedDialogs::ShowMessage(const std::string &msg)
{
    shown.push_back({"ShowMessage", msg, mtCustom, mbOK});
    messages.push_back(msg);
}

bool ScriptedDialogs::InputQuery(const std::string &caption, const std::string &prompt, std::string &value)
{
    (void)caption;
    shown.push_back({"InputQuery", prompt, mtCustom, mbOKCancel});
    // No queued input counts as a cancel.
    if (inputs.empty())
        return false;
    Input in = inputs.front();
    inputs.pop_front();
    if (in.ok)
        value = in.value;
    return in.ok;
}

// The request is recorded before the reply is looked up, so cancelled dialogs appear in the record
// too. An empty queue or a queued empty name means cancel and leaves path alone.
bool ScriptedDialogs::file(const std::string &kind, const FileDialogSpec &spec, std::string &path)
{
    shown.push_back({kind, spec.title, mtCustom, mbOKCancel});
    fileSpecs.push_back(spec);
    if (files.empty())
        return false;
    std::string f = files.front();
    files.pop_front();
    if (f.empty())
        return false;
    path = f;
    return true;
}

bool ScriptedDialogs::OpenFile(const FileDialogSpec &spec, std::string &path)
{
    return file("OpenFile", spec, path);
}

bool ScriptedDialogs::SaveFile(const FileDialogSpec &spec, std::string &path)
{
    if (!file("SaveFile", spec, path))
        return false;
    path = ss(withExt(qs(path), spec.defaultExt));
    return true;
}

// Shares its answer queue with MessageDlg and ShowModal, so queued answers must follow the order
// of the calls across all three.
int ScriptedDialogs::MessageBox(const std::string &text, const std::string &caption, int flags)
{
    (void)caption;
    shown.push_back({"MessageBox", text, mtCustom, TMsgDlgButtons{}});
    messages.push_back(text);
    if (int r; nextAnswer(r))
        return r;
    switch (flags & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

int ScriptedDialogs::ShowModal(TForm &form)
{
    shown.push_back({"ShowModal", form.Caption(), mtCustom, TMsgDlgButtons{}});
    // Clears a result left from an earlier showing, which would otherwise hide the form below and
    // be returned again.
    form.setModalResult(mrNone);
    form.Show();
    if (!modalActions.empty()) {
        // The action leaves the queue before it runs, so a modal window opened inside it takes the
        // next action rather than this one again.
        auto act = std::move(modalActions.front());
        modalActions.pop_front();
        act(form);
    } else if (int r; nextAnswer(r)) {
        form.setModalResult(r);
    }
    // No event loop runs here. If nothing set a result, the form stays visible and the caller gets
    // mrNone.
    if (form.ModalResult() != mrNone)
        form.Hide();
    return form.ModalResult();
}

// Recorded at once, so the message can be checked without running the event loop.
void ScriptedDialogs::queueMessage(const std::string &msg)
{
    shown.push_back({"queueMessage", msg, mtCustom, mbOK});
    messages.push_back(msg);
}

// Empties unused replies as well as records; the object stays installed.
void ScriptedDialogs::clear()
{
    answers.clear();
    inputs.clear();
    files.clear();
    modalActions.clear();
    shown.clear();
    messages.clear();
    fileSpecs.clear();
}

// ================================================================== clipboard
std::string Clipboard::AsText() const
{
    return ss(QApplication::clipboard()->text());
}

void Clipboard::setAsText(const std::string &s)
{
    QApplication::clipboard()->setText(qs(s));
}

Clipboard &clipboard()
{
    return currentClipboard ? *currentClipboard : systemClipboard;
}

// Not owned, like the dialogs object; null returns to the system clipboard.
void setClipboard(Clipboard *c)
{
    currentClipboard = c;
}
