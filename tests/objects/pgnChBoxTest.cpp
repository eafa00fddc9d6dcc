/*
 * Checks the check box report object from outside: its defaults and published properties, the
 * lines each check and uncheck style draws, how it takes its state from a bound field or an
 * expression, its XML round trip, and its registration with the object table and the script RTTI.
 * The suite registers objects and dialogs once, before any test. Most tests build a view with no
 * owner, draw it at scale 1 with no offset onto a RecordingCanvas, and compare the logged entries
 * as text. The state test gives the view a TExpressionOwner, which answers expressions from a map
 * and records each one it is asked.
 */
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "objects/pgnChBox.h"
#include "objects/pgnChBoxRTTI.h"
#include "objects/pgnObjectsInit.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/support/RecordingCanvas.h"

#include "tests/objects/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using testsupport::RecordingCanvas;
using objectstest::TExpressionOwner;
using objectstest::lines;
using objectstest::savedXml;
using objectstest::loadXml;

class CheckBoxTest : public ::testing::Test
{
protected:
    // The designer table holds the objects' descriptions.
    static void SetUpTestSuite()
    {
        pgnObjectsInitialize();
        pgnDialogsInitialize();
    }
};

// Sets the view to W x H at the origin and draws it once on a fresh canvas, so only this draw is
// logged. Only the line entries come back, so a background fill never shows in the result.
QStringList marks(TpgnCheckBoxView& View, double W, double H)
{
    View.SetBounds(0, 0, W, H);
    RecordingCanvas canvas;
    View.Draw(canvas, 1, 1, 0, 0);
    return lines(canvas, QStringLiteral("line"));
}

TEST_F(CheckBoxTest, DefaultsAndPublishedProperties)
{
    TpgnCheckBoxView v(nullptr);
    // A new view starts checked, with opaque black marks drawn as a cross, no unchecked mark and a
    // Color of 0.
    EXPECT_TRUE(v.Checked());
    EXPECT_EQ(v.CheckColor(), 0xFF000000u);
    EXPECT_EQ(v.CheckStyle(), csCross);
    EXPECT_EQ(v.UncheckStyle(), usEmpty);
    EXPECT_EQ(v.Color(), 0u);
    EXPECT_EQ(v.Width(), 5 * pg01cm);
    EXPECT_EQ(v.Height(), 5 * pg01cm);
    EXPECT_EQ(v.GetDescription(), QStringLiteral("CheckBox object"));

    QStringList own;
    bool after = false;
    for (const rtl::PropInfo* p : TpgnCheckBoxView::staticClassInfo().Properties()) {
        after = after || p->Name == QLatin1String("BrushStyle");
        if (after)
            own << p->Name;
    }
    EXPECT_EQ(own, QStringList({"BrushStyle", "CheckColor", "Checked", "CheckStyle", "Color", "Cursor", "DataField",
                                "DataSet", "DataSetName", "Expression", "Frame", "TagStr", "UncheckStyle", "URL"}));
}

TEST_F(CheckBoxTest, NewObjectDrawsABlackCross)
{
    TpgnCheckBoxView v(nullptr);
    v.SetLeft(0);
    v.SetTop(0);
    TBitmap bitmap(19, 19);
    v.Draw(bitmap.Canvas(), 1, 1, 0, 0);
    bitmap.Changed();
    const QImage image = bitmap.Image();
    // The centre pixel lies on both strokes of the default cross and must be opaque black. The
    // pixels near the corner and near the top middle must stay fully transparent, so the cross
    // does not reach the box's edges there.
    EXPECT_EQ(image.pixel(9, 9), 0xFF000000u);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(9, 2)), 0);
}

TEST_F(CheckBoxTest, CheckMarkIsRoundCappedAndScaled)
{
    TpgnCheckBoxView v(nullptr);
    v.SetCheckStyle(csCheck);
    // The shorter side is 20, and the stroke width 3.333 equals 20 / 6. The same width appears for
    // the 30 x 20 box in the next test, so the width follows the smaller side and not the 40.
    EXPECT_EQ(marks(v, 40, 20),
              QStringList({"line 16,13.333333333333334 20,16.666666666666668 w=3.3333333333333335 #FF000000 solid round",
                           "line 20,16.666666666666668 26.666666666666668,6 w=3.3333333333333335 #FF000000 solid round"}));
}

TEST_F(CheckBoxTest, EveryStyleDrawsItsLines)
{
    struct Case
    {
        bool Checked;
        TpgnCheckStyle Check;
        TpgnUncheckStyle Uncheck;
        QStringList Lines;
    };
    // 30 x 20: m = 20, cx = 15, cy = 10; the frame's width is 1.
    const Case cases[] = {
        {true, csCross, usEmpty,
         {"line 11,5 20,15 w=3.3333333333333335 #FF0000FF solid round",
          "line 11.25,15 20,5 w=3.3333333333333335 #FF0000FF solid round"}},
        {false, csCheck, usCross,
         {"line 11,5 20,15 w=3.3333333333333335 #FF0000FF solid round",
          "line 11.25,15 20,5 w=3.3333333333333335 #FF0000FF solid round"}},
        {true, csLineCross, usEmpty, {"line 0,0 30,20 w=1 #FF0000FF solid", "line 0,20 30,0 w=1 #FF0000FF solid"}},
        {false, csCross, usLineCross, {"line 0,0 30,20 w=1 #FF0000FF solid", "line 0,20 30,0 w=1 #FF0000FF solid"}},
        {true, csPlus, usEmpty, {"line 3,10 28,10 w=1 #FF0000FF solid", "line 15,3 15,18 w=1 #FF0000FF solid"}},
        {false, csCross, usMinus, {"line 3,10 28,10 w=1 #FF0000FF solid"}},
        {false, csCross, usEmpty, {}},
    };
    // Each case gets a fresh view with a blue mark colour. The streamed values name the failing
    // case. The unchecked csCheck with usCross case expects exactly the lines of the checked
    // csCross case, so an uncheck style draws the same shape as the check style of that kind. The
    // last case, unchecked with usEmpty, draws no line at all.
    for (const Case& c : cases) {
        TpgnCheckBoxView v(nullptr);
        v.SetCheckColor(0xFF0000FF);
        v.SetChecked(c.Checked);
        v.SetCheckStyle(c.Check);
        v.SetUncheckStyle(c.Uncheck);
        EXPECT_EQ(marks(v, 30, 20), c.Lines) << c.Checked << " " << c.Check << " " << c.Uncheck;
    }
}

TEST_F(CheckBoxTest, RuledMarksKeepTheCanvasCap)
{
    TpgnCheckBoxView v(nullptr);
    v.SetBounds(0, 0, 20, 20);
    RecordingCanvas canvas;
    // Drawing the cross sets a round cap on the canvas. csPlus sets no cap of its own, so its
    // lines report the cap still on the canvas. On a fresh canvas, as in the test above, the same
    // lines carry no cap.
    v.Draw(canvas, 1, 1, 0, 0); // the cross leaves a round cap behind
    v.SetCheckStyle(csPlus);
    // Drops the cross's entries so that only the second draw is compared.
    canvas.clearLog();
    v.Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(lines(canvas, QStringLiteral("line")),
              QStringList({"line 3,10 18,10 w=1 #FF000000 solid round", "line 10,3 10,18 w=1 #FF000000 solid round"}));
}

TEST_F(CheckBoxTest, UncheckedEmptyLeavesBackgroundAndFrameOnly)
{
    TpgnCheckBoxView v(nullptr);
    v.SetChecked(false);
    v.SetColor(0xFFFFFF00);
    v.SetBounds(0, 0, 20, 20);
    RecordingCanvas canvas;
    v.Draw(canvas, 1, 1, 0, 0);
    EXPECT_TRUE(lines(canvas, QStringLiteral("line")).isEmpty());
    // The whole 20 x 20 box is filled once in the view's Color. Nothing in this default view logs
    // a line.
    EXPECT_EQ(lines(canvas, QStringLiteral("fillrect")), QStringList({"fillrect 0,0 20,20 #FFFFFF00"}));
}

TEST_F(CheckBoxTest, StateFromFieldOrExpression)
{
    TExpressionOwner owner;
    owner.Values.insert(QStringLiteral("[Paid]"), rtl::Variant(false));
    owner.Values.insert(QStringLiteral("1 = 1"), rtl::Variant(true));
    owner.Values.insert(QStringLiteral("Word"), rtl::Variant(QStringLiteral("perhaps")));
    auto* v = new TpgnCheckBoxView(&owner);
    v->SetExpression(QStringLiteral("[Paid]"));
    // Each GetData asks the owner for the current expression's value: [Paid] gives False and 1 = 1
    // gives True.
    v->GetData();
    EXPECT_FALSE(v->Checked());
    v->SetExpression(QStringLiteral("1 = 1"));
    v->GetData();
    EXPECT_TRUE(v->Checked());
    v->SetExpression(QString());
    v->SetChecked(false);
    // With an empty expression, GetData asks nothing, so the state set by hand stays.
    v->GetData();
    EXPECT_FALSE(v->Checked());
    EXPECT_EQ(owner.Asked, QStringList({"[Paid]", "1 = 1"}));
    // A text that is no Boolean raises, and the state stays.
    v->SetExpression(QStringLiteral("Word"));
    // Word maps to the text perhaps, which is not a Boolean. GetData throws and Checked keeps its
    // earlier False.
    EXPECT_ANY_THROW(v->GetData());
    EXPECT_FALSE(v->Checked());

    // A bound field wins over the expression; null counts as False.
    QMap<QString, rtl::Variant> fields{{QStringLiteral("Yes"), rtl::Variant(1)},
                                       {QStringLiteral("Text"), rtl::Variant(QStringLiteral("True"))},
                                       {QStringLiteral("Nothing"), rtl::Variant::null()}};
    TpgnUserDataSet data(nullptr);
    data.SetOnGetValue([&](const QString& Name, rtl::Variant& Value) { Value = fields.value(Name); });
    v->SetDataSet(&data);
    v->SetExpression(QStringLiteral("[Paid]"));
    v->SetDataField(QStringLiteral("Yes"));
    // The field is read through the data set's OnGetValue callback. The integer 1 reads as True,
    // the null as False and the text True as True.
    v->GetData();
    EXPECT_TRUE(v->Checked());
    v->SetDataField(QStringLiteral("Nothing"));
    v->GetData();
    EXPECT_FALSE(v->Checked());
    v->SetDataField(QStringLiteral("Text"));
    v->GetData();
    EXPECT_TRUE(v->Checked());
    // Asked already held three entries before the data set was bound ([Paid], 1 = 1 and Word). It
    // still holds three, so none of the three field reads evaluated the [Paid] expression.
    EXPECT_EQ(owner.Asked.size(), 3);
    // data is a local that goes out of scope before owner, so the view is unbound from it while it
    // still exists.
    v->SetDataSet(nullptr);
}

TEST_F(CheckBoxTest, StoredAndReadBack)
{
    TpgnCheckBoxView v(nullptr);
    v.SetName(QStringLiteral("CheckBox1"));
    v.SetChecked(false);
    v.SetCheckStyle(csPlus);
    v.SetUncheckStyle(usMinus);
    v.SetCheckColor(0xFF00FF00);
    v.SetExpression(QStringLiteral("<Line#> > 2"));
    v.SetBrushStyle(bkNoneBrush);
    const QByteArray xml = savedXml(v);
    // Enumerations and Booleans are written as their names (csPlus, False), not as numbers.
    EXPECT_TRUE(xml.contains("CheckStyle=\"csPlus\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("Checked=\"False\"")) << xml.constData();

    TpgnCheckBoxView w(nullptr);
    loadXml(w, xml);
    EXPECT_FALSE(w.Checked());
    EXPECT_EQ(w.CheckStyle(), csPlus);
    EXPECT_EQ(w.UncheckStyle(), usMinus);
    EXPECT_EQ(w.CheckColor(), 0xFF00FF00u);
    EXPECT_EQ(w.Expression(), QStringLiteral("<Line#> > 2"));
    EXPECT_EQ(w.BrushStyle(), bkNoneBrush);

    // Styles with no default are written always.
    TpgnCheckBoxView d(nullptr);
    const QByteArray out = savedXml(d);
    EXPECT_TRUE(out.contains("CheckStyle=\"csCross\"")) << out.constData();
    EXPECT_TRUE(out.contains("BrushStyle=")) << out.constData();
    // UncheckStyle at usEmpty is left out, so usEmpty counts as its stored default.
    EXPECT_FALSE(out.contains("UncheckStyle")) << out.constData();
}

TEST_F(CheckBoxTest, RegisteredAtStartUpAndKnownToScripts)
{
    const TpgnObjectItem* item = nullptr;
    // Scans the whole object table. The item whose ClassRef is the check box view's class info is
    // kept, and the last such match wins.
    for (int i = 0; i < pgnObjects().Count(); ++i)
        if (pgnObjects().Items(i).ClassRef == &TpgnCheckBoxView::staticClassInfo())
            item = &pgnObjects().Items(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ButtonImageIndex, 116);
    EXPECT_TRUE(item->ButtonBmp.isNull());
    EXPECT_EQ(item->Flags, 0);
    EXPECT_EQ(rtl::findClass(QStringLiteral("TpgnCheckBoxView")), &TpgnCheckBoxView::staticClassInfo());
    EXPECT_EQ(rtl::findClass(QStringLiteral("TpgnCheckBoxObject")), &TpgnCheckBoxObject::staticClassInfo());

    const int module = ktRTTIModules().IndexOf(QLatin1String(pgnChBoxRTTI::kModuleName));
    ASSERT_GE(module, 0);
    // The check box RTTI module has the add-in rank and must be listed after the pgnGradientRTTI
    // module.
    EXPECT_EQ(ktRTTIModules().Items(module).Rank, ktRankAddIns);
    EXPECT_GT(module, ktRTTIModules().IndexOf(QStringLiteral("pgnGradientRTTI")));

    ktInitialize();
    TktScript script;
    script.AddRTTI();
    // After AddRTTI, scripts see the style enumerations with these ordinal values: csCheck 1,
    // csPlus 3, usEmpty 0, usMinus 3.
    EXPECT_EQ(script.Evaluate(QStringLiteral("csCheck")).toInt(), 1);
    EXPECT_EQ(script.Evaluate(QStringLiteral("csPlus")).toInt(), 3);
    EXPECT_EQ(script.Evaluate(QStringLiteral("usEmpty")).toInt(), 0);
    EXPECT_EQ(script.Evaluate(QStringLiteral("usMinus")).toInt(), 3);
    TktClassVariable* cls = script.FindClass(QStringLiteral("TpgnCheckBoxView"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Ancestor(), QStringLiteral("TpgnView"));
}

} // namespace
