/*
 * Checks the report's forms and dialog pieces: the password, inherit-error and dialog forms,
 * dialog components drawn as palette icons, and dialog controls that wrap a Qt widget.
 * platform::ScopedModalDialogHook takes the place of the modal loop, so each ShowModal runs a
 * callback that clicks the form's buttons and returns the dialog's result. Small subclasses built
 * here give the abstract component and control classes a registered class and a concrete widget.
 * DialogIconTest swaps in a palette strip of known colours and restores it afterwards. Drawing is
 * checked two ways: as the call log of a testsupport::RecordingCanvas and as the pixels of a
 * TBitmap.
 */
#include "model/pgnClass.h"
#include "model/pgnDialogForm.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnInheritError.h"
#include "model/pgnPassw.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"
#include "rtl/FormatSettings.h"
#include "tests/model/ReportStandIn.h"
#include "tests/support/RecordingCanvas.h"

#include <QBuffer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using modeltest::TTestReport;

// ---- forms ----

TEST(ReportForms, PasswordFormTypedAndAnswered)
{
    // Window and label texts come from the resource strings, so they must be loaded first.
    pgnResInitialize();
    TpgnPasswordForm form;
    EXPECT_EQ(form.windowTitle(), pgnGet(5000));
    EXPECT_EQ(form.PasswordL->text(), pgnGet(5001));
    EXPECT_EQ(form.OkB->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.CancelB->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form.PasswordE->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form.OkB->isDefault());

    struct Case
    {
        QPushButton* Button;
        TModalResult Expected;
    };
    // Each pass types a password and presses one button; ShowModal returns the result that button
    // set, and the typed text stays in the edit after the dialog ends.
    for (const Case& c : {Case{form.OkB, mrOk}, Case{form.CancelB, mrCancel}}) {
        // The hook finds the edit by its object name "PasswordE", so renaming that widget breaks
        // the lookup.
        platform::ScopedModalDialogHook hook([&](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("PasswordE"));
            edit->setText(QStringLiteral("s3cret"));
            c.Button->click();
            return static_cast<TModalResult>(d.result());
        });
        EXPECT_EQ(form.ShowModal(), c.Expected);
        EXPECT_EQ(form.PasswordE->text(), QStringLiteral("s3cret"));
    }
    // Escape and the window's close button answer Cancel.
    form.reject();
    // reject() sets mrCancel as the result.
    EXPECT_EQ(form.result(), mrCancel);
}

TEST(ReportForms, InheritErrorFormLayoutTextsAndChoice)
{
    pgnResInitialize();
    TpgnInheritErrorForm form;
    EXPECT_EQ(form.size(), QSize(256, 152));
    EXPECT_EQ(form.windowTitle(), pgnGet(6000));
    EXPECT_EQ(form.MessageL->text(), pgnGet(6001));
    EXPECT_EQ(form.DeleteRB->text(), pgnGet(6002));
    EXPECT_EQ(form.RenameRB->text(), pgnGet(6003));
    EXPECT_EQ(form.OkB->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.CancelB->text(), QStringLiteral("Cancel"));

    struct Case
    {
        QWidget* Widget;
        QRect Geometry;
    };
    // The geometries fix the layout in pixels; the object name is printed when one differs.
    for (const Case& c : {Case{form.MessageL, {60, 16, 185, 41}}, Case{form.PaintBox1, {12, 16, 32, 32}},
                          Case{form.DeleteRB, {12, 68, 229, 17}}, Case{form.RenameRB, {12, 88, 229, 17}},
                          Case{form.OkB, {48, 120, 75, 25}}, Case{form.CancelB, {128, 120, 75, 25}}})
        EXPECT_EQ(c.Widget->geometry(), c.Geometry) << c.Widget->objectName().toStdString();
    EXPECT_TRUE(form.OkB->isDefault());
    EXPECT_TRUE(form.DeleteRB->isChecked());
    EXPECT_FALSE(form.RenameRB->isChecked());

    // The callback picks Rename and presses OK; the radio buttons are exclusive, so Delete is
    // unchecked afterwards.
    platform::ScopedModalDialogHook hook([](QDialog& d) {
        d.findChild<QRadioButton*>(QStringLiteral("RenameRB"))->setChecked(true);
        d.findChild<QPushButton*>(QStringLiteral("OkB"))->click();
        return static_cast<TModalResult>(d.result());
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(form.RenameRB->isChecked());
    EXPECT_FALSE(form.DeleteRB->isChecked());
}

// A new dialog form has a one-space title, a size of 115x59 and no child widgets. It refuses to
// close until an OnCloseQuery handler allows it.
TEST(ReportForms, DialogFormStartsEmptyHiddenAndRefusesClosing)
{
    TpgnDialogForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" "));
    EXPECT_EQ(form.size(), QSize(115, 59));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.findChildren<QWidget*>().isEmpty());
    EXPECT_FALSE(form.ThreadSafe());

    // close and done are both refused here: with no handler set, the form stays visible.
    form.show();
    form.close();
    form.done(mrOk);
    EXPECT_TRUE(form.isVisible());

    // The dialog page puts its own handler in place.
    int asked = 0;
    // The handler refuses the first ask and allows every later one.
    form.SetOnCloseQuery([&](QObject* Sender, bool& CanClose) {
        EXPECT_EQ(Sender, &form);
        ++asked;
        CanClose = asked > 1;
    });
    // First ask: refused, so the form stays visible.
    form.close();
    EXPECT_TRUE(form.isVisible());
    // done also goes through the handler; the second ask is allowed, so the form hides with result
    // mrOk.
    form.done(mrOk);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(asked, 2);
}

// ThreadSafe follows the owner's Tag: 318 gives true, while 0 and 317 give false.
TEST(ReportForms, DialogFormIsThreadSafeForAnOwnerTagged318)
{
    struct Case
    {
        int Tag;
        bool ThreadSafe;
    };
    for (const Case& c : {Case{0, false}, Case{317, false}, Case{318, true}}) {
        rtl::Component owner(nullptr);
        owner.SetTag(c.Tag);
        TpgnDialogForm form(&owner);
        EXPECT_EQ(form.ThreadSafe(), c.ThreadSafe) << c.Tag;
    }
}

// ---- dialog components ----

class TTestDialogComponent : public TpgnDialogComponent
{
    RTL_DECLARE_CLASS(TTestDialogComponent)
public:
    explicit TTestDialogComponent(rtl::Component* AOwner) : TpgnDialogComponent(AOwner) {}
};

// Registered as a creatable class named "TpgnTestDialogComponent" with TpgnDialogComponent as
// parent, so a saved report can create it again by that name.
const rtl::ClassInfo& TTestDialogComponent::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTestDialogComponent>("TpgnTestDialogComponent", &TpgnDialogComponent::staticClassInfo())
            .creatable()
            .build();
    return info;
}

// A dialog component is 28x28, does not show in the preview, and its image has the same size.
TEST(DialogComponent, IsASquareIconNotPrinted)
{
    TTestDialogComponent c(nullptr);
    EXPECT_EQ(c.Width(), 28);
    EXPECT_EQ(c.Height(), 28);
    EXPECT_FALSE(c.pgComponentStyle().Contains(csPreviewVisible));
    EXPECT_EQ(c.Image().size(), QSize(28, 28));
}

// Positions are written as integers inside a report, rounded to the nearest: 10.6 becomes 11 and
// 20.4 becomes 20.
TEST(DialogComponent, PositionIsStoredAsWholePixelsInsideAReport)
{
    // Invariant settings keep the written numbers independent of the machine's locale.
    rtl::ScopedFormatSettings pin(rtl::FormatSettings::invariant());
    rtl::registerClass(TTestDialogComponent::staticClassInfo());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TTestReport report(nullptr);
        auto* c = new TTestDialogComponent(&report);
        c->SetName(QStringLiteral("Comp1"));
        c->SetLeft(10.6);
        c->SetTop(20.4);
        report.SaveToStream(buffer);
    }
    buffer.seek(0);
    TTestReport loaded(nullptr);
    loaded.LoadFromStream(buffer);
    rtl::unregisterClass(TTestDialogComponent::staticClassInfo());
    ASSERT_EQ(loaded.Objects().size(), 1u);
    EXPECT_EQ(loaded.Objects()[0]->Left(), 11);
    EXPECT_EQ(loaded.Objects()[0]->Top(), 20);
    EXPECT_EQ(loaded.LoadErrors.Count(), 0);

    // The records themselves: "pLeft" 11 and "pTop" 20, in that order.
    TTestReport report(nullptr);
    auto* c = new TTestDialogComponent(&report);
    c->SetLeft(10.6);
    c->SetTop(20.4);
    // Writes only the extra records of the component, with the report as the root, so the reader
    // can step through them one by one.
    const QByteArray data = rtl::WriteDefinedProperties(*c, &report, nullptr);
    rtl::RecordReader reader(data);
    EXPECT_EQ(reader.ReadPropName(), QStringLiteral("pLeft"));
    EXPECT_EQ(reader.ReadInteger(), 11);
    EXPECT_EQ(reader.ReadPropName(), QStringLiteral("pTop"));
    EXPECT_EQ(reader.ReadInteger(), 20);
    EXPECT_TRUE(reader.AtEnd());

    // Outside a report there are no records.
    TTestDialogComponent loose(nullptr);
    loose.SetLeft(10.6);
    // With no root report, no records are written.
    EXPECT_TRUE(rtl::WriteDefinedProperties(loose, nullptr, nullptr).isEmpty());
}

// The wrapped QObject belongs to the component and goes with it, but if its Qt parent frees it
// first, the component only sees null and does not free it again.
TEST(DialogComponent, WrappedObjectIsFreedOnce)
{
    QPointer<QObject> watched;
    {
        TTestDialogComponent c(nullptr);
        c.SetComponent(std::make_unique<QObject>());
        watched = c.Component();
        ASSERT_TRUE(watched);
    }
    EXPECT_FALSE(watched);

    // Its Qt parent goes first.
    auto parent = std::make_unique<QObject>();
    // The child is given a Qt parent before the component takes it, so the parent's deletion
    // removes it first.
    TTestDialogComponent c(nullptr);
    auto child = std::make_unique<QObject>();
    child->setParent(parent.get());
    c.SetComponent(std::move(child));
    parent.reset();
    EXPECT_EQ(c.Component(), nullptr);
}

// The class registered on the palette at cell 5 of a strip whose cells have colours of their own;
// the store's strip and the registry are put back afterwards.
class DialogIconTest : public ::testing::Test
{
protected:
    // The palette index given when the class is registered, and the cell whose colour the icon
    // must show.
    static constexpr int kCell = 5;
    // Each cell gets its own colour; cell 5 is qRgb(50, 150, 50).
    static QRgb cellColor(int Index) { return qRgb(Index * 10, 200 - Index * 10, 50); }

    // Saves the current strip, installs a 160x32 strip of 20 cells of 16x16 (10 per row, 2 rows),
    // and puts the test class on the palette at kCell.
    void SetUp() override
    {
        FSavedStrip = pgnResources().GetImages();
        // Cell i starts at x = (i % 10) * 16 and y = (i / 10) * 16, so cell 5 covers x 80 to 95 on
        // the top row.
        QImage strip(160, 32, QImage::Format_ARGB32);
        for (int i = 0; i < 20; ++i)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    strip.setPixel((i % 10) * 16 + x, (i / 10) * 16 + y, cellColor(i));
        pgnResources().SetImages(strip);
        pgnObjects().RegisterObject1(&TTestDialogComponent::staticClassInfo(), QImage(), QString(), QString(), 0,
                                     kCell);
    }
    // Undoes SetUp in reverse order and also removes any class registration a test made, so later
    // tests start from the stored strip.
    void TearDown() override
    {
        pgnObjects().Unregister(&TTestDialogComponent::staticClassInfo());
        rtl::unregisterClass(TTestDialogComponent::staticClassInfo());
        pgnResources().SetImages(FSavedStrip);
    }

private:
    QImage FSavedStrip;
};

// Draw ignores the scale and offset passed in: the icon sits at the component's rounded position
// and keeps its 28x28 size even after SetWidth(50) and SetHeight(7).
TEST_F(DialogIconTest, DrawnAtItsWholePixelPositionWhateverTheScale)
{
    TTestDialogComponent c(nullptr);
    c.SetName(QStringLiteral("Query1"));
    c.SetLeft(11.5); // halves to the even neighbour: 12
    c.SetTop(20.5);  // 20
    c.SetWidth(50);
    c.SetHeight(7);
    testsupport::RecordingCanvas canvas;
    // Left 11.5 becomes 12 and Top 20.5 becomes 20, so the fill covers 12,20 to 40,48. The 16x16
    // cell is stretched to 20x20 at 16,24, centred in that square. The name is drawn in the band
    // 12,52 to 40,68 below it.
    c.Draw(canvas, 2, 3, 100, 200);
    EXPECT_EQ(canvas.log(), QStringList({
                                "fillrect 12,20 40,48 #FFF5F5F5",
                                "rect 12.5,20.5 39.5,47.5 w=1 #FF000000 solid",
                                "rect 13.5,21.5 38.5,46.5 w=1 #FFC0C0C0 solid",
                                "bitmap 16x16 0,0 16,16 -> 16,24 36,44 smooth",
                                "text 12,52 40,68 \"Query1\" nowrap center,center Tahoma 13.333333333333334 #FF000000",
                            }));
    EXPECT_EQ(c.Width(), 28);
    EXPECT_EQ(c.Height(), 28);

    // The palette cell was copied once and is kept: a new strip changes nothing.
    EXPECT_TRUE(c.ImageIsLoaded());
    // The icon is cell 5 of the strip that was current on the first Draw.
    EXPECT_EQ(c.ImageIndex(), kCell);
    EXPECT_EQ(c.Image().pixel(8, 8), cellColor(kCell));
    // Installing an all-red strip does not reach the copied image: the next Draw still has five
    // calls and the same cell colour.
    QImage other(160, 32, QImage::Format_ARGB32);
    other.fill(Qt::red);
    pgnResources().SetImages(other);
    canvas.clearLog();
    c.Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(canvas.log().size(), 5);
    EXPECT_EQ(c.Image().pixel(8, 8), cellColor(kCell));
}

// With the class taken off the palette, the component marks its image as loaded with index -1 and
// draws only the frame, fill and name: four calls and no bitmap.
TEST_F(DialogIconTest, ClassWithoutPaletteEntryDrawsNoImage)
{
    pgnObjects().Unregister(&TTestDialogComponent::staticClassInfo());
    TTestDialogComponent c(nullptr);
    testsupport::RecordingCanvas canvas;
    c.Draw(canvas, 1, 1, 0, 0);
    EXPECT_EQ(canvas.log().filter(QStringLiteral("bitmap")), QStringList());
    EXPECT_EQ(canvas.log().size(), 4);
    EXPECT_TRUE(c.ImageIsLoaded());
    EXPECT_EQ(c.ImageIndex(), -1);
}

TEST_F(DialogIconTest, PixelsOnAnImage)
{
    // Same drawing on a real white 80x80 image, with the component at 10,10, so its square covers
    // columns and rows 10 to 37.
    TBitmap bitmap(80, 80);
    bitmap.Clear(0xFFFFFFFF);
    TTestDialogComponent c(nullptr);
    c.SetLeft(10);
    c.SetTop(10);
    // Rows and columns 10 and 37 take the black outline and 11 and 36 the silver one. The fill is
    // F5F5F5, and the 20x20 icon covers 14 to 33, four pixels in from the edge.
    c.Draw(bitmap.Canvas(), 1, 1, 0, 0);
    const QImage& image = bitmap.Image();
    // Across the left edge at mid-height: white, the black outline, the silver one, the fill,
    // then the palette image from column 14 to 33.
    QList<QRgb> row;
    // Samples columns 9 to 14 on row 20, which is inside the square but above... the icon's top,
    // row 14, so column 14 is already icon.
    for (int x = 9; x <= 14; ++x)
        row << image.pixel(x, 20);
    EXPECT_EQ(row, QList<QRgb>({0xFFFFFFFF, 0xFF000000, 0xFFC0C0C0, 0xFFF5F5F5, 0xFFF5F5F5, cellColor(kCell)}));
    EXPECT_EQ(image.pixel(33, 33), cellColor(kCell));
    EXPECT_EQ(image.pixel(34, 33), 0xFFF5F5F5);
    // The bottom right corner: outlines on rows and columns 36 and 37, white beyond.
    EXPECT_EQ(image.pixel(37, 30), 0xFF000000);
    EXPECT_EQ(image.pixel(36, 30), 0xFFC0C0C0);
    EXPECT_EQ(image.pixel(30, 37), 0xFF000000);
    EXPECT_EQ(image.pixel(38, 30), 0xFFFFFFFF);
    EXPECT_EQ(image.pixel(30, 38), 0xFFFFFFFF);
}

// ---- dialog controls ----

class TTestButtonControl : public TpgnDialogControl
{
    RTL_DECLARE_CLASS(TTestButtonControl)
public:
    explicit TTestButtonControl(rtl::Component* AOwner) : TpgnDialogControl(AOwner)
    {
        SetControl(std::make_unique<QPushButton>());
    }
};

// Registered under "TpgnButtonControl" so that BaseName, which strips "Tpgn" and "Control", gives
// "Button".
const rtl::ClassInfo& TTestButtonControl::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTestButtonControl>("TpgnButtonControl", &TpgnDialogControl::staticClassInfo()).build();
    return info;
}

class TTestGroupBoxControl : public TpgnDialogControl
{
    RTL_DECLARE_CLASS(TTestGroupBoxControl)
public:
    explicit TTestGroupBoxControl(rtl::Component* AOwner) : TpgnDialogControl(AOwner)
    {
        SetControl(std::make_unique<QGroupBox>());
    }
};

const rtl::ClassInfo& TTestGroupBoxControl::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTestGroupBoxControl>("TpgnGroupBoxControl", &TpgnDialogControl::staticClassInfo()).build();
    return info;
}

// A dialog page as far as its controls see it: a component with a window.
class TTestDialogPage : public TpgnComponent, public IpgnDialogPageForm
{
public:
    // Owns the window that its controls' widgets are placed in; freeing Form frees those widgets
    // too.
    explicit TTestDialogPage(rtl::Component* AOwner) : TpgnComponent(AOwner), Form(std::make_unique<QWidget>()) {}
    // Controls owned by this page use the returned window as their widgets' parent.
    QWidget* DialogPageForm() override { return Form.get(); }
    std::unique_ptr<QWidget> Form;
};

TEST(DialogControl, BaseNameDropsTpgnAndControl)
{
    TTestButtonControl button(nullptr);
    EXPECT_EQ(button.BaseName(), QStringLiteral("Button"));
}

// Bounds are rounded to whole pixels for the widget while the control keeps the exact value: 10.4,
// 7.6, 50.5 and 21.5 become 10, 8, 50 and 22, halves going to the even neighbour.
TEST(DialogControl, BoundsAndVisibilityReachTheWidget)
{
    TTestDialogPage page(nullptr);
    auto* button = new TTestButtonControl(&page);
    QWidget* w = button->Control();
    EXPECT_EQ(w->parentWidget(), page.Form.get());

    button->SetLeft(10.4);
    button->SetTop(7.6);
    button->SetWidth(50.5); // halves go to the even neighbour
    button->SetHeight(21.5);
    // Left still reads 10.4 after the widget got 10.
    EXPECT_EQ(w->geometry(), QRect(10, 8, 50, 22));
    EXPECT_EQ(button->Left(), 10.4);

    // Values no widget can take are clamped, never overflowed.
    button->SetLeft(1e300);
    // 1e300 would overflow an int, so x is clamped to QWIDGETSIZE_MAX.
    EXPECT_EQ(w->x(), QWIDGETSIZE_MAX);
    // NaN has no order, so it is taken as 0.
    button->SetLeft(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(w->x(), 0);

    // The page window is shown first, as a child widget is only visible while its parent is.
    page.Form->show();
    EXPECT_TRUE(w->isVisible());
    button->SetVisible(false);
    EXPECT_FALSE(w->isVisible());
    button->SetVisible(true);
    EXPECT_TRUE(w->isVisible());

    // A control without a window to sit in never shows as a window of its own.
    TTestButtonControl loose(nullptr);
    // With no owner there is no page window, so SetVisible(true) does not show the widget on its
    // own.
    loose.SetVisible(true);
    EXPECT_FALSE(loose.Control()->isVisible());
}

// SetParent moves the widget into the new parent control's widget and keeps its position and
// visibility; a null parent leaves the widget with no parent and hidden.
TEST(DialogControl, ReparentingMovesTheWidget)
{
    TTestDialogPage page(nullptr);
    auto* box = new TTestGroupBoxControl(&page);
    auto* button = new TTestButtonControl(&page);
    button->SetLeft(10.4);
    page.Form->show();
    EXPECT_EQ(button->Control()->parentWidget(), page.Form.get());

    button->SetParent(box);
    EXPECT_EQ(button->Control()->parentWidget(), box->Control());
    EXPECT_EQ(button->Control()->x(), 10);
    EXPECT_TRUE(button->Control()->isVisible());

    button->SetParent(&page);
    EXPECT_EQ(button->Control()->parentWidget(), page.Form.get());
    button->SetParent(nullptr);
    EXPECT_EQ(button->Control()->parentWidget(), nullptr);
    EXPECT_FALSE(button->Control()->isVisible());
    delete button;
}

// Font, caption, enabled state and tab stop go straight to the widget, while Hint and ShowHint are
// not kept.
TEST(DialogControl, FontCaptionAndFlagsOfTheWidget)
{
    TTestButtonControl button(nullptr);
    auto* w = static_cast<QPushButton*>(button.Control());
    TpgnFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(12);
    font.SetStyle({fsBold});
    // The TpgnFont's name, size and style are copied to the widget's QFont, and ParentFont becomes
    // false.
    button.SetFont(&font);
    EXPECT_EQ(w->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(w->font().pointSizeF(), 12.0);
    EXPECT_TRUE(w->font().bold());
    EXPECT_FALSE(w->font().italic());
    EXPECT_FALSE(button.ParentFont());

    button.SetCaption(QStringLiteral("Go"));
    EXPECT_EQ(w->text(), QStringLiteral("Go"));
    // Caption is read back from the widget, so a text set on the widget directly shows up in it.
    w->setText(QStringLiteral("Stop"));
    EXPECT_EQ(button.Caption(), QStringLiteral("Stop"));

    button.SetEnabled(false);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(button.Enabled());
    button.SetTabStop(false);
    EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(button.TabStop());
    button.SetTabStop(true);
    EXPECT_TRUE(button.TabStop());

    // Neither value is stored: Hint reads empty and ShowHint false afterwards.
    button.SetHint(QStringLiteral("help"));
    button.SetShowHint(true);
    EXPECT_EQ(button.Hint(), QString());
    EXPECT_FALSE(button.ShowHint());

    // A group box has a title, not a writable text: no caption, and its font stays.
    TTestGroupBoxControl box(nullptr);
    // A QGroupBox has no text the control writes to, so the caption stays empty and the font it
    // was made with is kept.
    const QFont before = box.Control()->font();
    box.SetCaption(QStringLiteral("Options"));
    EXPECT_EQ(box.Caption(), QString());
    box.SetFont(&font);
    EXPECT_EQ(box.Control()->font(), before);
}

// The published names and their order, as the class info lists them for a control.
TEST(DialogControl, PublishedProperties)
{
    QStringList names;
    for (const rtl::PropInfo* p : TTestButtonControl::staticClassInfo().Properties())
        names << p->Name;
    EXPECT_EQ(names, QStringList({"Name", "Tag", "Description", "Left", "Top", "Width", "Height", "Font", "GroupIndex",
                                  "ParentFont", "Enabled", "Hint", "ShowHint", "Visible"}));
}

// Each widget is freed once, whichever side goes first.
TEST(DialogControl, WidgetIsFreedExactlyOnce)
{
    // The object goes first: its widget and the widgets of its child controls go with it.
    {
        // The button is owned by the box, so its widget is a child of the box's widget.
        TTestDialogPage page(nullptr);
        auto* box = new TTestGroupBoxControl(&page);
        auto* button = new TTestButtonControl(box);
        QPointer<QWidget> boxWidget = box->Control();
        QPointer<QWidget> buttonWidget = button->Control();
        EXPECT_EQ(buttonWidget->parentWidget(), boxWidget.data());
        delete box; // frees the button object too
        EXPECT_FALSE(boxWidget);
        EXPECT_FALSE(buttonWidget);
        EXPECT_TRUE(page.Objects().empty());
    }
    // The Qt parent goes first: the object carries on without a widget.
    {
        TTestDialogPage page(nullptr);
        auto* button = new TTestButtonControl(&page);
        // Freeing the page window takes the button's widget with it. Later setters then do
        // nothing, and getters give defaults: an empty caption and enabled.
        page.Form.reset();
        EXPECT_EQ(button->Control(), nullptr);
        button->SetLeft(5);
        button->SetVisible(false);
        button->SetCaption(QStringLiteral("x"));
        EXPECT_EQ(button->Caption(), QString());
        EXPECT_TRUE(button->Enabled());
    }
}

// A plain widget filled with one colour.
class TTestPanelControl : public TpgnDialogControl
{
    RTL_DECLARE_CLASS(TTestPanelControl)
public:
    // A widget that paints itself solid red, so its drawn pixels can be checked.
    explicit TTestPanelControl(rtl::Component* AOwner) : TpgnDialogControl(AOwner)
    {
        auto panel = std::make_unique<QWidget>();
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, QColor(0xFF, 0, 0));
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
        SetControl(std::move(panel));
    }
};

const rtl::ClassInfo& TTestPanelControl::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTestPanelControl>("TpgnPanelControl", &TpgnDialogControl::staticClassInfo()).build();
    return info;
}

// Draw paints the widget at the canvas translation plus the control's position within its parents.
// The canvas matrix is set to identity for the paint and restored after.
TEST(DialogControl, DrawPaintsTheWidgetMovedByTheCanvasTranslation)
{
    TTestDialogPage page(nullptr);
    auto* box = new TTestGroupBoxControl(&page);
    // The box sits at 5,6 in the page, and the button at 10,20 in the box.
    box->SetBounds(5, 6, 200, 100);
    auto* button = new TTestButtonControl(box);
    button->SetBounds(10, 20, 75, 25);

    testsupport::RecordingCanvas canvas;
    canvas.SetMatrix(QTransform::fromTranslate(30, 40));
    canvas.clearLog();
    // 30 + 5 + 10 = 45 and 40 + 6 + 20 = 66 give the widget's top left, and 75x25 more gives
    // 120,91; the scale and offset passed in are not used.
    button->Draw(canvas, 2, 2, 7, 7);
    EXPECT_EQ(canvas.log(), QStringList({
                                "save 0",
                                "matrix 1,0,0,1,0,0",
                                "widget QPushButton 45,66 120,91",
                                "restore 0",
                            }));
    // save and restore leave the translation as it was before Draw.
    EXPECT_EQ(canvas.Matrix(), QTransform::fromTranslate(30, 40));

    // Without a widget there is nothing to paint.
    page.Form.reset();
    // After the page window is freed, the button has no widget and Draw logs nothing.
    canvas.clearLog();
    button->Draw(canvas, 1, 1, 0, 0);
    EXPECT_TRUE(canvas.log().isEmpty());
}

TEST(DialogControl, DrawnWidgetPixelsOnAnImage)
{
    TTestPanelControl panel(nullptr);
    // With a translation of 5,5 the 30x15 panel covers pixels 15 to 44 across and 25 to 39 down.
    panel.SetBounds(10, 20, 30, 15);
    TBitmap bitmap(100, 100);
    bitmap.Clear(0xFFFFFFFF);
    TCanvas& canvas = bitmap.Canvas();
    canvas.SetMatrix(QTransform::fromTranslate(5, 5));
    panel.Draw(canvas, 1, 1, 0, 0);
    const QImage& image = bitmap.Image();
    // The four white pixels are the first ones past each edge of the panel.
    EXPECT_EQ(image.pixel(15, 25), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(44, 39), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(14, 25), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(15, 24), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(45, 39), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(44, 40), 0xFFFFFFFFu);
    // The canvas carries on with its own matrix.
    canvas.SetFillColor(0xFF0000FF);
    // Filling 0,0 to 2,2 lands at 5,5 and not at 4,4, so the 5,5 translation is still in force
    // after Draw.
    canvas.FillRect(QRectF(0, 0, 2, 2), 0, 0, 1);
    EXPECT_EQ(image.pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(4, 4), 0xFFFFFFFFu);
}

} // namespace
