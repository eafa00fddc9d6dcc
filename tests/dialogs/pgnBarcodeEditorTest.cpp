#include "dialogs/objects/pgnBarcodeEditor.h"
#include "objects/barcode/pgnBarcode.h"
#include "platform/Canvas.h"
#include "rtl/FormatSettings.h"
#include "tests/dialogs/ObjectDialogsFixture.h"
#include "tests/objects/ObjectsTestSupport.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/EngineTemplates.h"
#include "tests/support/FormatPins.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using objdlgtest::TDialogHooks;

class BarcodeEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objdlgtest::initialize();
        Report = testsupport::silentReport();
        TpgnReportPage* page = testsupport::addA4Page(Report.get());
        auto* band = testsupport::addBand<TpgnReportSummary>(page, QStringLiteral("Summary1"), 200, 0);
        View = new TpgnBarCodeView(band);
        View->SetName(QStringLiteral("BarCode1"));
        View->SetText(QStringLiteral("1234"));
        View->SetBarType(bcCodeEAN13);
        View->SetRotation(180);
        View->SetZoom(2);
    }

    static TpgnBarcodeEditorForm& form(QDialog& Dialog)
    {
        auto* f = qobject_cast<TpgnBarcodeEditorForm*>(&Dialog);
        EXPECT_NE(f, nullptr);
        return *f;
    }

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
            EXPECT_EQ(f.ZoomE->text(), QStringLiteral("2") + rtl::formatSettings().DecimalSeparator + QStringLiteral("5"));
            EXPECT_TRUE(f.Rotation180RB->isChecked());
            EXPECT_FALSE(f.CalcCheckSumCB->isChecked());
            EXPECT_TRUE(f.ViewTextCB->isChecked());

            f.CodeE->lineEdit()->selectAll();
            QTest::keyClicks(f.CodeE->lineEdit(), QStringLiteral("ABC"));
            f.TypeCB->setCurrentIndex(bcCode39);
            type(f.ZoomE, QStringLiteral("1,5"));
            QTest::mouseClick(f.Rotation90RB, Qt::LeftButton, {}, QPoint(5, 9));
            QTest::mouseClick(f.CalcCheckSumCB, Qt::LeftButton, {}, QPoint(5, 9));
            QTest::mouseClick(f.ViewTextCB, Qt::LeftButton, {}, QPoint(5, 9));
            return mrOk;
        });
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
    const QByteArray before = testsupport::savedXml(*Report);
    TDialogHooks hooks([](QDialog& Dialog, int) {
        TpgnBarcodeEditorForm& f = form(Dialog);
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
    TDialogHooks hooks([&](QDialog& Dialog, int Call) {
        TpgnBarcodeEditorForm& f = form(Dialog);
        if (Call == 0) {
            f.CodeE->setEditText(QStringLiteral("NEW"));
            f.Rotation90RB->setChecked(true);
            f.ZoomE->setText(QStringLiteral("abc"));
            return mrOk;
        }
        between = testsupport::savedXml(*Report);
        EXPECT_EQ(f.CodeE->currentText(), QStringLiteral("NEW"));
        EXPECT_EQ(f.ZoomE->text(), QStringLiteral("abc"));
        f.ZoomE->setText(QStringLiteral("3"));
        return mrOk;
    });
    TpgnBarcodeEditor editor(View, nullptr, nullptr);
    EXPECT_TRUE(editor.Edit());
    EXPECT_EQ(hooks.Calls, 2);
    EXPECT_EQ(hooks.Messages, QStringList{QStringLiteral("'abc' is not a valid floating point value")});
    EXPECT_EQ(between, before);
    EXPECT_EQ(View->Text(), QStringLiteral("NEW"));
    EXPECT_EQ(View->Zoom(), 3.0);
    EXPECT_EQ(View->Rotation(), 90);
}

// Every symbology, check digit and angle paints without raising: bars where the generator encodes
// "12345678", its message in red where it cannot. The typed code never reaches the sample.
TEST_F(BarcodeEditor, SamplePaintsEverySymbologyOrItsMessage)
{
    TpgnBarcodeEditorForm f(nullptr);
    f.SetBarcode(View);
    f.FormShow();
    int refused = 0;
    for (const bool checkSum : {false, true})
        for (int type = 0; type < kBarcodeTypeCount; ++type) {
            bool encodes = true;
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
                QImage image(253, 233, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::gray);
                {
                    platform::PainterCanvas canvas(image);
                    EXPECT_NO_THROW(f.PaintSample(canvas));
                }
                if (encodes) {
                    EXPECT_GT(objectstest::countDark(image.copy(f.SampleRect())), 50);
                    EXPECT_EQ(objectstest::countRed(image), 0);
                    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
                } else {
                    EXPECT_GT(objectstest::countRed(image), 20);
                }
            }
        }
    // Every symbology of the table encodes the sample text today; the message path stays for any
    // that would not.
    EXPECT_LT(refused, 2 * kBarcodeTypeCount);

    f.TypeCB->setCurrentIndex(bcCode39);
    f.CalcCheckSumCB->setChecked(false);
    f.Rotation0RB->setChecked(true);
    QImage first(253, 233, QImage::Format_ARGB32_Premultiplied);
    QImage second = first;
    f.CodeE->setEditText(QStringLiteral("ABC"));
    {
        platform::PainterCanvas canvas(first);
        f.PaintSample(canvas);
    }
    f.CodeE->setEditText(QStringLiteral("99999999999"));
    {
        platform::PainterCanvas canvas(second);
        f.PaintSample(canvas);
    }
    EXPECT_EQ(first, second);
    // Left 40, top 20, bottom 200, and 1.5 times the symbol's width across.
    TpgnBarcode bc(nullptr);
    bc.SetTyp(bcCode39);
    bc.SetText("12345678");
    bc.SetRatio(1.0);
    const int width = static_cast<int>(std::nearbyint(1.5 * bc.GetWidth()));
    EXPECT_EQ(f.SampleRect(), QRect(40, 20, width, 180));
    f.Rotation270RB->setChecked(true);
    EXPECT_EQ(f.SampleRect(), QRect(20, 40, 180, width));
}

// The two switches of the context menu, on every selected barcode that may be changed.
TEST_F(BarcodeEditor, MenuSwitchesActOnTheModifiableSelection)
{
    auto* band = static_cast<TpgnBand*>(View->Parent());
    auto* second = new TpgnBarCodeView(band);
    second->SetName(QStringLiteral("BarCode2"));
    auto* locked = new TpgnBarCodeView(band);
    locked->SetName(QStringLiteral("BarCode3"));
    locked->SetRestrictions({rfDontModify});
    View->SetCalcCheckSum(true);
    View->SetShowText(false);

    objdlgtest::TDesignerDouble designer(Report.get());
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
    EXPECT_EQ(pgnActionTag(menu.actions().at(1)), 1);
    EXPECT_EQ(pgnActionTag(menu.actions().at(2)), 2);

    EXPECT_TRUE(editor.Execute(2, true));
    EXPECT_TRUE(View->ShowText());
    EXPECT_TRUE(second->ShowText());
    EXPECT_TRUE(locked->ShowText()); // the default, untouched
    EXPECT_TRUE(editor.Execute(1, true));
    EXPECT_TRUE(second->CalcCheckSum());
    EXPECT_FALSE(locked->CalcCheckSum());

    designer.SelectedObjects() = {locked, band};
    EXPECT_FALSE(editor.Execute(1, false));
    EXPECT_FALSE(locked->CalcCheckSum());
}

TEST_F(BarcodeEditor, IsTheRegisteredEditorOfTheBarcodeObject)
{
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
    const QRect sample = f.SampleRect().translated(f.ExamplePB->pos() * image.devicePixelRatio());
    EXPECT_GT(objectstest::countDark(image.copy(sample)), 500);
}

} // namespace
