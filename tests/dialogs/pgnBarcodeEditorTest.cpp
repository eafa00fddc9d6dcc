/*
 * Tests the barcode editor dialog against a barcode view on a report's summary band. Each test
 * that runs the dialog installs TDialogHooks, whose callback gets the form from the modal hook.
 * The callback reads the loaded controls, changes them by input or setters, and returns OK or
 * Cancel, while TpgnBarcodeEditor::Edit() waits on that modal run. Other tests build the form
 * directly and call SetBarcode, FormShow and PaintSample, then check the painted pixels, the ink
 * box or what a decoder reads. The last tests cover the context menu's two switches on a
 * selection, the editor registry and a screenshot.
 */
#include "dialogs/objects/pgnBarcodeEditor.h"
#include "objects/barcode/pgnBarcode.h"
#include "platform/Canvas.h"
#include "rtl/FormatSettings.h"
#include "tests/dialogs/ObjectDialogsFixture.h"
#include "tests/objects/ObjectsTestSupport.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/DecoderHarness.h"
#include "tests/support/FormatPins.h"
#include "tests/support/HangGuard.h"
#include "tests/support/InkImages.h"
#include "tests/support/Screenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using objdlgtest::TDialogHooks;

// Each test gets a fresh report; the view is EAN-13 "1234" turned 180 degrees at Zoom 2, at 8,16
// with size 100 by 60.
class BarcodeEditor : public ::testing::Test
{
protected:
    // The view is created with the band as its parent, so the report holds it; View is only a
    // pointer into that tree.
    void SetUp() override
    {
        objdlgtest::initialize();
        Report = testsupport::silentReport();
        TpgnReportPage* page = testsupport::addA4Page(Report.get());
        auto* band = testsupport::addBand<TpgnReportSummary>(page, QStringLiteral("Summary1"), 200, 0);
        View = new TpgnBarCodeView(band);
        View->SetName(QStringLiteral("BarCode1"));
        View->SetBounds(8, 16, 100, 60);
        View->SetText(QStringLiteral("1234"));
        View->SetBarType(bcCodeEAN13);
        View->SetRotation(180);
        View->SetZoom(2);
    }

    // The dialog the modal hook was handed, as the barcode form; any other dialog records a
    // failure here.
    static TpgnBarcodeEditorForm& form(QDialog& Dialog)
    {
        auto* f = qobject_cast<TpgnBarcodeEditorForm*>(&Dialog);
        EXPECT_NE(f, nullptr);
        return *f;
    }

    // Selecting all first makes the typed keys replace the whole text rather than add to it.
    static void type(QLineEdit* Edit, const QString& Text)
    {
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }

    std::unique_ptr<TpgnReport> Report;
    TpgnBarCodeView* View = nullptr;
};

// Loading shows the view's values; OK applies exactly what the controls hold, under either
// decimal separator.
TEST_F(BarcodeEditor, LoadsTheViewAndOkAppliesExactly)
{
    // The whole round runs once per decimal separator; the view's values are set again at each
    // pass because the first pass's OK changed them.
    for (const rtl::FormatSettings& settings : {testsupport::pointSettings(), testsupport::commaSettings()}) {
        SCOPED_TRACE(QString(settings.DecimalSeparator).toStdString());
        const rtl::ScopedFormatSettings pin(settings);
        View->SetText(QStringLiteral("1234"));
        View->SetBarType(bcCodeEAN13);
        View->SetRotation(180);
        View->SetZoom(2.5);
        View->SetCalcCheckSum(false);
        View->SetShowText(true);
        TDialogHooks hooks([](QDialog& Dialog, int) {
            TpgnBarcodeEditorForm& f = form(Dialog);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Barcode Editor"));
            EXPECT_EQ(f.parentWidget(), nullptr); // no designer window in force
            EXPECT_EQ(f.TypeCB->count(), 23);
            EXPECT_EQ(f.TypeCB->itemText(3), QStringLiteral("Code39"));
            EXPECT_EQ(f.TypeCB->itemText(22), QStringLiteral("EAN128C"));
            EXPECT_EQ(f.CodeE->currentText(), QStringLiteral("1234"));
            EXPECT_EQ(f.TypeCB->currentIndex(), bcCodeEAN13);
            // Zoom 2.5 is shown with the pinned separator, so "2.5" under point settings and "2,5"
            // under comma settings.
            EXPECT_EQ(f.ZoomE->text(), QStringLiteral("2") + rtl::formatSettings().DecimalSeparator + QStringLiteral("5"));
            EXPECT_TRUE(f.Rotation180RB->isChecked());
            EXPECT_FALSE(f.CalcCheckSumCB->isChecked());
            EXPECT_TRUE(f.ViewTextCB->isChecked());

            f.CodeE->lineEdit()->selectAll();
            QTest::keyClicks(f.CodeE->lineEdit(), QStringLiteral("ABC"));
            f.TypeCB->setCurrentIndex(bcCode39);
            // The same text "1,5" is typed under both settings, and a zoom of 1.5 is expected
            // after OK either way.
            type(f.ZoomE, QStringLiteral("1,5"));
            // The clicks at 5,9 land on the indicators: the rotation moves to 90, the check digit
            // goes from off to on, and the text goes from shown to hidden.
            QTest::mouseClick(f.Rotation90RB, Qt::LeftButton, {}, QPoint(5, 9));
            QTest::mouseClick(f.CalcCheckSumCB, Qt::LeftButton, {}, QPoint(5, 9));
            QTest::mouseClick(f.ViewTextCB, Qt::LeftButton, {}, QPoint(5, 9));
            return mrOk;
        });
        // No designer and no menu; Edit() runs the dialog through the modal hook and reports
        // whether the view was changed.
        TpgnBarcodeEditor editor(View, nullptr, nullptr);
        EXPECT_TRUE(editor.HasEditor());
        EXPECT_TRUE(editor.Edit());
        EXPECT_EQ(hooks.Calls, 1);
        EXPECT_TRUE(hooks.Messages.isEmpty());
        EXPECT_EQ(View->Text(), QStringLiteral("ABC"));
        EXPECT_EQ(View->BarType(), bcCode39);
        EXPECT_EQ(View->Zoom(), 1.5);
        EXPECT_EQ(View->Rotation(), 90);
        EXPECT_TRUE(View->CalcCheckSum());
        EXPECT_FALSE(View->ShowText());
    }
}

TEST_F(BarcodeEditor, CancelChangesNothing)
{
    // The saved XML of the whole report before and after shows that Cancel changed nothing, byte
    // for byte.
    const QByteArray before = testsupport::savedXml(*Report);
    TDialogHooks hooks([](QDialog& Dialog, int) {
        TpgnBarcodeEditorForm& f = form(Dialog);
        // The controls are changed through setters, without input events; Cancel still discards
        // every change.
        f.CodeE->setEditText(QStringLiteral("ZZZ"));
        f.TypeCB->setCurrentIndex(bcCode128B);
        f.ZoomE->setText(QStringLiteral("3"));
        f.Rotation270RB->setChecked(true);
        f.CalcCheckSumCB->setChecked(true);
        return mrCancel;
    });
    TpgnBarcodeEditor editor(View, nullptr, nullptr);
    EXPECT_FALSE(editor.Edit());
    EXPECT_EQ(testsupport::savedXml(*Report), before);
}

// A zoom that is no number is refused before anything reaches the view, and the dialog is shown
// again with what was typed.
TEST_F(BarcodeEditor, ZoomThatIsNoNumberAppliesNothingAndShowsTheDialogAgain)
{
    const QByteArray before = testsupport::savedXml(*Report);
    QByteArray between;
    // Call counts the showings of the dialog: 0 the first time, 1 when it is shown again after the
    // refused zoom.
    TDialogHooks hooks([&](QDialog& Dialog, int Call) {
        TpgnBarcodeEditorForm& f = form(Dialog);
        if (Call == 0) {
            f.CodeE->setEditText(QStringLiteral("NEW"));
            f.Rotation90RB->setChecked(true);
            f.ZoomE->setText(QStringLiteral("abc"));
            return mrOk;
        }
        // Taken while the dialog is up for the second time, this proves that the refused OK
        // applied nothing, not even the code and rotation, which were valid.
        between = testsupport::savedXml(*Report);
        EXPECT_EQ(f.CodeE->currentText(), QStringLiteral("NEW"));
        EXPECT_EQ(f.ZoomE->text(), QStringLiteral("abc"));
        f.ZoomE->setText(QStringLiteral("3"));
        return mrOk;
    });
    TpgnBarcodeEditor editor(View, nullptr, nullptr);
    EXPECT_TRUE(editor.Edit());
    EXPECT_EQ(hooks.Calls, 2);
    // The hook records the message box text; its single entry shows that the refusal was reported
    // once.
    EXPECT_EQ(hooks.Messages, QStringList{QStringLiteral("'abc' is not a valid floating point value")});
    EXPECT_EQ(between, before);
    EXPECT_EQ(View->Text(), QStringLiteral("NEW"));
    EXPECT_EQ(View->Zoom(), 3.0);
    EXPECT_EQ(View->Rotation(), 90);
}

// Every symbology, check digit and angle paints without raising: bars where the generator encodes
// the code, its message in red where it cannot.
TEST_F(BarcodeEditor, SamplePaintsEverySymbologyOrItsMessage)
{
    // The form is built directly, with no modal run; SetBarcode followed by FormShow loads the
    // controls from the view.
    TpgnBarcodeEditorForm f(nullptr);
    f.SetBarcode(View);
    f.FormShow();
    f.CodeE->setEditText(QStringLiteral("12345678"));
    int refused = 0;
    // Every combination is painted: two check digit settings, each symbology, and four angles.
    for (const bool checkSum : {false, true})
        for (int type = 0; type < kBarcodeTypeCount; ++type) {
            bool encodes = true;
            // A bare barcode generator given the same code shows whether this symbology accepts
            // it; MakeData throws rtl::Exception when it does not.
            try {
                TpgnBarcode bc(nullptr);
                bc.SetTyp(static_cast<TpgnBarcodeType>(type));
                bc.SetText("12345678");
                bc.SetCheckSum(checkSum);
                bc.MakeData();
            } catch (const rtl::Exception&) {
                encodes = false;
                ++refused;
            }
            f.CalcCheckSumCB->setChecked(checkSum);
            for (QRadioButton* angle : {f.Rotation0RB, f.Rotation90RB, f.Rotation180RB, f.Rotation270RB}) {
                SCOPED_TRACE(type);
                SCOPED_TRACE(checkSum);
                SCOPED_TRACE(angle->objectName().toStdString());
                f.TypeCB->setCurrentIndex(type);
                angle->setChecked(true);
                // A gray fill means a white pixel at 1,1 can only come from the sample painting
                // its own white background.
                QImage image(253, 233, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::gray);
                {
                    platform::PainterCanvas canvas(image);
                    EXPECT_NO_THROW(f.PaintSample(canvas));
                }
                if (encodes) {
                    EXPECT_GT(objectstest::countDark(image), 50);
                    EXPECT_EQ(objectstest::countRed(image), 0);
                    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
                } else {
                    EXPECT_GT(objectstest::countRed(image), 20);
                }
            }
        }
    // Every symbology of the table encodes this code; the message path stays for any that would
    // not.
    EXPECT_LT(refused, 2 * kBarcodeTypeCount);

    // A code the symbology cannot encode shows the generator's message, as the object does.
    f.TypeCB->setCurrentIndex(bcCodeEAN13);
    // Letters in an EAN-13 code must give only the red message, with no dark bars.
    f.CodeE->setEditText(QStringLiteral("12a"));
    QImage image(253, 233, QImage::Format_ARGB32_Premultiplied);
    {
        platform::PainterCanvas canvas(image);
        f.PaintSample(canvas);
    }
    EXPECT_GT(objectstest::countRed(image), 20);
    EXPECT_EQ(objectstest::countDark(image), 0);
}

// The sample stands in the middle of its picture whichever edge of the object HAlign keeps, when
// the code typed makes the symbol shorter or longer than the object's.
TEST_F(BarcodeEditor, SampleStandsInTheMiddleWhicheverEdgeHAlignKeeps)
{
    // A fresh form for each HAlign, so nothing from the last alignment stays behind.
    for (const TpgnHAlign align : {haLeft, haRight, haCenter}) {
        View->SetHAlign(align);
        TpgnBarcodeEditorForm f(nullptr);
        f.SetBarcode(View);
        f.FormShow();
        f.TypeCB->setCurrentIndex(bcCode128B);
        f.Rotation0RB->setChecked(true);
        // A two-letter and a ten-letter Code 128 B code make the symbol narrower and wider than
        // the object.
        for (const char* code : {"AB", "ABCDEFGHIJ"}) {
            f.CodeE->setEditText(QLatin1String(code));
            QImage image(253, 233, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            {
                platform::PainterCanvas canvas(image);
                f.PaintSample(canvas);
            }
            const QRect ink = testsupport::inkBox(image);
            ASSERT_FALSE(ink.isEmpty()) << align << ' ' << code;
            // The left margin must equal the right one within a pixel; for example, ink from 40 to
            // 212 in a width of 253 leaves 40 on each side.
            EXPECT_LE(std::abs(ink.left() - (image.width() - 1 - ink.right())), 1)
                << "HAlign " << align << ", " << code << ": ink from " << ink.left() << " to " << ink.right();
        }
    }
}

// The sample's picture as the shown dialog paints it: each input, as Qt delivers it to the focused
// control, repaints the sample (counted), and the sample shows the symbol of the code as typed
// (read back by a decoder). After OK the object, drawn at the sample's scale as the designer draws
// it, is the sample's picture to the pixel.
TEST_F(BarcodeEditor, EveryInputRepaintsTheSampleWithTheSymbolOkGives)
{
    // Counts the paint events of the sample control; it returns false, so the control still
    // paints.
    class PaintCounter : public QObject
    {
    public:
        int Paints = 0;

    protected:
        bool eventFilter(QObject*, QEvent* Event) override
        {
            Paints += Event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };
    struct Step
    {
        const char* What;
        std::function<void(TpgnBarcodeEditorForm&)> Input;
        // Compared with the decoder's results after the dialog closes, step by step.
        QByteArray Read; // what ZXingReader reads from the sample; empty: nothing
    };
    const auto typeInto = [](QWidget* Edit, const QString& Text) {
        Edit->setFocus();
        // Ctrl+A selects the whole text, so the typed text replaces it, as a person would do it.
        QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Edit, Text);
    };
    const auto click = [](QAbstractButton* Button) { QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(5, 9)); };
    // Moves through the type list with arrow keys while the list has focus, so the choice arrives
    // as key input.
    const auto pressInTypes = [](TpgnBarcodeEditorForm& F, Qt::Key Key, int Times) {
        F.TypeCB->setFocus();
        for (int i = 0; i < Times; ++i)
            QTest::keyClick(F.TypeCB, Key);
    };
    // The object starts as EAN-13 "1234" turned 180 degrees at Zoom 2, without check digit.
    const std::vector<Step> steps = {
        // Twelve digits without their check digit make no valid symbol: 0590123412345.
        {"code typed", [&](TpgnBarcodeEditorForm& F) { typeInto(F.CodeE->lineEdit(), "590123412345"); }, ""},
        {"check digit ticked", [&](TpgnBarcodeEditorForm& F) { click(F.CalcCheckSumCB); }, "5901234123457"},
        {"turned 90", [&](TpgnBarcodeEditorForm& F) { click(F.Rotation90RB); }, "5901234123457"},
        {"zoom 3", [&](TpgnBarcodeEditorForm& F) { typeInto(F.ZoomE, "3"); }, "5901234123457"},
        {"UPC-A chosen", [&](TpgnBarcodeEditorForm& F) { pressInTypes(F, Qt::Key_Down, 1); }, "590123412342"},
        {"UPC-A code typed", [&](TpgnBarcodeEditorForm& F) { typeInto(F.CodeE->lineEdit(), "03600029145"); },
         "003600029143"},
        // Letters are no UPC-A: the generator's message in red.
        {"letters typed", [&](TpgnBarcodeEditorForm& F) { typeInto(F.CodeE->lineEdit(), "Ab12"); }, ""},
        {"Code 128 B chosen", [&](TpgnBarcodeEditorForm& F) { pressInTypes(F, Qt::Key_Up, bcCodeUPC_A - bcCode128B); },
         "Ab12"},
        {"text hidden", [&](TpgnBarcodeEditorForm& F) { click(F.ViewTextCB); }, "Ab12"},
        {"upright", [&](TpgnBarcodeEditorForm& F) { click(F.Rotation0RB); }, "Ab12"},
        {"zoom 2", [&](TpgnBarcodeEditorForm& F) { typeInto(F.ZoomE, "2"); }, "Ab12"},
    };
    // Collects one image per step under the name "stepN"; decoding runs once, after the dialog has
    // closed.
    testsupport::DecoderHarness harness;
    QImage last;
    TDialogHooks hooks([&](QDialog& Dialog, int) {
        TpgnBarcodeEditorForm& f = form(Dialog);
        // Shown and exposed, so that key and mouse input goes to the focused control and paint
        // events really happen.
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f, testsupport::kHangGuardMs));
        PaintCounter counter;
        f.ExamplePB->installEventFilter(&counter);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const int before = counter.Paints;
            steps[i].Input(f);
            // Waits until the sample has been painted again since the step, within the hang guard.
            EXPECT_TRUE(testsupport::runEventsUntil([&] { return counter.Paints > before; }))
                << steps[i].What << ": the sample was not painted again";
            // The image of the last step is kept for the pixel comparison with the drawn object.
            last = f.ExamplePB->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            harness.add(QStringLiteral("step%1").arg(i), last);
        }
        testsupport::saveGrab(f, "barcode_editor_typed.png");
        f.ExamplePB->removeEventFilter(&counter);
        return mrOk;
    });
    TpgnBarcodeEditor editor(View, nullptr, nullptr);
    ASSERT_TRUE(editor.Edit());
    // The view now holds the state of the last step: Code 128 B "Ab12", upright, Zoom 2, with the
    // check digit on and the text hidden.
    EXPECT_EQ(View->Text(), QStringLiteral("Ab12"));
    EXPECT_EQ(View->BarType(), bcCode128B);
    EXPECT_EQ(View->Zoom(), 2.0);
    EXPECT_EQ(View->Rotation(), 0);
    EXPECT_TRUE(View->CalcCheckSum());
    EXPECT_FALSE(View->ShowText());

    // Decodes every collected image; a step missing from the results gives an empty list.
    const testsupport::DecoderResults zxing = harness.runZXing();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        QList<QByteArray> read;
        for (const testsupport::DecodedSymbol& symbol : zxing.value(QStringLiteral("step%1").arg(i)))
            read << symbol.Bytes;
        // An empty Read means nothing may be decoded from that step, for example while the red
        // message is shown.
        EXPECT_EQ(read, steps[i].Read.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{steps[i].Read})
            << steps[i].What;
    }

    // The object as the designer draws it at the sample's scale, on white.
    constexpr double scale = TpgnBarcodeEditorForm::SampleScale;
    TBitmap probe(1, 1);
    View->Draw(probe.Canvas(), scale, scale, 0, 0); // sizes the object
    // The object's size at the sample scale plus 10 pixels on each side; the offsets put the
    // object's top-left corner at 10,10.
    QImage drawn(static_cast<int>(View->Width() * scale) + 20, static_cast<int>(View->Height() * scale) + 20,
                 QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    {
        platform::PainterCanvas canvas(drawn);
        View->Draw(canvas, scale, scale, 10 - View->AbsLeft() * scale, 10 - View->AbsTop() * scale);
    }
    // Only the ink is compared, so the sample's placement in its own control does not matter; the
    // size and every pixel must match.
    const QRect sampleInk = testsupport::inkBox(last);
    const QRect drawnInk = testsupport::inkBox(drawn);
    ASSERT_FALSE(sampleInk.isEmpty());
    EXPECT_EQ(sampleInk.size(), drawnInk.size());
    EXPECT_EQ(last.copy(sampleInk), drawn.copy(drawnInk));
}

// The two switches of the context menu, on every selected barcode that may be changed.
TEST_F(BarcodeEditor, MenuSwitchesActOnTheModifiableSelection)
{
    // The band that holds View, which is the Summary band built in SetUp.
    auto* band = static_cast<TpgnBand*>(View->Parent());
    auto* second = new TpgnBarCodeView(band);
    second->SetName(QStringLiteral("BarCode2"));
    auto* locked = new TpgnBarCodeView(band);
    locked->SetName(QStringLiteral("BarCode3"));
    // This barcode may not be changed, so the switches must pass it by.
    locked->SetRestrictions({rfDontModify});
    View->SetCalcCheckSum(true);
    View->SetShowText(false);

    objdlgtest::TDesignerDouble designer(Report.get());
    // The selection mixes two barcodes that may be changed, a locked one and the band, which is no
    // barcode.
    designer.SelectedObjects() = {View, second, locked, band};
    QMenu menu;
    TpgnBarcodeEditor editor(View, &designer, &menu);
    editor.GetMenuItems([](QAction*) {});
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(0, 4), (QStringList{QStringLiteral("-"), QStringLiteral("Calc Checksum*"),
                                            QStringLiteral("Show Text"), QStringLiteral("-")}));
    EXPECT_TRUE(texts[4].startsWith(QStringLiteral("Shift"))); // the view's items follow
    // These tags are the command numbers that Execute takes: 1 for the check digit, 2 for the
    // text.
    EXPECT_EQ(pgnActionTag(menu.actions().at(1)), 1);
    EXPECT_EQ(pgnActionTag(menu.actions().at(2)), 2);

    // Turns the text on for View and the second barcode, which may be changed.
    EXPECT_TRUE(editor.Execute(2, true));
    EXPECT_TRUE(View->ShowText());
    EXPECT_TRUE(second->ShowText());
    EXPECT_TRUE(locked->ShowText()); // the default, untouched
    EXPECT_TRUE(editor.Execute(1, true));
    // The second barcode is changed by the check digit switch, but the locked one is not.
    EXPECT_TRUE(second->CalcCheckSum());
    EXPECT_FALSE(locked->CalcCheckSum());

    designer.SelectedObjects() = {locked, band};
    // With only a locked barcode and the band selected there is nothing to change, so Execute
    // returns false.
    EXPECT_FALSE(editor.Execute(1, false));
    EXPECT_FALSE(locked->CalcCheckSum());
}

TEST_F(BarcodeEditor, IsTheRegisteredEditorOfTheBarcodeObject)
{
    // The registry chooses the editor by the view's class; no designer and no menu are needed to
    // get it.
    std::unique_ptr<TpgnComponentEditor> editor = pgnComponentEditors().GetComponentEditor(View, nullptr, nullptr);
    EXPECT_NE(dynamic_cast<TpgnBarcodeEditor*>(editor.get()), nullptr);
}

TEST_F(BarcodeEditor, ScreenshotShowsBarsInTheSample)
{
    View->SetText(QStringLiteral("ABC"));
    View->SetBarType(bcCode39);
    View->SetRotation(0);
    TpgnBarcodeEditorForm f(nullptr);
    f.SetBarcode(View);
    f.FormShow();
    f.show();
    const QImage image = f.grab().toImage();
    testsupport::saveGrab(f, "barcode_editor.png");
    // The grabbed image is in device pixels, so the sample's position and size are scaled by its
    // pixel ratio.
    const QRect sample(f.ExamplePB->pos() * image.devicePixelRatio(), f.ExamplePB->size() * image.devicePixelRatio());
    // More than 500 dark pixels in the sample area show that bars were painted, not just an empty
    // frame.
    EXPECT_GT(objectstest::countDark(image.copy(sample)), 500);
}

} // namespace
