// Keyboard editing on the design surface, through Qt key events: nudging, resizing by grid steps,
// Tab, selecting the nearest object, pushing against the neighbour, one report per held key.

#include "tests/designer/SurfaceFixture.h"

#include "model/pgnClassMemo.h"
#include "objects/pgnDMPClass.h"
#include "objects/pgnObjectsInit.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using testsupport::SurfaceFixture;

namespace {

// Every test starts with a page of 794 by 1123 with no margins and a 1 cm grid whose steps are
// pg01cm. The cases in the next test override the grid type and step.
struct KeyFixture : SurfaceFixture
{
    KeyFixture()
    {
        ws->SetPageDimensions(794, 1123, QMargins(0, 0, 0, 0));
        ws->SetGridType(gt1cm);
        ws->SetGridX(pg01cm);
        ws->SetGridY(pg01cm);
    }
    // keyClick sends a press and a release, so each call is one full keystroke and, where it
    // edits, one report.
    void key(int Key, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(ws, Qt::Key(Key), M); }
};

// Left, top, width and height in that order, matching each case's Expected list.
std::vector<double> bounds(const TpgnComponent* C)
{
    return {C->Left(), C->Top(), C->Width(), C->Height()};
}

} // namespace

TEST(SurfaceKeys, NudgeAndResizeByModifiers)
{
    struct Case
    {
        const char* Name;
        TpgnGridType Grid;
        double Step;
        int Key;
        Qt::KeyboardModifiers Mods;
        double Width; // the object's width before
        std::vector<double> Expected;
    };
    // Ctrl moves the object, Ctrl+Shift moves it by grid steps, and Shift resizes it. On a
    // character grid, plain Ctrl moves by one cell, here 17 pixels.
    const Case cases[] = {
        {"Ctrl+Right: one report pixel", gt1cm, pg01cm, Qt::Key_Right, Qt::ControlModifier, 40, {101, 100, 40, 20}},
        {"Ctrl+Shift+Right: one grid step", gt1cm, pg01cm, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 40,
         {100 + pg01cm, 100, 40, 20}},
        {"Ctrl+Up on a character grid: one cell", gtChar, 17, Qt::Key_Up, Qt::ControlModifier, 40, {100, 83, 40, 20}},
        {"Shift+Left below 0 wide: taken back", gt1cm, pg01cm, Qt::Key_Left, Qt::ShiftModifier, 2, {100, 100, 2, 20}},
        {"Shift+Right: one step wider", gt1cm, pg01cm, Qt::Key_Right, Qt::ShiftModifier, 2, {100, 100, 2 + pg01cm, 20}},
        {"Shift+Down: one step higher", gt1cm, pg01cm, Qt::Key_Down, Qt::ShiftModifier, 40, {100, 100, 40, 20 + pg01cm}},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps each case's grid settings and modification count
        // separate.
        KeyFixture f;
        f.ws->SetGridType(c.Grid);
        f.ws->SetGridX(c.Step);
        f.ws->SetGridY(c.Step);
        auto* memo = f.add<TpgnMemoView>("Memo1", 100, 100, c.Width, 20);
        f.reload();
        f.select({memo});
        f.key(c.Key, c.Mods);
        const std::vector<double> got = bounds(memo);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(got[i], c.Expected[i]) << c.Name << " " << i;
        // Every case counts one modification, including the Shift+Left whose width change was
        // taken back.
        EXPECT_EQ(f.modified, 1) << c.Name;
    }
}

TEST(SurfaceKeys, ArrowsWithoutASingleSelectionChangeNothingButBandsAreStacked)
{
    KeyFixture f;
    f.ws->SetBandHeader(18.89765);
    auto* band = f.add<TpgnMasterData>("MasterData1", 0, 300, 700, 40);
    auto* a = f.add<TpgnMemoView>("A", 100, 500, 40, 20);
    auto* b = f.add<TpgnMemoView>("B", 300, 500, 40, 20);
    f.reload();
    // Selecting the page and nudging edits nothing, but the bands are stacked again. The band at
    // 300 moves up to just below the 18.89765 band header.
    f.select({f.page});
    f.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(band->Top(), 18.89765) << "re-stacked";
    EXPECT_EQ(f.modified, 0);
    f.select({a, b});
    // With two objects selected, neither a nudge nor an Alt push applies. The selection and the
    // bounds stay as they were.
    for (auto mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier)})
        f.key(Qt::Key_Right, mods);
    EXPECT_EQ(f.selection, (TpgnObjectList{a, b}));
    EXPECT_EQ(bounds(a), (std::vector<double>{100, 500, 40, 20}));
    EXPECT_EQ(f.modified, 0);
}

TEST(SurfaceKeys, TabCyclesInsideTheParentAndIsNotTakenByTheFocusChain)
{
    KeyFixture f;
    // If Tab escaped into Qt's focus chain, focus would land on this line edit; the test checks it
    // never does.
    auto* other = new QLineEdit(&f.host); // a focus neighbour Tab must not reach
    other->move(0, 0);
    auto* band = f.add<TpgnMasterData>("MasterData1", 0, 100, 700, 40);
    auto* empty = f.add<TpgnDetailData>("DetailData1", 0, 300, 700, 40);
    auto* first = f.add<TpgnMemoView>("First", 10, 5, 40, 20, band);
    auto* second = f.add<TpgnMemoView>("Second", 100, 5, 40, 20, band);
    f.reload();
    f.host.show();
    // Key events reach the surface only when its window is active and it holds focus, so the test
    // waits for activation before typing.
    f.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host, testsupport::kHangGuardMs));
    f.ws->setFocus();

    f.select({band});
    // Tab on a band selects its first child, then moves through the band's children in order.
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.selection, TpgnObjectList{first}) << "a band's first child";
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.selection, TpgnObjectList{second});
    // From the last child, Shift+Tab does not go back; it moves forward and wraps to the first.
    f.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.selection, TpgnObjectList{first}) << "Shift+Tab acts as Tab and wraps to the first";
    EXPECT_TRUE(f.ws->hasFocus());

    const int before = f.selectionChanges;
    f.select({empty});
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.selection, TpgnObjectList{empty});
    // Tab on a band with no children keeps the selection, yet still reports a selection change.
    EXPECT_EQ(f.selectionChanges, before + 1) << "announced all the same";
}

TEST(SurfaceKeys, ArrowsSelectTheNearestObjectInTheDirection)
{
    KeyFixture f;
    auto* c = f.add<TpgnMemoView>("C", 100, 100, 40, 20);
    auto* straight = f.add<TpgnMemoView>("Straight", 400, 105, 40, 20);
    auto* diagonal = f.add<TpgnMemoView>("Diagonal", 300, 130, 40, 20);
    auto* below = f.add<TpgnMemoView>("Below", 100, 300, 40, 20);
    f.reload();
    f.select({c});
    // Straight's rows (105 to 125) overlap C's (100 to 120), so it lies in C's beam. Diagonal (130
    // to 150) is nearer but outside it, and so loses.
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.selection, TpgnObjectList{straight}) << "the beam wins over a nearer diagonal neighbour";
    f.select({c});
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selection, TpgnObjectList{below});
    f.select({c});
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.selection, TpgnObjectList{c}) << "nothing there";
    EXPECT_EQ(f.modified, 0);

    auto* overlapping = f.add<TpgnMemoView>("Overlap", 90, 105, 40, 20);
    f.reload();
    f.select({c});
    f.key(Qt::Key_Right);
    // Overlap's left edge (90) is left of C's (100), yet it overlaps C's rows, and Right now
    // selects it ahead of Straight.
    EXPECT_EQ(f.selection, TpgnObjectList{overlapping}) << "a leading-edge difference of 0 or less";
    (void)diagonal;
}

TEST(SurfaceKeys, AltPushesAgainstTheNeighbourKeepingACellBetweenFramedDotMatrixTexts)
{
    KeyFixture f;
    auto* c = f.add<TpgnMemoView>("C", 100, 100, 40, 20);
    f.add<TpgnMemoView>("Right", 300, 90, 40, 40);
    f.reload();
    f.select({c});
    f.key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(c->Top(), 100) << "no object above";
    f.key(Qt::Key_Right, Qt::AltModifier);
    // Right's rows (90 to 130) cover C's (100 to 120). The Alt push stops with C's right edge at
    // 300, putting its left at 300 - 40 = 260.
    EXPECT_EQ(c->Left(), 260) << "its right edge meets the neighbour's left edge";
    EXPECT_EQ(f.modified, 1);

    KeyFixture g;
    pgnObjectsInitialize();
    auto* upper = g.add<TpgnDMPMemoView>("Upper", 96, 102, 96, 34);
    auto* lower = g.add<TpgnDMPMemoView>("Lower", 96, 340, 96, 34);
    lower->Frame()->SetTyp(TpgnFrameTypes{ftTop});
    g.reload();
    g.select({upper});
    g.key(Qt::Key_Down, Qt::AltModifier);
    // Upper is pushed down towards Lower. Lower has a top frame and both are dot-matrix texts, so
    // they stop one character cell (pg1CharY) apart instead of touching.
    EXPECT_EQ(lower->Top() - (upper->Top() + upper->Height()), pg1CharY) << "one free cell";
}

TEST(SurfaceKeys, AHeldKeyReportsOnceAndEnterEdits)
{
    KeyFixture f;
    auto* memo = f.add<TpgnMemoView>("Memo1", 100, 100, 40, 20);
    f.reload();
    f.select({memo});
    const auto send = [&](QEvent::Type Type, bool Repeat) {
        QKeyEvent e(Type, Qt::Key_Down, Qt::ControlModifier, QString(), Repeat);
        QApplication::sendEvent(f.ws, &e);
    };
    send(QEvent::KeyPress, false);
    // These are auto-repeat events (Repeat is true) between the first press and the final release.
    // Each press moves the text, but none reports a change.
    for (int i = 0; i < 9; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    EXPECT_EQ(f.modified, 0);
    send(QEvent::KeyRelease, false);
    // Ten presses of Ctrl+Down at 1 pixel each take the top from 100 to 110. That is reported
    // once, on the release that is not a repeat.
    EXPECT_EQ(memo->Top(), 110);
    EXPECT_EQ(f.modified, 1);

    int edits = 0;
    f.ws->SetOnEdit([&](TpgnDesignerWorkspace*) { ++edits; });
    f.key(Qt::Key_Return);
    // Return and the keypad's Enter both start editing the selection through the OnEdit callback.
    f.key(Qt::Key_Enter);
    EXPECT_EQ(edits, 2);
}
