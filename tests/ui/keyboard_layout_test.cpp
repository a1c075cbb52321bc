// The keyboard window fits its captions to the skin only when it is first needed. Whatever needs
// it first (code reading a control, a show, a grab) sees the layout the skin gives, and a hidden
// window that changes skin is laid out again in the new one.
#include "ui/ui_support.h"

#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <map>
#include <set>

namespace {

struct Geometry {
    std::vector<QRect> controls;
    QSize client;
    bool operator==(const Geometry &) const = default;
};

void walkControls(const TControl *c, const std::function<void(const TControl *)> &f)
{
    for (const TControl *child : c->Controls()) {
        f(child);
        walkControls(child, f);
    }
}

// As program code reads it: through the controls' own properties, a position first, starting
// from the controls laid out last.
Geometry readByCode(TForm *form)
{
    std::vector<const TControl *> all;
    walkControls(form, [&](const TControl *c) { all.push_back(c); });
    Geometry g;
    g.controls.resize(all.size());
    for (size_t i = all.size(); i-- > 0;)
        g.controls[i] = QRect(all[i]->Left(), all[i]->Top(), all[i]->Width(), all[i]->Height());
    g.client = QSize(form->ClientWidth(), form->ClientHeight());
    return g;
}

// As the window shows it: the widgets as they stand, without asking the controls.
Geometry onWidgets(TForm *form)
{
    Geometry g;
    walkControls(form, [&](const TControl *c) { g.controls.push_back(c->widget()->geometry()); });
    g.client = form->clientWidget()->size();
    return g;
}

::testing::AssertionResult same(const Geometry &got, const Geometry &want)
{
    if (got.controls.size() != want.controls.size())
        return ::testing::AssertionFailure() << got.controls.size() << " controls, want " << want.controls.size();
    if (got.client != want.client)
        return ::testing::AssertionFailure() << "client " << got.client.width() << "x" << got.client.height()
                                             << ", want " << want.client.width() << "x" << want.client.height();
    for (size_t i = 0; i < got.controls.size(); ++i)
        if (got.controls[i] != want.controls[i]) {
            const QRect &a = got.controls[i], &b = want.controls[i];
            return ::testing::AssertionFailure() << "control " << i << " at " << a.x() << "," << a.y() << " "
                                                 << a.width() << "x" << a.height() << ", want " << b.x() << ","
                                                 << b.y() << " " << b.width() << "x" << b.height();
        }
    return ::testing::AssertionSuccess();
}

class KeyboardLayout : public ProgramTest {};

TEST_F(KeyboardLayout, EveryFirstNeedSeesTheLayoutOfTheSkinInForce)
{
    const std::vector<std::string> &skins = ui::skins();
    TForm *kb = PianoGraph;
    kb->Hide();
    // The layout each skin gives, taken from the window shown in it.
    std::map<std::string, Geometry> shown;
    for (const std::string &skin : skins) {
        ASSERT_TRUE(ui::useSkin(skin));
        kb->Show();
        processEvents();
        shown[skin] = onWidgets(kb);
        kb->Hide();
        processEvents();
    }
    // The cases below only tell a layout left from another skin when the skins differ.
    std::set<std::vector<int>> widths;
    for (const auto &[skin, g] : shown) {
        std::vector<int> w;
        for (const QRect &r : g.controls)
            w.push_back(r.width());
        widths.insert(w);
    }
    ASSERT_GE(widths.size(), 2u);

    // Each case starts hidden in the skin before (laid out in it or still waiting), switches to
    // `skin` and then needs the window in its own way.
    auto readAndHide = [](TForm *f) { return readByCode(f); };
    auto show = [](TForm *f) {
        f->Show();
        processEvents();
        Geometry g = onWidgets(f);
        f->Hide();
        processEvents();
        return g;
    };
    auto grab = [](TForm *f) {
        (void)f->widget()->grab();
        return onWidgets(f);
    };
    struct Case {
        const char *what;
        bool laidOutBefore;
        std::function<Geometry(TForm *)> need;
    };
    const Case cases[] = {
        {"read by code", false, readAndHide},
        {"read by code after a layout in the skin before", true, readAndHide},
        {"shown", false, show},
        {"shown after a layout in the skin before", true, show},
        {"grabbed while hidden", false, grab},
        {"grabbed while hidden after a layout in the skin before", true, grab},
    };
    for (size_t i = 0; i < skins.size(); ++i) {
        const std::string &skin = skins[i];
        const std::string &before = skins[(i + 1) % skins.size()];
        for (const Case &c : cases) {
            SCOPED_TRACE(skin + ", " + c.what);
            ASSERT_TRUE(ui::useSkin(before));
            if (c.laidOutBefore)
                (void)readByCode(kb);
            ASSERT_TRUE(ui::useSkin(skin));
            EXPECT_TRUE(same(c.need(kb), shown[skin]));
            // What code reads afterwards agrees with what the window showed.
            EXPECT_TRUE(same(readByCode(kb), shown[skin]));
        }
    }
    ASSERT_TRUE(ui::useSkin(skins.front()));
}

}  // namespace
