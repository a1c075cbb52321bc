// The windows of the main window's commands in every skin: text readable against its
// background, captions not clipped, controls not covering each other. With QV_SHOTS_DIR set,
// pictures of them are written there (outside the repository) for a look by eye.
#include "mainwindow/form_fixture.h"

#include "mainwindow/Instrument.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/Scaleby.h"
#include "mainwindow/ShellLinks.h"
#include "editors/voiceinfoUnit.h"
#include "player/PlayerUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace {
// Goes through the skins and looks for display faults in a fixed list of windows. The fixture
// fills the windows with content, and the test then picks a skin, shows each window in turn and
// lets lookFaults measure its controls through the small colour and text helpers. Two colours that
// lookFaults does not cover are tried on a probe form. Faults are gathered as strings and reported
// after the last skin. The windows and the skin are shared global state, so the fixture's teardown
// has to put them back.
const std::string sourceSkins = std::string(QV_SOURCE_DIR) + "/Skins/";

// Relative luminance as the web contrast guidelines define it: each sRGB channel is made linear,
// then weighted by how bright the eye sees it, giving 0 for black and 1 for white.
double luminance(const QColor &c)
{
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The ratio runs from 1 for equal colours to 21 for black on white, 1.05 / 0.05. Sorting the two
// values first makes the order of the arguments irrelevant.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text colour against what it is drawn on, as the skin leaves the widget's palette.
std::pair<QColor, QColor> textAndGround(const QWidget *w)
{
    // The palette holds the skin's colours only once the widget is polished, so callers run
    // ensurePolished before this.
    const QPalette &p = w->palette();
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
        qobject_cast<const QComboBox *>(w))
        return {p.color(QPalette::Text), p.color(QPalette::Base)};
    // Check boxes and radio buttons are abstract buttons too and are judged by the button colours
    // here.
    if (qobject_cast<const QAbstractButton *>(w))
        return {p.color(QPalette::ButtonText), p.color(QPalette::Button)};
    return {p.color(w->foregroundRole()), p.color(w->backgroundRole())};
}

// Handles the same five widget kinds as textWidget; a kind added to one belongs in the other, or
// its text stays empty and its contrast goes unchecked. Long edit texts are cut to 40 characters,
// since the result ends up in fault messages.
std::string textOf(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text().toStdString();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text().toStdString();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text().toStdString();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->toPlainText().left(40).toStdString();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText().toStdString();
    return "";
}

bool textWidget(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QComboBox *>(w);
}

// What a user would find wrong in one window under the skin in force.
std::vector<std::string> lookFaults(TForm &form)
{
    std::vector<std::string> faults;
    // Children are judged by isVisibleTo(top), which asks whether they would show if the window
    // did, so controls on a hidden panel are left out.
    QWidget *top = form.widget();
    top->ensurePolished();
    const auto children = top->findChildren<QWidget *>();
    std::vector<QWidget *> shown;
    for (QWidget *w : children) {
        w->ensurePolished();
        // Only the program's own controls (the parts inside a Qt widget follow their owner).
        if (!w->isVisibleTo(top) || !textWidget(w) || !w->property("qvid").isValid())
            continue;
        shown.push_back(w);
        // geometry() is in the parent's coordinates, so it is compared with the parent's own rect
        // and not with that of the whole window.
        if (!w->parentWidget()->rect().contains(w->geometry()))
            faults.push_back(form.Caption() + ": " + w->objectName().toStdString() + " \"" + textOf(w) +
                             "\" reaches outside its window");
        const auto [text, ground] = textAndGround(w);
        // Disabled controls are drawn faint on purpose.
        if (w->isEnabled() && !textOf(w).empty() && contrast(text, ground) < 3.0)
            faults.push_back(form.Caption() + ": text of " + w->objectName().toStdString() + " \"" + textOf(w) +
                             "\" unreadable (" + text.name().toStdString() + " on " + ground.name().toStdString() + ")");
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            // Room needed beyond the caption: 8 pixels for push and tool buttons, 22 for other
            // buttons such as check boxes. A caption 60 pixels wide needs 68 in the first case and
            // 82 in the second.
            const int need = b->fontMetrics().horizontalAdvance(b->text()) + (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w) ? 8 : 22);
            if (need > b->width())
                faults.push_back(form.Caption() + ": caption \"" + textOf(w) + "\" clipped");
        }
        if (auto *l = qobject_cast<QLabel *>(w)) {
            // An unwrapped label's size hint is the width of its full text, with 2 pixels of slack
            // allowed. A wrapped label can break its lines, so its hint says nothing about
            // clipping.
            if (!l->wordWrap() && l->sizeHint().width() > l->width() + 2)
                faults.push_back(form.Caption() + ": label \"" + textOf(w) + "\" clipped");
        }
    }
    // Starting j after i takes each pair once and never pairs a control with itself.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            // Geometries can be compared only under one parent, as each parent has its own origin.
            if (shown[i]->parentWidget() != shown[j]->parentWidget())
                continue;
            // Controls that merely touch edge to edge do not intersect and pass.
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                faults.push_back(form.Caption() + ": " + shown[i]->objectName().toStdString() + " covers " +
                                 shown[j]->objectName().toStdString());
        }
    return faults;
}

class ShellLook : public MainWindowTest {
protected:
    // The base fixture runs first because the lines after it use the forms. Content is put in
    // before any check, as empty controls are skipped by the contrast test.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Form1->sSkinManager1->setSkinDirectory(sourceSkins);
        HelpForm->loadGuide(std::string(QV_SOURCE_DIR) + "/Help/quorvantix-help.txt");
        // A program chosen, and a keyboard drawing in the Text window.
        Instrumentform->chanSpin->setValue(3);
        Instrumentform->InstrCombo->setItemIndex(25);
        Instrumentform->InstrCombo->userChose(25);
        graphset = (1u << 11) | (1u << 3) | (1u << 6);  // C E G
        PianoGraph->loaddriv(0);
        PianoGraph->setformname(1);
        TextForm->FormCreate();
        Form1->FretlistClick(nullptr);
    }
    void TearDown() override
    {
        for (TForm *w : windows())
            w->Hide();
        // Goes back to a named skin, because the test leaves the last one in the list active and
        // the skin belongs to the whole application.
        Form1->skinItemClick(skinIndex("Fluent Night"));
        // These three are not in windows(), so they need hiding on their own.
        for (TForm *w : std::vector<TForm *>{midiplayer, voiceinfo, PianoGraph})
            w->Hide();
        TextForm->FormCreate();
        Instrumentform->FormCreate();
        graphset = 0;
        MainWindowTest::TearDown();
    }
    // Used by both the test and the teardown, so a window added here is checked, pictured and
    // hidden again. The list is built on each call and so reads the form pointers as they are at
    // that moment.
    static std::vector<TForm *> windows()
    {
        return {Instrumentform, HelpForm, TextForm, Inputinfo, AboutBox, SaveForm, Form6};
    }
    // Blanks become underscores, so a skin called "Fluent Night" gives a file name starting with
    // "Fluent_Night-".
    static std::string shotName(const std::string &skin, TForm *w)
    {
        std::string name = skin + "-" + w->Name() + ".png";
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    }
};

TEST_F(ShellLook, EveryWindowReadableInEverySkin)
{
    // Null when the variable is not set, and then no folder is made and no picture is written.
    const char *shotsDir = std::getenv("QV_SHOTS_DIR");
    std::vector<std::string> faults;
    for (int i = 0; i < skinItemCount; ++i) {
        const SkinItem &skin = skinItems()[static_cast<size_t>(i)];
        Form1->skinItemClick(i);
        // Item 0 is exempt from this check. For the others a failed load ends the test at once,
        // since measurements without the skin would say nothing about it.
        if (i > 0) {
            ASSERT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin.skin;
        }
        for (TForm *w : windows()) {
            w->Show();
            // Lets the pending layout and paint events run, so that sizes and colours are settled
            // before they are measured.
            QApplication::processEvents();
            for (const std::string &f : lookFaults(*w))
                faults.push_back(std::string(skin.caption) + ": " + f);
            if (shotsDir) {
                QDir().mkpath(shotsDir);
                grabForm(*w).save(QString::fromStdString(std::string(shotsDir) + "/" + shotName(skin.caption, w)));
            }
            w->Hide();
        }
        // Lists draw their text light in a dark skin and dark otherwise; Player 1 draws its labels
        // in the skin's label colour on the window's own ground.
        TForm probe;
        // Declared after the probe form and therefore destroyed before it, while their parent
        // still exists. A new set is made for each skin.
        TListBox list(&probe, "probeList");
        TLabel label(&probe, "probeLabel");
        label.setCaption("Section 1");
        probe.Show();
        QApplication::processEvents();
        list.widget()->ensurePolished();
        label.widget()->ensurePolished();
        const QColor listText = skin.dark ? QColor(Qt::white) : QColor(Qt::black);
        const QColor listGround = list.widget()->palette().color(QPalette::Base);
        // Same limit of 3.0 as in lookFaults. Lists need this separate check because textWidget
        // does not include them.
        if (contrast(listText, listGround) < 3.0)
            faults.push_back(std::string(skin.caption) + ": list text " + listText.name().toStdString() + " on " +
                             listGround.name().toStdString());
        const QColor labelText = toQColor(skin.label);
        const QColor labelGround = label.widget()->palette().color(QPalette::Window);
        if (contrast(labelText, labelGround) < 3.0)
            faults.push_back(std::string(skin.caption) + ": label colour " + labelText.name().toStdString() + " on " +
                             labelGround.name().toStdString());
        probe.Hide();
        // The main window with its two window buttons, for a look only.
        if (shotsDir)
            grabForm(*Form1).save(QString::fromStdString(std::string(shotsDir) + "/" + shotName(skin.caption, Form1)));
    }
    // ADD_FAILURE does not stop the test, so one run lists the faults of all skins together.
    for (const std::string &f : faults)
        ADD_FAILURE() << f;
}
}  // namespace
