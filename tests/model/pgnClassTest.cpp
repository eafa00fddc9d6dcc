#include "model/pgnClass.h"
#include "model/pgnXMLSerializer.h"
#include "rtl/FormatSettings.h"
#include "tests/model/ReportStandIn.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using modeltest::TTestReport;

class TTreeView : public TpgnReportComponent
{
    RTL_DECLARE_CLASS(TTreeView)
public:
    explicit TTreeView(rtl::Component* AOwner) : TpgnReportComponent(AOwner) {}
};

class TGlobal : public rtl::Component
{
public:
    using rtl::Component::Component;
    bool IsGlobalContainer() const override { return true; }
};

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
    void SetUp() override { rtl::registerClass(TTreeView::staticClassInfo()); }
    void TearDown() override { rtl::unregisterClass(TTreeView::staticClassInfo()); }
    rtl::ScopedFormatSettings FPin{rtl::FormatSettings::invariant()};
};

TEST_F(ComponentTree, OwnerParentAndAllObjects)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    auto* band = new TTreeView(page);
    auto* a = new TTreeView(band);
    auto* b = new TTreeView(page);
    EXPECT_EQ(band->Owner(), &report); // the report owns every object
    EXPECT_EQ(band->Parent(), page);
    EXPECT_EQ(report.ComponentCount(), 4);
    EXPECT_EQ(report.AllObjects(), (std::vector<TpgnComponent*>{page, band, a, b}));
    EXPECT_EQ(band->Report(), &report);

    // A plain owner is the platform owner; there is no parent.
    rtl::Component holder(nullptr);
    auto* loose = new TTreeView(&holder);
    EXPECT_EQ(loose->Owner(), &holder);
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_EQ(loose->Report(), nullptr);

    a->SetParent(page);
    EXPECT_EQ(page->Objects(), (std::vector<TpgnComponent*>{band, b, a}));
    EXPECT_TRUE(band->Objects().empty());
    delete band;
    EXPECT_EQ(page->Objects(), (std::vector<TpgnComponent*>{b, a}));
    EXPECT_EQ(report.ComponentCount(), 3);
}

TEST_F(ComponentTree, FontInheritance)
{
    TTestReport report(nullptr);
    auto* band = new TTreeView(&report);
    auto* child = new TTreeView(band);
    auto* own = new TTreeView(band);
    auto* grandchild = new TTreeView(own);
    own->Font()->SetName("Own"); // own font: stops the propagation
    EXPECT_FALSE(own->ParentFont());
    band->Font()->SetName("Band");
    EXPECT_FALSE(band->ParentFont());
    EXPECT_TRUE(child->ParentFont());
    EXPECT_EQ(child->Font()->Name(), "Band");
    EXPECT_EQ(own->Font()->Name(), "Own");
    EXPECT_EQ(grandchild->Font()->Name(), "Own");

    TpgnFont other;
    other.SetName("Set");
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
    EXPECT_FALSE(s.ObjToXML(child).contains("Font."));
    EXPECT_TRUE(s.ObjToXML(own).contains(" Font.Name=\"Own\""));
}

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
    m1->CreateUniqueName();
    EXPECT_EQ(m1->BaseName(), "Tree");
    EXPECT_EQ(m1->Name(), "Tree1");
    auto* m2 = new TTreeView(band);
    m2->CreateUniqueName();
    EXPECT_EQ(m2->Name(), "Tree2");
    delete m1;
    auto* m3 = new TTreeView(page);
    m3->CreateUniqueName();
    EXPECT_EQ(m3->Name(), "Tree1");

    m3->SetName("tree1"); // only the case changes
    EXPECT_EQ(m3->Name(), "tree1");
    try {
        m2->SetName("TREE1");
        FAIL() << "no exception";
    } catch (const EDuplicateName& e) {
        EXPECT_EQ(e.message(), "Duplicate name");
    }
    EXPECT_EQ(m2->Name(), "Tree2");
    m2->SetName(QString());
    EXPECT_EQ(m2->Name(), QString());

    m3->SetIsAncestor(true);
    try {
        m3->SetName("Other");
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), "clCantRen");
    }
    EXPECT_EQ(report.FindObject("TREE1"), m3);
    EXPECT_EQ(report.FindObject("none"), nullptr);
}

TEST_F(ComponentTree, ClearKeepsInheritedChildren)
{
    TTestReport report(nullptr);
    auto* page = new TTreeView(&report);
    auto* inherited = new TTreeView(page);
    inherited->SetState(rtl::csAncestor, true);
    new TTreeView(inherited);
    auto* plain = new TTreeView(page);
    (void)plain;
    page->Clear();
    EXPECT_EQ(page->Objects(), (std::vector<TpgnComponent*>{inherited}));
    EXPECT_TRUE(inherited->Objects().empty());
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
    EXPECT_EQ(report2.LoadErrors.Count(), 0);

    // Errors of a load reach the report.
    QByteArray bad =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TpgnTreeView><TNope/></TpgnTreeView>";
    QBuffer badBuffer(&bad);
    badBuffer.open(QIODevice::ReadOnly);
    page2->LoadFromStream(badBuffer);
    EXPECT_EQ(report2.LoadErrors.toQStringList(), QStringList({"Cannot find class TNope"}));

    // Assign copies the properties (defaults included), not the children.
    TTreeView copy(nullptr);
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
    EXPECT_EQ(v->AbsLeft(), 11);
    EXPECT_EQ(v->AbsTop(), 22);
    const TpgnRectF r = v->GetRealBounds();
    EXPECT_EQ(r.Right, 41);
    EXPECT_EQ(r.Bottom, 62);
    v->BeforePrint();
    v->SetBounds(5, 5, 5, 5);
    v->AfterPrint();
    EXPECT_EQ(v->Left(), 1);
    EXPECT_EQ(v->Height(), 40);
}

TEST_F(ComponentTree, ReferenceNames)
{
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
    EXPECT_EQ(pgnGetFullName(report, beside), "Beside"); // owned by the report's owner
    EXPECT_EQ(pgnGetFullName(report, edit), "Form1.Edit1");
    EXPECT_EQ(pgnGetFullName(report, inner), QString());
    EXPECT_EQ(pgnGetFullName(report, &app), "");

    EXPECT_EQ(pgnFindComponent(report, "view1"), v);
    EXPECT_EQ(pgnFindComponent(report, "Beside"), beside);
    EXPECT_EQ(pgnFindComponent(report, "Form1.Edit1"), edit);
    EXPECT_EQ(pgnFindComponent(report, "Form1.Edit1.Inner"), inner);
    EXPECT_EQ(pgnFindComponent(report, "Form2.Edit1"), nullptr);
    EXPECT_EQ(pgnFindComponent(report, "Nothing"), nullptr);
    rtl::unregisterGlobalComponent(form);
}

TEST(ComponentTreeRoutines, FloatDiffAndRound8)
{
    EXPECT_FALSE(FloatDiff(1.0, 1.0001));
    EXPECT_TRUE(FloatDiff(1.0, 1.00011));
    EXPECT_EQ(Round8(0.123456785), 0.12345678);
    EXPECT_EQ(Round8(2.5e-8), 2e-8);
}

} // namespace
