// Dialog and clipboard services, timers, skins, the application object.
#include "Helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Dialogs, ScriptedAnswersAndRecordsAndDefaults)
{
    ScriptedDialogs sd;
    setDialogs(&sd);
    sd.answers = {mrNo};
    EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrNo);
    // Empty queue: OK, then Yes, then Cancel, in that preference.
    EXPECT_EQ(MessageDlg("a", mtInformation, mbOKCancel), mrOk);
    EXPECT_EQ(MessageDlg("b", mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg("c", mtWarning, TMsgDlgButtons{mbCancel, mbNo}), mrCancel);
    ShowMessage("done");
    EXPECT_EQ(Application.MessageBox("Quit?", "Q", MB_YESNO), IDYES);
    EXPECT_EQ(sd.messages, (std::vector<std::string>{"Save changes?", "a", "b", "c", "done", "Quit?"}));
    EXPECT_EQ(sd.shown[0].type, mtConfirmation);
    EXPECT_EQ(sd.shown[0].buttons, mbYesNoCancel);

    std::string v = "old";
    sd.inputs = {{true, "12"}, {false, "ignored"}};
    EXPECT_TRUE(InputQuery("Cap", "Prompt", v));
    EXPECT_EQ(v, "12");
    EXPECT_FALSE(InputQuery("Cap", "Prompt", v));
    EXPECT_EQ(v, "12");
    EXPECT_EQ(InputBox("Cap", "Prompt", "def"), "def");  // nothing queued: cancelled

    FileDialogSpec spec{"Save Song", "Song files (*.sng)|*.sng", "sng", "", "", 1};
    sd.files = {"/tmp/a", "", "/tmp/b.txt"};
    std::string path;
    EXPECT_TRUE(dialogs().SaveFile(spec, path));
    EXPECT_EQ(path, "/tmp/a.sng");  // the default extension is added
    EXPECT_FALSE(dialogs().OpenFile(spec, path));
    EXPECT_TRUE(dialogs().OpenFile(spec, path));
    EXPECT_EQ(path, "/tmp/b.txt");
    EXPECT_FALSE(dialogs().OpenFile(spec, path));
    EXPECT_EQ(sd.fileSpecs.size(), 4u);
    setDialogs(nullptr);
}

TEST(Dialogs, QueuedMessagesWaitForTheCurrentEventOnTheRealService)
{
    // A dialog service that records what the real one would show, keeping the real queueing.
    struct Recording : Dialogs {
        std::vector<std::string> shown;
        void ShowMessage(const std::string &m) override { shown.push_back(m); }
    } rec;
    setDialogs(&rec);
    dialogs().queueMessage("Midi out error");
    EXPECT_TRUE(rec.shown.empty());  // not inside the tick that queued it
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.shown, (std::vector<std::string>{"Midi out error"}));
    setDialogs(nullptr);

    ScriptedDialogs sd;
    setDialogs(&sd);
    dialogs().queueMessage("later");
    EXPECT_EQ(sd.shown.back().kind, "queueMessage");
    EXPECT_EQ(sd.messages, (std::vector<std::string>{"later"}));
    setDialogs(nullptr);
}

TEST(Clipboard, MemoryClipboardStandsInForTheSystemOne)
{
    MemoryClipboard mem;
    setClipboard(&mem);
    TForm f;
    TEdit e(&f, "e");
    e.setText("Cmaj7");
    e.SelectAll();
    e.CopyToClipboard();
    EXPECT_EQ(clipboard().AsText(), "Cmaj7");
    clipboard().setAsText("Dm");
    e.setText("");
    e.PasteFromClipboard();
    EXPECT_EQ(e.Text(), "Dm");
    setClipboard(nullptr);
}

TEST(Timer, IntervalIsClampedAndTheHandlerRuns)
{
    TTimer t;
    int ticks = 0;
    t.OnTimer = [&](TObject *s) {
        EXPECT_EQ(s, &t);
        ++ticks;
    };
    EXPECT_TRUE(t.Enabled());  // on from creation, as the original
    struct Case {
        unsigned set, expect;
    } cases[] = {{22, 22}, {0, 1}, {1, 1}, {1000, 1000}};
    for (const Case &c : cases) {
        t.setInterval(c.set);
        EXPECT_EQ(t.Interval(), c.expect);
    }
    t.setEnabled(false);
    EXPECT_FALSE(t.running());
    t.fire();  // what one tick does
    EXPECT_EQ(ticks, 1);

    // One real short tick.
    t.setInterval(5);
    t.setEnabled(true);
    EXPECT_TRUE(t.running());
    QElapsedTimer clock;
    clock.start();
    while (ticks < 2 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GE(ticks, 2);
    t.setEnabled(false);
}

TEST(Skins, MissingFileKeepsTheDefaultLookExistingOneApplies)
{
    TsSkinManager sm;
    sm.setSkinDirectory(QV_SOURCE_DIR "/Skins");
    sm.setSkinName("No Such Skin");
    sm.setActive(true);
    EXPECT_TRUE(sm.Active());
    EXPECT_FALSE(sm.SkinLoaded());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    sm.setSkinName("Fluent Night");
    EXPECT_TRUE(sm.SkinLoaded());
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    // A program-set colour still wins over the skin.
    TForm f;
    TLabel l(&f, "l");
    l.Font().setColor(clRed);
    f.Show();
    EXPECT_EQ(l.widget()->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    sm.setSkinName("DeepPurple");
    EXPECT_TRUE(sm.SkinLoaded());
    sm.setActive(false);
    EXPECT_FALSE(sm.SkinLoaded());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST(Skins, EveryShippedSkinParsesAsAStyleSheet)
{
    QDir dir(QV_SOURCE_DIR "/Skins");
    QStringList files = dir.entryList({"*.qss"});
    EXPECT_GE(files.size(), 4);
    EXPECT_TRUE(files.contains("Fluent Night.qss"));
    EXPECT_TRUE(files.contains("DeepPurple.qss"));
    for (const QString &f : files) {
        QFile in(dir.filePath(f));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        EXPECT_EQ(text.count('{'), text.count('}')) << f.toStdString();
    }
}

TEST(Application, TitleAndFolder)
{
    Application.setTitle("Quorvanta Cadentor");
    EXPECT_EQ(Application.Title(), "Quorvanta Cadentor");
    Application.setHelpFile("");
    EXPECT_EQ(Application.HelpFile(), "");
    std::string dir = Application.ExeDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(Application.ExeName().rfind(dir, 0), 0u);
}
