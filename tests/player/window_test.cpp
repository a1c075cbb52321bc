// The Player 1 window after start-up: its frame, start values, lists and labels.
#include "PlayerFixture.h"

#include "controls/Skins.h"

#include <QImage>

#include <cstdlib>
#include <filesystem>

namespace {

// Reads the window that the base fixture provides and compares it with fixed expectations, using
// an empty subclass only so that these tests form a suite of their own. The tests before the last
// are pure reads of fields, globals and controls, so they rely on the fixture handing over a
// freshly started state. The last one first walks the control tree recursively for overlaps, then
// switches the skin manager through the skins on disk and grabs the window under each. It changes
// state outside the window, so it puts the earlier skin name back at its end.
class PlayerWindow : public PlayerTest {};

TEST_F(PlayerWindow, FrameAndClock)
{
    EXPECT_EQ(mp->ClientWidth(), 901);
    EXPECT_EQ(mp->ClientHeight(), 700);  // the window buttons take a row under the replace row
    EXPECT_EQ(mp->Color(), cl3DLight);
    EXPECT_EQ(mp->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(mp->Font().Height(), -11);
    // The same number is expected of interv in StartValues, so a new start interval has to be
    // changed in both places.
    EXPECT_EQ(mp->Timer1->Interval(), 22u);
    EXPECT_FALSE(mp->Timer1->Enabled());
    EXPECT_EQ(mp->Openmiditext.defaultExt, "txt");
    EXPECT_EQ(mp->Openmiditext.filter, "midi text file (*.txt);|*.txt;");
    // Captions are compared exactly, so the leading and trailing spaces in some of them are part
    // of the expectation.
    for (auto [box, caption] : std::initializer_list<std::pair<TGroupBox *, const char *>>{
             {mp->GroupBox8, "Sections / Slicer / Repeater"}, {mp->GroupBox11, "Tempo"},
             {mp->GroupBox2, "Main Dice Time"}, {mp->GroupBox3, "Acc Dice Time"},
             {mp->GroupBox4, "Main Rests"}, {mp->GroupBox12, "Acc Rests"},
             {mp->GroupBox1, " Channel Note "}, {mp->GroupBox6, "Select / Mute / Move Channel"},
             {mp->GroupBox5, "Replace Channel Harmony "}, {mp->GroupBox7, " Acc  Store / Play "},
             {mp->sGroupBox3, "Acc2"}, {mp->sGroupBox1, "Filters"}, {mp->sGroupBox2, "Pulse"},
             {mp->GroupBox9, "Time Shift "}, {mp->GroupBox10, "Sequence"}})
        EXPECT_EQ(box->Caption(), caption);
}

TEST_F(PlayerWindow, StartValues)
{
    EXPECT_EQ(mp->Caption(), "") << "the caption holds a song path, none at start";
    struct I {
        const char *name;
        long long got, want;
    };
    // Every value is widened to long long, which lets fields of different integer types share one
    // table. The fields are read while the table is built, before the first comparison. Arrays are
    // only sampled: loopnums must be 132 at index 1, the same as the global mainloop, but 1 at
    // indexes 2, 17 and 73.
    const I ints[] = {
        {"mainsftim", mp->mainsftim, 1}, {"accsftim", mp->accsftim, 1}, {"acc2sftim", mp->acc2sftim, 1},
        {"arpseqtim2", mp->arpseqtim2, 1}, {"arpseqtim", mp->arpseqtim, 0},
        {"mtimercntrep", mp->mtimercntrep, 1}, {"mtimercntaccrep", mp->mtimercntaccrep, 1},
        {"arpcntrep", mp->arpcntrep, 1}, {"mainsfv", mp->mainsfv, 2}, {"mainsfvtmp", mp->mainsfvtmp, 2},
        {"accsfv", mp->accsfv, 2}, {"acc2sfv", mp->acc2sfv, 2}, {"splr", mp->splr, 2},
        {"splrarp", mp->splrarp, 2}, {"trigslowplr", mp->trigslowplr, 1}, {"trigone", mp->trigone, 1},
        {"trigonegg", mp->trigonegg, 1}, {"divsn", mp->divsn, 192}, {"sngdivsn", mp->sngdivsn, 192},
        {"fvar", mp->fvar, 24}, {"bpm", mp->bpm, 4}, {"fvardiv2", mp->fvardiv2, 12},
        {"numinloop", mp->numinloop, 33}, {"loopnums[1]", mp->loopnums[1], 132},
        {"loopnums[2]", mp->loopnums[2], 1}, {"loopnums[17]", mp->loopnums[17], 1},
        {"loopnums[73]", mp->loopnums[73], 1}, {"tadd", mp->tadd, 1}, {"tadd2", mp->tadd2, 1},
        {"sectadd", mp->sectadd, 1}, {"lastl", mp->lastl, 1}, {"repeat1dub2", mp->repeat1dub2, 1},
        {"repeatpat", mp->repeatpat, 2}, {"repeatv", mp->repeatv, 2}, {"repeatvcr", mp->repeatvcr, 2},
        {"repeatar[0]", mp->repeatar[0], 2}, {"repeatar[250]", mp->repeatar[250], 2},
        {"repeatardub2[7]", mp->repeatardub2[7], 2}, {"timesftV2[16]", mp->timesftV2[16], 1},
        {"repeatvar[1]", mp->repeatvar[1], 1}, {"qrepeatvar[9]", mp->qrepeatvar[9], 1},
        {"durlast", mp->durlast, 4}, {"durv2", mp->durv2, 4}, {"durv3", mp->durv3, 4},
        {"volvar", mp->volvar, 80}, {"volvartrig", mp->volvartrig, 80}, {"vollast", mp->vollast, 80},
        {"velocityfade", mp->velocityfade, 100}, {"highnset", mp->highnset, 87},
        {"arpfreq", mp->arpfreq, 3}, {"swngmod", mp->swngmod, 3}, {"ch", mp->ch, 4}, {"vo", mp->vo, 124},
        {"chnmidiin", mp->chnmidiin, 20}, {"mispinvar", mp->mispinvar, 10},
        {"mispinvar2", mp->mispinvar2, 10}, {"lastch", mp->lastch, 1}, {"lastch2", mp->lastch2, 5},
        {"lastch3", mp->lastch3, 8}, {"Lp2chan", mp->Lp2chan, 4}, {"ArpFormchn", mp->ArpFormchn, 1},
        {"ArpF3chn", mp->ArpF3chn, 2}, {"ArpF2chn", mp->ArpF2chn, 3}, {"storebox1", mp->storebox1, -2},
        {"storebox32", mp->storebox32, -2}, {"snapupdnv", mp->snapupdnv, -10},
        {"currentsect", mp->currentsect, -1}, {"pos3", mp->pos3, -100}, {"lasttSpin", mp->lasttSpin, 55},
        {"interv", mp->interv, 22}, {"labcolor", mp->labcolor, clSilver}, {"chanset", mp->chanset, 130046},
        {"chansused", mp->chansused, 126}, {"allmain", mp->allmain, 62}, {"allacc", mp->allacc, 62},
        {"leftar1[1]", mp->leftar1[1], 59}, {"leftar1[16]", mp->leftar1[16], 359},
        {"mainloop", mainloop, 132}, {"buttnon", mp->buttnon, 0}, {"timerinc", mp->timerinc, 0},
        {"ww", mp->ww, 0}, {"restarindx", mp->restarindx, 0}, {"ctime", mp->ctime, 0},
    };
    for (const I &i : ints)
        EXPECT_EQ(i.got, i.want) << i.name;
    // The doubles stay out of the table above because a conversion to long long would cut 0.59 to
    // 0 and 2.7 to 2. The comparison allows for rounding in the last few bits.
    EXPECT_DOUBLE_EQ(mp->xxt, 0.59);
    EXPECT_DOUBLE_EQ(mp->accexc, 2.7);
    for (bool b : {mp->mainrep, mp->upv, mp->togdice, mp->uselesacc, mp->uselesacc2, mp->sectionntrlonunison,
                   mp->followmtvar, mp->midiinon, mp->mcrepup, mp->mcrepupdn, mp->play10, mp->wwbool,
                   mp->ww1bool, mp->downrepdn, mp->firstmv, mp->nfirstmv, mp->pushpl2stoped, mp->chnlength,
                   mp->allchn, mp->chglb, mp->onarpall, mp->accpunch, mp->storesaved})
        EXPECT_TRUE(b);
    for (bool b : {mp->repeatbool, mp->storeflag, mp->seqplay, mp->repeatforsection, mp->repeatforacc,
                   mp->repeatforacc2, storeplay, playpause, p2active, p2play, selfilter})
        EXPECT_FALSE(b);
    for (int i = 0; i <= 73; ++i)
        EXPECT_TRUE(mp->linkms[i]) << i;
    // The elements are gathered into a string so that one comparison covers both their order and
    // their count of twelve.
    const std::string nar(mp->nar.begin(), mp->nar.end());
    EXPECT_EQ(nar, "23456789:;01");
    EXPECT_EQ(inscale, 0);
}

TEST_F(PlayerWindow, ListsMadeAtStartAreEmptyAndSlotOneIsTheMainList)
{
    for (midifpointer l : {mp->gmmf1st, mp->ntrlst, mp->stnmf1st, mp->mfsustst, mp->mfsust2st, mp->mfcopst,
                           mp->mfcop2st, mp->accmfcop2st, mp->smfcopst, mp->smfcop2st, mp->stmfcop2st,
                           mp->mfclipst, mp->mf12st}) {
        // This has to be an ASSERT: the next line dereferences the pointer, so a null one must end
        // the test here.
        ASSERT_NE(l, nullptr);
        // An empty list is not a null pointer but a single node without a link.
        EXPECT_EQ(l->link, nullptr);
    }
    EXPECT_EQ(mp->gmmf1c, mp->gmmf1st);
    EXPECT_EQ(mp->mfsustc, mp->mfsustst);
    EXPECT_EQ(mp->mfclipc, mp->mfclipst);
    // Both globals must point at the very node the window holds, not at an equal copy. Code that
    // compares a list with mainst before freeing it depends on this identity.
    EXPECT_EQ(mainst, mp->mf12st);
    EXPECT_EQ(mainc, mp->mf12st);
}

TEST_F(PlayerWindow, LabelsAndCaptionsAtStart)
{
    EXPECT_EQ(mp->sLabel1->Caption(), "Counter On");
    EXPECT_EQ(mp->thrubut->Caption(), "THRU");
    EXPECT_TRUE(mp->thrubut->Font().Style().has(fsBold));
    EXPECT_EQ(mp->andbut->Caption(), "and");
    EXPECT_TRUE(mp->andbut->Font().Style().has(fsItalic));
    EXPECT_TRUE(mp->listspin->Checked());
    EXPECT_EQ(mp->lasTsButton, mp->playstored1);
    EXPECT_EQ(mp->seqbutt, mp->Store1);
    EXPECT_EQ(mp->llabs[9]->Tag(), 9);
    EXPECT_EQ(mp->llabs[16]->Tag(), 16);
    for (int i = 1; i <= 32; ++i) {
        EXPECT_EQ(mp->llabs[i]->Name(), "L" + std::to_string(i));
        // The help value packs a label's position into one integer: Left 120 and Top 45 would give
        // 120045. The two parts can be told apart only while Top stays below 1000.
        EXPECT_EQ(mp->llabshelp[i], mp->llabs[i]->Left() * 1000 + mp->llabs[i]->Top());
        EXPECT_EQ(mp->llabs[i]->Font().Color(), clSilver);
    }
    const char *clab[12] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "C8", "C9", nullptr, "C11", "C12"};
    for (int i = 1; i <= 12; ++i) {
        // Slot 10 holds no label, so it is checked for null and its name is never read. clabs
        // counts from 1 and the local array from 0, hence the i - 1.
        if (i == 10)
            EXPECT_EQ(mp->clabs[i], nullptr);
        else
            EXPECT_EQ(mp->clabs[i]->Name(), clab[i - 1]);
    }
    const char *len[6] = {"1", "1/2", "1/3", "1/4", "2/3", "3/4"};
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(mp->lengths[i]->Caption(), len[i]);
        EXPECT_EQ(mp->lengths[i]->Font().Color(), clSilver);
    }
    EXPECT_EQ(mp->miditimevar->Position(), 0);
    EXPECT_EQ(mp->tmlab2->Caption(), "0");
    // lasttSpin in StartValues expects the same 55, so the control and the remembered value start
    // in step.
    EXPECT_EQ(mp->timeintspin->Value(), 55);
    EXPECT_EQ(mp->miacc->Caption(), "Midi In Trig");
    EXPECT_EQ(mp->miplyr->Caption(), "Midi In Plyr");
    EXPECT_FALSE(mp->storemidiin->Enabled());
    EXPECT_FALSE(mp->mispin->Visible());
    EXPECT_FALSE(mp->fast->Enabled());
    EXPECT_EQ(mp->Label1->Caption(), "Step Pause");
}

// Controls stay inside their parent and siblings do not cover each other.
void checkLayout(TControl *parent, int w, int h)
{
    // Hidden controls are left out, since they may share a place with a shown one without covering
    // it on screen.
    std::vector<TControl *> shown;
    for (TControl *c : parent->Controls())
        if (c->Visible())
            shown.push_back(c);
    for (TControl *c : shown) {
        EXPECT_GE(c->Left(), 0) << c->Name();
        EXPECT_LE(c->Left() + c->Width(), w) << c->Name();
        EXPECT_LE(c->Top() + c->Height(), h) << c->Name();
        // A child's position is relative to its group box, so the box's own size becomes the limit
        // for the next level down.
        if (dynamic_cast<TGroupBox *>(c))
            checkLayout(c, c->Width(), c->Height());
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            // Starting j at i + 1 tests each pair once and never a control against itself.
            const TControl *a = shown[i], *b = shown[j];
            // Two controls are apart when one ends at or before the start of the other on either
            // axis. Touching edges pass: with Left 0 and Width 50, a neighbour at Left 50 is
            // apart, while one at Left 49 must be clear of it vertically.
            const bool apart = a->Left() + a->Width() <= b->Left() || b->Left() + b->Width() <= a->Left() ||
                               a->Top() + a->Height() <= b->Top() || b->Top() + b->Height() <= a->Top();
            EXPECT_TRUE(apart) << a->Name() << " covers " << b->Name();
        }
}

TEST_F(PlayerWindow, ScreenshotInEverySkin)
{
    checkLayout(mp, mp->ClientWidth(), mp->ClientHeight());
    TsSkinManager *sm = Form1->sSkinManager1;
    const std::string old = sm->SkinName();
    sm->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    // The iteration order is unspecified, so no pass may depend on the skin before it. Each
    // entry's name without its last extension is taken as the skin name.
    for (const auto &e : std::filesystem::directory_iterator(QV_SOURCE_DIR "/Skins")) {
        const std::string skin = e.path().stem().string();
        sm->setSkinName(skin);
        sm->setActive(true);
        const QImage img = grabForm(*mp);
        EXPECT_GE(img.width(), 901);
        EXPECT_GE(img.height(), 560);
        // Pictures are written only when the variable is set; the size checks run either way. The
        // folder must already exist, because QImage::save does not create it.
        if (const char *dir = std::getenv("QV_SCREENSHOTS"))
            img.save(QString::fromStdString(std::string(dir) + "/player1-" + skin + ".png"));
    }
    // The checks in the loop are EXPECTs, which carry on after a failure, so this line is still
    // reached; an ASSERT there would return early and leave the last skin set.
    sm->setSkinName(old);
}

}  // namespace
