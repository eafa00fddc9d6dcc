/*
 * These tests cover the report object tree: ownership and parents, tracking report and page, font
 * inheritance, unique names, saving and loading, freeing order, creation by the designer, the load
 * lock, finding data sets and start-up registration. Most build a TTestReport that owns a page of
 * TTreeView objects nested through their parents, then check the result through the tree's
 * queries. The fixture initializes the model and registers TTreeView before each test and
 * unregisters it afterwards, so loading can create "TpgnTreeView" elements by name. Invariant
 * format settings keep decimals like "1.25" stable in saved text.
 */
#include "model/pgnClass.h"
#include "model/pgnRes.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/FormatSettings.h"
#include "script/kt_iconst.h"
#include "tests/model/ReportStandIn.h"

#include <QBuffer>
#include <QThread>

#include <future>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using modeltest::TTestReport;

// A minimal report component with nothing to draw, used as every kind of node in the tree tests.
class TTreeView : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TTreeView)
public:
    explicit TTreeView(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
    void Draw(TCanvas&, double, double, double, double) override {}
};

// A component that reports itself as a global container; ReferenceNames registers one so
// "Form1.Edit1" can be built and resolved.
class TGlobal : public rtl::Component
{
public:
    using rtl::Component::Component;
    bool IsGlobalContainer() const override { return true; }
};

// Published geometry and font make these properties stored and loaded; creatable lets the loader
// make "TpgnTreeView" elements by name.
const rtl::ClassInfo& TTreeView::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTreeView>("TpgnTreeView", &TpgnReportComponent::staticClassInfo())
            .publish("Left")
            .publish("Top")
            .publish("Width")
            .publish("Height")
            .publish("ParentFont")
            .publish("Font")
            .creatable()
            .build();
    return info;
}

class ComponentTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called before each test; ComponentTreeStartUp shows that calling it again is allowed.
        pgnModelInitialize();
        rtl::registerClass(TTreeView::staticClassInfo());
    }
    void TearDown() override { rtl::unregisterClass(TTreeView::staticClassInfo()); }
    // Invariant settings, so saved numbers use a point whatever the machine's locale.
    rtl::ScopedFormatSettings FPin{rtl::FormatSettings::invariant()};
};

TEST_F(ComponentTree, OwnerParentAndAllObjects)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    auto* band = new TTreeView(page);
    auto* a = new TTreeView(band);
    auto* b = new TTreeView(page);
    // The owner is the report even for objects nested two levels down; the constructor's argument
    // becomes the parent.
    EXPECT_EQ(band->Owner(), &report); // the report owns every object
    EXPECT_EQ(band->Parent(), page);
    EXPECT_EQ(report.ComponentCount(), 4);
    // Four objects, listed with each object's children before its next sibling: band, then a
    // inside it, then b.
    EXPECT_EQ(report.AllObjects(), (std::vector<TpgnComponent*>{page, band, a, b}));
    EXPECT_EQ(band->Report(), &report);

    // A plain owner is the platform owner; there is no parent.
    rtl::Component holder(nullptr);
    auto* loose = new TTreeView(&holder);
    EXPECT_EQ(loose->Owner(), &holder);
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_EQ(loose->Report(), nullptr);

    // Moving a to page appends it after the existing children and leaves band empty.
    a->SetParent(page);
    EXPECT_EQ(page->Objects(), (std::vector<TpgnComponent*>{band, b, a}));
    EXPECT_TRUE(band->Objects().empty());
    // Deleting band removes it from page and from the report, so the count falls from 4 to 3.
    delete band;
    EXPECT_EQ(page->Objects(), (std::vector<TpgnComponent*>{b, a}));
    EXPECT_EQ(report.ComponentCount(), 3);
}

TEST_F(ComponentTree, ReportAndPageFollowEveryMove)
{
    // Report and page are remembered per object; every way a tree changes must show in them.
    TTestReport first(nullptr);
    TTestReport second(nullptr);
    auto* pageA = new TpgnReportPage(&first);
    auto* pageB = new TpgnReportPage(&second);
    auto* band = new TTreeView(pageA);
    band->SetName(QStringLiteral("Moving"));
    auto* memo = new TTreeView(band);
    auto* deeper = new TTreeView(memo);
    EXPECT_EQ(deeper->Report(), &first);
    EXPECT_EQ(deeper->Page(), pageA);

    // Moving band carries memo and deeper along, and band's name is now found in the second
    // report, not the first.
    band->SetParent(pageB); // a subtree moves to another report
    EXPECT_EQ(deeper->Report(), &second);
    EXPECT_EQ(deeper->Page(), pageB);
    EXPECT_EQ(second.FindObject(QStringLiteral("Moving")), band);
    EXPECT_EQ(first.FindObject(QStringLiteral("Moving")), nullptr);

    // Detached from its parent, memo takes deeper out of both trees, while band keeps its page.
    memo->SetParent(nullptr); // and leaves every tree
    EXPECT_EQ(deeper->Report(), nullptr);
    EXPECT_EQ(deeper->Page(), nullptr);
    EXPECT_EQ(band->Page(), pageB);

    deeper->SetParent(pageA); // a single object moves
    EXPECT_EQ(deeper->Report(), &first);
    EXPECT_EQ(deeper->Page(), pageA);
    memo->SetParent(deeper);
    EXPECT_EQ(memo->Page(), pageA);
}

// A font change reaches every child that follows its parent and stops at one with its own font.
TEST_F(ComponentTree, FontInheritance)
{
    TTestReport report(nullptr);
    auto* band = new TTreeView(&report);
    auto* child = new TTreeView(band);
    auto* own = new TTreeView(band);
    auto* grandchild = new TTreeView(own);
    // Changing a font property turns ParentFont off for that object.
    own->Font()->SetName("Own"); // own font: stops the propagation
    EXPECT_FALSE(own->ParentFont());
    band->Font()->SetName("Band");
    EXPECT_FALSE(band->ParentFont());
    EXPECT_TRUE(child->ParentFont());
    EXPECT_EQ(child->Font()->Name(), "Band");
    EXPECT_EQ(own->Font()->Name(), "Own");
    // grandchild follows own, not band, because own stops the propagation.
    EXPECT_EQ(grandchild->Font()->Name(), "Own");

    TpgnFont other;
    other.SetName("Set");
    // SetFont makes the font the object's own; turning ParentFont back on takes the parent's font
    // again, "Band".
    child->SetFont(&other);
    EXPECT_FALSE(child->ParentFont());
    child->SetParentFont(true);
    EXPECT_TRUE(child->ParentFont());
    EXPECT_EQ(child->Font()->Name(), "Band");

    // Moving to another parent takes that parent's font.
    auto* other2 = new TTreeView(&report);
    other2->Font()->SetName("Other");
    child->SetParent(other2);
    EXPECT_EQ(child->Font()->Name(), "Other");

    // The font is stored only when it is the object's own.
    TpgnXMLSerializer s(nullptr);
    // The following child's XML has no Font attributes, while own writes its name.
    EXPECT_FALSE(s.ObjToXML(child).contains("Font."));
    EXPECT_TRUE(s.ObjToXML(own).contains(" Font.Name=\"Own\""));
}

// rfDontMove is ignored outside the designer; while designing, the left and top stay and only the
// size changes.
TEST_F(ComponentTree, RestrictionsApplyInTheDesignerOnly)
{
    TTreeView v(nullptr);
    v.SetRestrictions({rfDontMove});
    v.SetBounds(1, 2, 3, 4);
    EXPECT_EQ(v.Left(), 1);
    v.SetIsDesigning(true);
    v.SetBounds(10, 20, 30, 40);
    EXPECT_EQ(v.Left(), 1);
    EXPECT_EQ(v.Top(), 2);
    EXPECT_EQ(v.Width(), 30);
    EXPECT_EQ(v.Height(), 40);
}

TEST_F(ComponentTree, NamesAreUniqueWithinTheReport)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    auto* band = new TTreeView(page);
    auto* m1 = new TTreeView(band);
    // The generated name is the base name "Tree" plus the smallest free number, counted across the
    // whole report.
    m1->CreateUniqueName();
    EXPECT_EQ(m1->BaseName(), "Tree");
    EXPECT_EQ(m1->Name(), "Tree1");
    auto* m2 = new TTreeView(band);
    m2->CreateUniqueName();
    EXPECT_EQ(m2->Name(), "Tree2");
    delete m1;
    auto* m3 = new TTreeView(page);
    m3->CreateUniqueName();
    // m1's deletion freed "Tree1", so m3 gets it even though it sits on the page, not the band.
    EXPECT_EQ(m3->Name(), "Tree1");

    // Renaming to its own name in another case is allowed.
    m3->SetName("tree1"); // only the case changes
    EXPECT_EQ(m3->Name(), "tree1");
    try {
        // Names compare without case, so another object may not take "TREE1"; the rename throws
        // EDuplicateName and the old name stays.
        m2->SetName("TREE1");
        FAIL() << "no exception";
    } catch (const EDuplicateName& e) {
        EXPECT_EQ(e.message(), "prDupl"); // the designer's table is not registered here
    }
    EXPECT_EQ(m2->Name(), "Tree2");
    // An empty name is allowed and is not checked for duplicates.
    m2->SetName(QString());
    EXPECT_EQ(m2->Name(), QString());

    // An object marked as an ancestor cannot be renamed; the message is the untranslated key
    // "clCantRen".
    m3->SetIsAncestor(true);
    try {
        m3->SetName("Other");
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), "clCantRen");
    }
    // FindObject ignores case, and an unknown name gives null.
    EXPECT_EQ(report.FindObject("TREE1"), m3);
    EXPECT_EQ(report.FindObject("none"), nullptr);
}

// Steps on one report, each a word and an object's name: "new" makes an unnamed object in the last
// box and names it (CreateUniqueName); "box" does so for a box on the page, which later objects go
// into; "named X" makes one called X; "free X" deletes X with what it holds; "rename X Y"; "out X"
// takes X out of the report (a host's); "find" asks the report for a name (which indexes it).
// The names given, in order, are the smallest free numbers at each step.
TEST_F(ComponentTree, NewNamesTakeTheSmallestFreeNumberAfterEveryChange)
{
    // Each case lists its steps and the names, separated by spaces, that "new" and "box" must
    // produce in order.
    struct Case
    {
        const char* steps;
        const char* given;
    };
    // Traces: in "rename Tree1 Tree3" the renamed object frees 1 but takes 3, so the next names
    // are Tree1, Tree2, then Tree4; in "out", Tree2 leaves the report and its number is given
    // again; the huge number neither blocks Tree1 nor breaks the count.
    const Case cases[] = {
        {"new|new|new", "Tree1 Tree2 Tree3"},
        {"named Tree2|new|new|new", "Tree1 Tree3 Tree4"},
        {"named tree3|new|new|new", "Tree1 Tree2 Tree4"}, // case is ignored
        {"new|new|new|new|free Tree2|new|new", "Tree1 Tree2 Tree3 Tree4 Tree2 Tree5"},
        {"new|new|new|new|new|free Tree4|free Tree1|new|new|new",
         "Tree1 Tree2 Tree3 Tree4 Tree5 Tree1 Tree4 Tree6"},
        {"find|new|new|free Tree1|new|new", "Tree1 Tree2 Tree1 Tree3"},
        {"new|new|new|rename Tree1 Title|new|new", "Tree1 Tree2 Tree3 Tree1 Tree4"},
        {"new|rename Tree1 Tree3|new|new|new", "Tree1 Tree1 Tree2 Tree4"},
        {"new|new|new|out Tree2|new|new", "Tree1 Tree2 Tree3 Tree2 Tree4"},
        {"box|new|new|box|new|free Tree1|new|new|new", "Tree1 Tree2 Tree3 Tree4 Tree5 Tree1 Tree2 Tree3"},
        {"named Tree01|named Tree1x|named Tree|new|free Tree01|new", "Tree1 Tree2"}, // not stem + number
        {"named Tree99999999999|new|free Tree99999999999|new", "Tree1 Tree2"},
        {"new|named Tree3|new|new|free Tree3|free Tree2|new|new|new", "Tree1 Tree2 Tree4 Tree2 Tree3 Tree5"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.steps);
        // A new report per case, so no name carries over between cases.
        TTestReport report(nullptr);
        auto* page = new TTreeView(&report);
        page->SetName("Page1");
        TpgnComponent* box = new TTreeView(page);
        box->SetName("Band1");
        QStringList given;
        // Objects taken out of the report are owned here and freed when the case ends.
        std::vector<std::unique_ptr<TpgnComponent>> taken;
        for (const QString& step : QString::fromLatin1(tc.steps).split(u'|')) {
            const QStringList w = step.split(u' ');
            if (w[0] == u"new" || w[0] == u"box") {
                // "box" puts the new object on the page and makes it the target of later steps;
                // anything else goes into the current box.
                auto* made = new TTreeView(w[0] == u"box" ? page : box);
                made->CreateUniqueName();
                given << made->Name();
                if (w[0] == u"box")
                    box = made;
            } else if (w[0] == u"named") {
                (new TTreeView(box))->SetName(w[1]);
            } else if (w[0] == u"find") {
                // The result is ignored; the lookup only builds the report's name index, which
                // later numbering must still follow.
                report.FindObject("Nothing");
            } else {
                TpgnComponent* c = report.FindObject(w[1]);
                // ASSERT stops the case when the name is missing, so c is never null below.
                ASSERT_TRUE(c) << w[1].toStdString();
                if (w[0] == u"free")
                    delete c;
                else if (w[0] == u"rename")
                    c->SetName(w[2]);
                else {
                    // Detached first, then removed from the report's components, so that neither
                    // the tree nor the report keeps it before taken owns it.
                    c->SetParent(nullptr);
                    report.RemoveComponent(c);
                    taken.emplace_back(c);
                }
            }
        }
        EXPECT_EQ(given.join(u' '), QString::fromLatin1(tc.given));
    }

    // Without a report the parent's objects count, and only they.
    TTreeView page(nullptr);
    // The page has no report, so numbering looks at the parent's objects: first's children become
    // Tree1 and Tree2, while second's child is again Tree1.
    auto* first = new TTreeView(&page);
    auto* second = new TTreeView(&page);
    auto* a = new TTreeView(first);
    a->CreateUniqueName();
    auto* b = new TTreeView(first);
    b->CreateUniqueName();
    auto* c = new TTreeView(second);
    c->CreateUniqueName();
    EXPECT_EQ(QStringList({a->Name(), b->Name(), c->Name()}), QStringList({"Tree1", "Tree2", "Tree1"}));
    // With a gone, Tree1 is free again among first's children, so d takes it.
    delete a;
    auto* d = new TTreeView(first);
    d->CreateUniqueName();
    EXPECT_EQ(d->Name(), "Tree1");
    // first hangs below the root page, so the whole tree counts: Tree1 (d and c) and Tree2 (b) are
    // taken, giving Tree3.
    first->CreateUniqueName(); // below the root: all of its tree counts
    EXPECT_EQ(first->Name(), "Tree3");

    // A base that ends in a digit: "Field12" is its 2 as well as "Field"'s 12.
    TTestReport report(nullptr);
    auto* sheet = new TTreeView(&report);
    QStringList given;
    for (int i = 0; i < 3; ++i) {
        (new TTreeView(sheet))->SetName(report.FreeName("Field1"));
        given << report.FreeName("Field1") << report.FreeName("Field");
    }
    // Deleting Field12 makes it the smallest free under "Field1" again.
    delete report.FindObject("Field12");
    given << report.FreeName("Field1") << report.FreeName("Field");
    EXPECT_EQ(given.join(u' '), "Field12 Field1 Field13 Field1 Field14 Field1 Field12 Field1");
}

TEST_F(ComponentTree, ClearKeepsInheritedChildren)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    auto* inherited = new TTreeView(page);
    // Marked as coming from an ancestor, so Clear keeps it, though its own child still goes.
    inherited->SetState(rtl::csAncestor, true);
    new TTreeView(inherited);
    auto* plain = new TTreeView(page);
    (void)plain;
    page->Clear();
    EXPECT_EQ(page->Objects(), (std::vector<TpgnComponent*>{inherited}));
    EXPECT_TRUE(inherited->Objects().empty());
    // Only page and inherited remain in the report.
    EXPECT_EQ(report.ComponentCount(), 2);
}

TEST_F(ComponentTree, SaveLoadAndAssign)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    page->SetName("Page1");
    auto* v = new TTreeView(page);
    v->SetName("View1");
    v->SetBounds(1.25, 2, 3, 4);

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    // The page itself is written too; each child element is indented two spaces, with Name first
    // and then its bounds.
    page->SaveToStream(buffer);
    EXPECT_TRUE(data.contains("<TpgnTreeView Left=\"0\"")) << data.toStdString();
    EXPECT_TRUE(
        data.contains("  <TpgnTreeView Name=\"View1\" Left=\"1.25\" Top=\"2\" Width=\"3\" Height=\"4\"/>"))
        << data.toStdString();

    TTestReport report2(nullptr);
    auto* page2 = new TTreeView(&report2);
    new TTreeView(page2); // cleared by loading
    buffer.seek(0);
    page2->LoadFromStream(buffer);
    ASSERT_EQ(page2->Objects().size(), 1u);
    EXPECT_EQ(page2->Objects()[0]->Name(), "View1");
    EXPECT_EQ(page2->Objects()[0]->Left(), 1.25);
    // A clean load leaves no errors in the report's list.
    EXPECT_EQ(report2.LoadErrors.Count(), 0);

    // Errors of a load reach the report.
    QByteArray bad =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TpgnTreeView><TNope/></TpgnTreeView>";
    QBuffer badBuffer(&bad);
    badBuffer.open(QIODevice::ReadOnly);
    // An unknown element does not throw; the error goes to the report's LoadErrors with the class
    // name.
    page2->LoadFromStream(badBuffer);
    EXPECT_EQ(report2.LoadErrors.toQStringList(), QStringList({"Cannot find class TNope"}));

    // Assign copies the properties (defaults included), not the children.
    TTreeView copy(nullptr);
    // Assign copies the properties, defaults included, but not the children.
    copy.Assign(v);
    EXPECT_EQ(copy.Left(), 1.25);
    EXPECT_EQ(copy.Height(), 4);
    EXPECT_TRUE(copy.Objects().empty());
}

TEST_F(ComponentTree, PrintingBoundsAndAbsolutePosition)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    page->SetBounds(10, 20, 500, 500);
    auto* v = new TTreeView(page);
    v->SetBounds(1, 2, 30, 40);
    // Absolute position adds the parent's position: 10 + 1 = 11 and 20 + 2 = 22.
    EXPECT_EQ(v->AbsLeft(), 11);
    EXPECT_EQ(v->AbsTop(), 22);
    // Real bounds are absolute: right 11 + 30 = 41, bottom 22 + 40 = 62.
    const TpgnRectF r = v->GetRealBounds();
    EXPECT_EQ(r.Right, 41);
    EXPECT_EQ(r.Bottom, 62);
    // BeforePrint keeps the bounds and AfterPrint restores them, so changes made while printing
    // are undone.
    v->BeforePrint();
    v->SetBounds(5, 5, 5, 5);
    v->AfterPrint();
    EXPECT_EQ(v->Left(), 1);
    EXPECT_EQ(v->Height(), 40);
}

TEST_F(ComponentTree, ReferenceNames)
{
    // The report is owned by app, which also owns a plain component and a registered form.
    rtl::Component app(nullptr);
    auto* report = new TTestReport(&app);
    auto* v = new TTreeView(report);
    v->SetName("View1");
    auto* beside = new rtl::Component(&app);
    beside->SetName("Beside");
    auto* form = new TGlobal(&app);
    form->SetName("Form1");
    auto* edit = new rtl::Component(form);
    edit->SetName("Edit1");
    auto* inner = new rtl::Component(edit);
    inner->SetName("Inner");
    rtl::registerGlobalComponent(form);

    EXPECT_EQ(pgnGetFullName(report, nullptr), QString());
    EXPECT_EQ(pgnGetFullName(report, v), "View1");
    // Components owned by the report's owner are named without a prefix.
    EXPECT_EQ(pgnGetFullName(report, beside), "Beside"); // owned by the report's owner
    // A component owned by a registered global form is named with the form's name as prefix.
    EXPECT_EQ(pgnGetFullName(report, edit), "Form1.Edit1");
    // Two levels inside the form has no reference name, though pgnFindComponent still finds it by
    // its full path below.
    EXPECT_EQ(pgnGetFullName(report, inner), QString());
    EXPECT_EQ(pgnGetFullName(report, &app), "");

    // Lookup ignores case, as "view1" finds View1.
    EXPECT_EQ(pgnFindComponent(report, "view1"), v);
    EXPECT_EQ(pgnFindComponent(report, "Beside"), beside);
    EXPECT_EQ(pgnFindComponent(report, "Form1.Edit1"), edit);
    EXPECT_EQ(pgnFindComponent(report, "Form1.Edit1.Inner"), inner);
    EXPECT_EQ(pgnFindComponent(report, "Form2.Edit1"), nullptr);
    EXPECT_EQ(pgnFindComponent(report, "Nothing"), nullptr);
    // Unregistered at the end so the global form is not seen by later tests.
    rtl::unregisterGlobalComponent(form);
}

// ---- freeing ----

// Logs its destruction with the number of children it still has then.
class TLogView : public TpgnReportComponent
{
    // Its destructor logs "name:count" with the children it still has, so the log shows both the
    // freeing order and whether children were still present.
    RTL_DECLARE_CLASS(TLogView)
public:
    TLogView(rtl::Component* AOwner, QStringList& Log, const QString& Name)
        : TpgnReportComponent(AOwner), FLog(Log), FLogName(Name)
    {}
    void Draw(TCanvas&, double, double, double, double) override {}
    ~TLogView() override
    {
        // Logged before Extra is reset, so this object's entry comes before those of its extra
        // tree.
        FLog.append(FLogName + QLatin1Char(':') + QString::number(Objects().size()));
        Extra.reset();
    }
    // Not a child: it has no owner, and the destructor frees it by hand.
    std::unique_ptr<TpgnComponent> Extra; // a tree of its own, freed while this one is freed

private:
    QStringList& FLog;
    QString FLogName;
};

const rtl::ClassInfo& TLogView::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TLogView>("TpgnLogView", &TpgnReportComponent::staticClassInfo()).build();
    return info;
}

TEST_F(ComponentTree, FreeingGoesLastChildFirstAndDestructorsSeeTheirChildren)
{
    QStringList log;
    auto* root = new TLogView(nullptr, log, "root");
    auto* a = new TLogView(root, log, "A");
    new TLogView(a, log, "A1");
    auto* b = new TLogView(root, log, "B");
    b->Extra = std::make_unique<TLogView>(nullptr, log, "X");
    new TLogView(b->Extra.get(), log, "X1");
    new TLogView(b->Extra.get(), log, "X2");
    delete root;
    // The destructor body of each object runs before its children go, hence "root:2"; children are
    // freed last first, so B precedes A, and B's extra tree follows B's own entry.
    EXPECT_EQ(log, QStringList({"root:2", "B:0", "X:2", "X2:0", "X1:0", "A:1", "A1:0"}));
}

TEST_F(ComponentTree, TenThousandLevels)
{
    // Built without a report: each level is linked to the one above.
    const int depth = 10000;
    // No report here, so each level is linked only through SetParent to the level above.
    auto* root = new TTreeView(nullptr);
    TpgnComponent* last = root;
    for (int i = 1; i < depth; ++i) {
        auto* c = new TTreeView(nullptr);
        c->SetParent(last);
        c->SetLeft(1);
        last = c;
    }
    last->SetName("Deepest");
    // The root's descendants are depth - 1 = 9999 objects, with the deepest last.
    EXPECT_EQ(root->AllObjects().size(), size_t(depth - 1));
    EXPECT_EQ(root->AllObjects().back(), last);
    EXPECT_EQ(root->FindObject("deepest"), last);
    // Each of the 9999 levels below the root adds Left 1, so the absolute left is 9999.
    EXPECT_EQ(last->AbsLeft(), depth - 1);
    root->Font()->SetName("Deep"); // every level follows its parent's font
    EXPECT_EQ(last->Font()->Name(), "Deep");

    // Walking and freeing need no stack that grows with the depth: on a thread with a small stack,
    // where a recursion of 10,000 levels would overflow it.
    size_t count = 0;
    double absLeft = 0;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        count = root->AllObjects().size();
        absLeft = last->AbsLeft();
        delete root;
    }));
    // 256 KiB is far less than 10,000 nested calls would need, so the walk, the position and the
    // deletion must each run without recursion.
    thread->setStackSize(256 * 1024);
    thread->start();
    thread->wait();
    EXPECT_EQ(count, size_t(depth - 1));
    EXPECT_EQ(absLeft, depth - 1);

    // The same inside a report, whose components leave it one by one.
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    last = page;
    for (int i = 1; i < 2000; ++i) {
        // Every level is owned by the report while parented to the level above.
        auto* c = new TTreeView(&report);
        c->SetParent(last);
        last = c;
    }
    EXPECT_EQ(report.ComponentCount(), 2000);
    // Deleting the page frees all 2000 levels, page included, so none remains in the report.
    delete page;
    EXPECT_EQ(report.ComponentCount(), 0);
}

// ---- made for the designer ----

class TDesignView : public TTreeView
{
    // It records whether it was already in design mode inside its constructor and makes an inner
    // child of its own.
    RTL_DECLARE_CLASS(TDesignView)
public:
    explicit TDesignView(rtl::Component* AOwner) : TTreeView(AOwner)
    {
        DesigningInConstructor = IsDesigning();
        Inner = new TTreeView(this);
    }
    bool DesigningInConstructor = false;
    int Flags = -1;
    TTreeView* Inner = nullptr;

protected:
    // DesignCreate passes its flags here; Flags stays -1 when this is never called.
    void ApplyDesignFlags(int AFlags) override { Flags = AFlags; }
};

const rtl::ClassInfo& TDesignView::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TDesignView>("TpgnDesignView", &TTreeView::staticClassInfo()).creatable().build();
    return info;
}

TEST_F(ComponentTree, DesignCreate)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    // Design mode is on before the constructor runs, the flags are applied, and the parent is the
    // page while the report is the owner.
    TpgnComponent* made = TpgnComponent::DesignCreate(TDesignView::staticClassInfo(), page, 3);
    auto* view = dynamic_cast<TDesignView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->DesigningInConstructor);
    EXPECT_TRUE(view->IsDesigning());
    EXPECT_EQ(view->Flags, 3);
    EXPECT_EQ(view->Parent(), page);
    EXPECT_EQ(view->Owner(), &report);
    // The inner child is made by the object's constructor, not by DesignCreate, so it is not in
    // design mode.
    EXPECT_FALSE(view->Inner->IsDesigning()); // made by the object, not by the designer
    EXPECT_FALSE(TTreeView(nullptr).IsDesigning());

    // Both class infos throw EClassNotFound, and in each case an object made afterwards is not in
    // design mode.
    EXPECT_THROW(TpgnComponent::DesignCreate(TpgnComponent::staticClassInfo(), page, 0), rtl::EClassNotFound);
    EXPECT_THROW(TpgnComponent::DesignCreate(TpgnFont::staticClassInfo(), page, 0), rtl::EClassNotFound);
    EXPECT_FALSE(TTreeView(nullptr).IsDesigning());
}

// ---- loading under the lock ----

// Tells whether another thread could take LoadLock while the object was being loaded.
class TLockProbe : public TTreeView
{
    // Loaded runs on the loading thread, so it asks another thread whether the lock can be taken;
    // the answer then shows whether the loader holds it.
    RTL_DECLARE_CLASS(TLockProbe)
public:
    explicit TLockProbe(rtl::Component* AOwner) : TTreeView(AOwner) {}
    void Loaded() override
    {
        TTreeView::Loaded();
        // std::launch::async forces a separate thread; get() waits for its answer before Loaded
        // returns.
        LockWasFree = std::async(std::launch::async, [] {
                          const bool free = LoadLock().try_lock();
                          if (free)
                              LoadLock().unlock();
                          return free;
                      }).get();
    }
    bool LockWasFree = false;
};

const rtl::ClassInfo& TLockProbe::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TLockProbe>("TpgnLockProbe", &TTreeView::staticClassInfo()).creatable().build();
    return info;
}

bool lockIsFree()
{
    // The same probe outside loading: true when another thread can take and release the lock.
    return std::async(std::launch::async,
                      [] {
                          const bool free = LoadLock().try_lock();
                          if (free)
                              LoadLock().unlock();
                          return free;
                      })
        .get();
}

TEST_F(ComponentTree, ThreadSafeReportsLoadUnderTheLoadLock)
{
    rtl::registerClass(TLockProbe::staticClassInfo());
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"
                     "<TpgnTreeView><TpgnLockProbe Name=\"Probe\"/></TpgnTreeView>";
    // Run once without and once with ThreadSafe, on a fresh report each time.
    for (bool threadSafe : {false, true}) {
        TTestReport report(nullptr);
        report.ThreadSafe = threadSafe;
        auto* page = new TTreeView(&report);
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        page->LoadFromStream(buffer);
        ASSERT_EQ(page->Objects().size(), 1u);
        // The lock is held during the load only for a thread-safe report, so the probe finds it
        // free exactly when ThreadSafe is false.
        EXPECT_EQ(dynamic_cast<TLockProbe*>(page->Objects()[0])->LockWasFree, !threadSafe);
        EXPECT_TRUE(lockIsFree());

        // A file that does not read leaves the lock free too.
        QByteArray broken = "<?xml version=\"1.0\"?><TpgnTreeView><x";
        QBuffer brokenBuffer(&broken);
        brokenBuffer.open(QIODevice::ReadOnly);
        // The broken file throws rtl::Exception, and the lock is released on that path as well.
        EXPECT_THROW(page->LoadFromStream(brokenBuffer), rtl::Exception);
        EXPECT_TRUE(lockIsFree());
    }
    rtl::unregisterClass(TLockProbe::staticClassInfo());
}

// ---- data sets by user name ----

TEST_F(ComponentTree, FindDataSetAsksTheReportOrTheRegistry)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    // Both data sets are owned by the report and found by their user names.
    auto* orders = new TpgnUserDataSet(&report);
    orders->SetUserName("Orders");
    auto* given = new TpgnUserDataSet(&report);
    given->SetUserName("Given");

    // Lookup by user name ignores case and goes through the page's report.
    EXPECT_EQ(page->FindDataSet(nullptr, "ORDERS"), orders);
    // An unknown name leaves the given data set, while an empty name gives null.
    EXPECT_EQ(page->FindDataSet(given, "Nothing"), given);
    EXPECT_EQ(page->FindDataSet(given, ""), nullptr);
    EXPECT_EQ(report.FindDataSet(nullptr, "Orders"), orders);

    // The report's own list instead of the registry.
    report.UseGlobalList = false;
    // With the global list off, only EnabledDataSets count: a name found in neither gives null,
    // not the given set.
    EXPECT_EQ(page->FindDataSet(given, "Orders"), nullptr);
    report.EnabledDataSets.push_back(orders);
    EXPECT_EQ(page->FindDataSet(given, "orders"), orders);

    // Without a report the given data set stays.
    TTreeView loose(nullptr);
    // Without a report nothing is looked up, and the given data set comes back.
    EXPECT_EQ(loose.FindDataSet(given, "Orders"), given);
}

// ---- hooks and start-up ----

class TContainer : public TTreeView
{
public:
    using TTreeView::TTreeView;
    // Overrides the container's list, so ContainerObjects returns Inside instead of the children.
    const std::vector<TpgnComponent*>& GetContainerObjects() override { return Inside; }
    std::vector<TpgnComponent*> Inside;
};

TEST_F(ComponentTree, ContainerObjectsAndPlainHooks)
{
    TTreeView plain(nullptr);
    auto* child = new TTreeView(&plain);
    // By default the container's objects are its children, and the add and mouse hooks do nothing
    // and return false.
    EXPECT_EQ(plain.ContainerObjects(), std::vector<TpgnComponent*>{child});
    EXPECT_FALSE(plain.ContainerAdd(child));
    EXPECT_FALSE(plain.ContainerMouseDown(nullptr, 1, 2));

    TContainer container(nullptr);
    new TTreeView(&container);
    container.Inside = {child};
    // The child made at 975 is ignored; only Inside counts.
    EXPECT_EQ(container.ContainerObjects(), std::vector<TpgnComponent*>{child});
}

TEST(ComponentTreeStartUp, RegistersTextsAndTellsTheScriptEngine)
{
    pgnModelInitialize();
    // A second initialization is allowed.
    pgnModelInitialize();
    EXPECT_EQ(pgnResources().Get("xrCantFindClass"), "Cannot find class");
    EXPECT_EQ(ktMessage(SStringError), "Strings do not have properties or methods");
    // The generic band names are not registered as classes.
    EXPECT_EQ(rtl::findClass("TpgnBand"), nullptr);
    EXPECT_EQ(rtl::findClass("TpgnDataBand"), nullptr);
    EXPECT_TRUE(lockIsFree());
}

TEST(ComponentTreeStartUp, EveryReportClassIsFoundByItsOwnName)
{
    // Registered by name and described on first use: each name must be its class's own, in any
    // case, and creatable from a template.
    pgnModelInitialize();
    for (const char* name :
         {"TpgnChild", "TpgnColumnFooter", "TpgnColumnHeader", "TpgnCustomMemoView", "TpgnMasterData",
          "TpgnDetailData", "TpgnSubdetailData", "TpgnDataBand4", "TpgnDataBand5", "TpgnDataBand6",
          "TpgnDialogPage", "TpgnFooter", "TpgnFrame", "TpgnGroupFooter", "TpgnGroupHeader", "TpgnHeader",
          "TpgnHighlight", "TpgnLineView", "TpgnMemoView", "TpgnOverlay", "TpgnPageFooter", "TpgnPageHeader",
          "TpgnPictureView", "TpgnReport", "TpgnReportPage", "TpgnReportSummary", "TpgnReportTitle",
          "TpgnShapeView", "TpgnSubreport", "TpgnSysMemoView", "TpgnStyleItem", "TpgnNullBand",
          "TpgnCustomLineView", "TpgnDataPage"}) {
        const QString own = QString::fromLatin1(name);
        const rtl::ClassInfo* cls = rtl::findClass(own);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->Name(), own);
        // Lookup by name ignores case: the upper-case name finds the same info.
        EXPECT_EQ(rtl::findClass(own.toUpper()), cls) << name;
    }
}

TEST(ComponentTreeRoutines, ShiftToByte)
{
    EXPECT_EQ(ShiftToByte(0), 0);
    EXPECT_EQ(ShiftToByte(1 | 4), 5);
    // Only the lowest eight bits are kept: 1 | 4 gives 5.
    EXPECT_EQ(ShiftToByte(0x2FF), 0xFF); // bits beyond the first eight are dropped
}

TEST(ComponentTreeRoutines, FloatDiffAndRound8)
{
    // The same 0.0001 threshold as for positions: 1.0001 against 1.0 is no difference, 1.00011 is.
    EXPECT_FALSE(FloatDiff(1.0, 1.0001));
    EXPECT_TRUE(FloatDiff(1.0, 1.00011));
    EXPECT_EQ(Round8(0.123456785), 0.12345678);
    // Rounds to eight decimal places; the expected results show that neither 0.123456785 nor
    // 2.5e-8 rounds up here.
    EXPECT_EQ(Round8(2.5e-8), 2e-8);
}

} // namespace
