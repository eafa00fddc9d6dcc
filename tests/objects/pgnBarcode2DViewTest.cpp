/*
 * Exercises TpgnBarcode2DView, the report object that shows a PDF417, DataMatrix or QR symbol with
 * an optional text footer. The tests cover its defaults and published property order, switching
 * kinds, sizing from zoom, font, frame shadow and rotation, refused texts drawn as red messages,
 * text from a bound field or expression, template round trips, script access and registration.
 * Images are produced by drawView and handed to decoder harnesses (ZXing, zbar, dmtxread), which
 * must read the encoded text back. Layout is checked exactly through a RecordingCanvas log or a
 * fixed text measurer. The order-independence test builds on the helpers writeUnchanged, refused,
 * runScript and anyDark.
 */
#include "model/pgnClassDataSet.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcode2DRTTI.h"
#include "objects/barcode/pgnBarcodeRTTI.h"
#include "objects/pgnObjectsInit.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_init.h"
#include "tests/support/DecoderHarness.h"
#include "tests/objects/ObjectsTestSupport.h"
#include "tests/support/DmtxRunner.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

using objectstest::countDark;
using objectstest::countRed;
using objectstest::loadXml;
using objectstest::savedXml;
using objectstest::TExpressionOwner;

// Fixture shared by every test, so that object registration happens once for the whole suite.
class Barcode2DViewTest : public ::testing::Test
{
protected:
    // Registers the report objects before any test runs; RegisteredAfterTheLinearBarcode and
    // template loading depend on that registry.
    static void SetUpTestSuite() { pgnObjectsInitialize(); }
};

// The view drawn at ScaleX x ScaleY inside a margin of white.
QImage drawView(TpgnBarcode2DView& View, int Margin = 40, double ScaleX = 1, double ScaleY = 1)
{
    // A 1 x 1 bitmap is enough to host a canvas; this first draw only lets the view compute Width
    // and Height.
    TBitmap probe(1, 1);
    // Drawing is what settles the object's box (rotation, footer, quiet zones), so the image size
    // below must be read after this call, not before.
    View.Draw(probe.Canvas(), ScaleX, ScaleY, 0, 0); // sizes the object
    // The target area is the view's box times the scale, truncated to whole pixels; with ScaleX 2
    // a 221-wide view becomes 442 pixels. drawnImage wraps it in Margin pixels of white so
    // decoders find a quiet border.
    return testsupport::drawnImage(static_cast<int>(View.Width() * ScaleX), static_cast<int>(View.Height() * ScaleY),
                                   Margin, [&](TCanvas& Canvas, const QRect& Area) {
                                       // The second draw places the symbol at the top-left of the
                                       // area that drawnImage reserved inside the margin.
                                       View.Draw(Canvas, ScaleX, ScaleY, Area.left(), Area.top());
                                   });
}

// Pins the constructor's state: PDF417 with its own property object bound to that symbol, a sample
// text, zoom 1, footer shown and scaled, quiet zone 3 and an empty box until drawn.
TEST_F(Barcode2DViewTest, DefaultsAndPublishedOrder)
{
    TpgnBarcode2DView v(nullptr);
    EXPECT_EQ(v.BarType(), bc_PDF417);
    EXPECT_NE(dynamic_cast<TpgnBarcodePDF417*>(&v.BarCode()), nullptr);
    EXPECT_NE(dynamic_cast<TPDF417UniqueProperties*>(v.Prop()), nullptr);
    // Whose() links the property object back to the symbol it edits; later tests depend on that
    // link surviving kind switches and Assign.
    EXPECT_EQ(v.Prop()->Whose(), &v.BarCode());
    EXPECT_EQ(v.Text(), QStringLiteral("12345678"));
    EXPECT_EQ(v.Zoom(), 1.0);
    EXPECT_TRUE(v.ShowText());
    EXPECT_TRUE(v.FontScaled());
    EXPECT_EQ(v.QuiteZone(), 3);
    EXPECT_EQ(v.Width(), 0);
    EXPECT_EQ(v.Height(), 0);
    // PDF417 modules start 2 pixels wide and 8 high; SwitchingKinds checks that these come back
    // after a detour through DataMatrix.
    EXPECT_EQ(v.BarCode().PixelWidth(), 2);
    EXPECT_EQ(v.BarCode().PixelHeight(), 8);

    QStringList own;
    bool after = false;
    // Collects the published names from "Expression" onward, skipping the inherited ones before
    // it, so the comparison pins this class's own part of the published order.
    for (const rtl::PropInfo* p : TpgnBarcode2DView::staticClassInfo().Properties()) {
        after = after || p->Name == QLatin1String("Expression");
        if (after)
            own << p->Name;
    }
    // The inspector and template writer follow this order; inserting or moving a published
    // property changes it.
    EXPECT_EQ(own, QStringList({"Expression", "BarType", "BarProperties", "BrushStyle", "Color", "Cursor", "DataField",
                                "DataSet", "DataSetName", "Frame", "HAlign", "Rotation", "ShowText", "TagStr", "Text",
                                "URL", "Zoom", "Font", "FontScaled", "ErrorText", "QuiteZone"}));
    // The getter reports the enum's own identifier, while the setter below also takes the script
    // constant name bcCodeQR, so both spellings map to the same value.
    EXPECT_EQ(rtl::getEnumProp(v, QStringLiteral("BarType")), QStringLiteral("bc_PDF417"));
    rtl::setEnumProp(v, QStringLiteral("BarType"), QStringLiteral("bcCodeQR"));
    EXPECT_EQ(v.BarType(), bc_QR);
}

// Switching kinds keeps the text and zoom and gives each symbol its own pixel sizes. All three
// images are then decoded to show that the carried text is really encoded.
TEST_F(Barcode2DViewTest, SwitchingKindsCarriesPixelSizesAndEncodesTheText)
{
    TpgnBarcode2DView v(nullptr);
    v.SetText(QStringLiteral("HELLO"));
    v.SetZoom(1.5);
    // Text and zoom were set on the PDF417 symbol; the switch must carry them over to the new
    // DataMatrix object, whose modules are 8 x 8 pixels.
    v.SetBarType(bc_datamatrix);
    auto* dm = dynamic_cast<TpgnBarcodeDataMatrix*>(&v.BarCode());
    ASSERT_NE(dm, nullptr);
    EXPECT_NE(dynamic_cast<TDataMatrixUniqueProperties*>(v.Prop()), nullptr);
    EXPECT_EQ(v.Prop()->Whose(), dm);
    EXPECT_EQ(dm->PixelWidth(), 8);
    EXPECT_EQ(dm->PixelHeight(), 8);
    EXPECT_EQ(v.Text(), QStringLiteral("HELLO"));
    EXPECT_EQ(v.Zoom(), 1.5);

    testsupport::DecoderHarness harness;
    // Zoom goes back to 1 before drawing, so the decoders see modules at their plain pixel size.
    v.SetZoom(1);
    harness.add(QStringLiteral("dm"), drawView(v));
    // dmtxReadAll runs the DataMatrix reader over every image added so far; at this point only
    // "dm" has been added.
    EXPECT_EQ(testsupport::dmtxReadAll(harness).value(QStringLiteral("dm")), QByteArray("HELLO"));

    // Returning to PDF417 restores its 2 x 8 module shape rather than keeping DataMatrix's 8 x 8.
    v.SetBarType(bc_PDF417);
    EXPECT_EQ(v.BarCode().PixelWidth(), 2);
    EXPECT_EQ(v.BarCode().PixelHeight(), 8);
    harness.add(QStringLiteral("pdf"), drawView(v));

    v.SetBarType(bc_QR);
    EXPECT_NE(dynamic_cast<TpgnQRProperties*>(v.Prop()), nullptr);
    // Unlike the switches above, the QR symbol comes up with the default text, so the QR image
    // must decode as "12345678" and not "HELLO".
    EXPECT_EQ(v.Text(), QStringLiteral("12345678")); // a fresh QR symbol keeps nothing
    harness.add(QStringLiteral("qr"), drawView(v));

    // ZXing runs once over all three images; each is looked up by the name it was added under.
    const testsupport::DecoderResults zxing = harness.runZXing();
    EXPECT_EQ(testsupport::decodedTexts(zxing, QStringLiteral("pdf")), QStringList{"HELLO"});
    EXPECT_EQ(testsupport::decodedTexts(zxing, QStringLiteral("qr")), QStringList{"12345678"});
    EXPECT_EQ(testsupport::decodedTexts(zxing, QStringLiteral("dm")), QStringList{"HELLO"});
}

// With FontScaled off, Zoom enlarges the symbol and its quiet zones but not the footer. The checks
// use the recorded text call and the box before and after a quarter turn.
TEST_F(Barcode2DViewTest, ZoomLeavesAnUnscaledFooterAlone)
{
    TpgnBarcode2DView v(nullptr);
    v.SetBarType(bc_datamatrix);
    v.Font()->SetName(QStringLiteral("Arial"));
    v.Font()->SetSize(10);
    v.SetZoom(2);
    v.SetFontScaled(false);
    // 12 x 12 modules of 8 pixels and the quiet zones, twice; the footer's room (the 13-pixel
    // line and 4) once, and its text at the font's own size.
    testsupport::RecordingCanvas canvas;
    // Scale 1 on the canvas isolates the effect of Zoom; RecordingCanvas logs each call as text
    // instead of painting.
    v.Draw(canvas, 1, 1, 0, 0);
    // 12 modules x 8 pixels plus 3 of quiet zone on each side gives 102, doubled by Zoom 2 to 204.
    EXPECT_EQ(v.Width(), 204);
    // The footer adds its 13-pixel line and 4, i.e. 17, unzoomed.
    EXPECT_EQ(v.Height(), 204 + 17);
    // The footer spans x 6 to 198, inset by the zoomed quiet zone (3 x 2) on each side, and y 204
    // to 221 below the symbol. Its font is 10 pt drawn at 13.33 pixels, which is 10 x 96 / 72.
    EXPECT_EQ(objectstest::lines(canvas, QStringLiteral("text ")),
              QStringList{QStringLiteral("text 6,204 198,221 \"12345678\" nowrap center,leading Arial 13.333333333333334 #FF000000")});

    // 100 is not a quarter turn; after the next draw Rotation reads back as 90.
    v.SetRotation(100);
    TBitmap bitmap(300, 300);
    // A real bitmap is drawn on here because the rotation and the swapped box are only settled by
    // drawing.
    v.Draw(bitmap.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(v.Rotation(), 90);
    // Turned a quarter, the footer's 17 pixels move to the width and the height is the symbol's
    // 204.
    EXPECT_EQ(v.Width(), 204 + 17);
    EXPECT_EQ(v.Height(), 204);
}

// A failed encoding shows its message in red and draws neither symbol nor frame. Set directly, a
// PDF417 failure throws; through GetData it does not; a DataMatrix failure only sets the error
// text.
TEST_F(Barcode2DViewTest, FailedEncodingsAreDrawnAsRedText)
{
    TpgnBarcode2DView v(nullptr);
    // A frame on all four sides would add dark pixels, so countDark staying 0 below shows the
    // frame is suppressed too.
    v.Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
    // Set from outside, a PDF417 failure raises and is kept as the error text.
    EXPECT_THROW(v.SetText(QString()), std::exception);
    // The exception does not erase the message: ErrorText keeps it so the next draw can show it.
    EXPECT_EQ(v.ErrorText(), QStringLiteral("Text cannot be null."));
    // A width is given so the red message has room to be drawn.
    v.SetWidth(150);
    QImage image = drawView(v);
    // More than 20 red pixels means the message was drawn; the threshold tolerates antialiasing.
    EXPECT_GT(countRed(image), 20);
    EXPECT_EQ(countDark(image), 0); // neither symbol nor frame

    // From the build: an empty value never raises and keeps the message until an encoding works.
    TExpressionOwner owner;
    // Created with the test owner, which answers expression lookups from its Values map.
    TpgnBarcode2DView* w = new TpgnBarcode2DView(&owner);
    w->SetExpression(QStringLiteral("Code"));
    // The owner has no value for "Code" yet, so GetData yields an empty text; PDF417 refuses it
    // but GetData must not throw.
    EXPECT_NO_THROW(w->GetData());
    EXPECT_EQ(w->ErrorText(), QStringLiteral("Text cannot be null."));
    // Once the expression yields a value, the next GetData encodes it and clears the old message.
    owner.Values[QStringLiteral("Code")] = rtl::Variant(QStringLiteral("ABC"));
    w->GetData();
    EXPECT_EQ(w->Text(), QStringLiteral("ABC"));
    EXPECT_TRUE(w->ErrorText().isEmpty());

    // DataMatrix reports through its error text alone.
    TpgnBarcode2DView d(nullptr);
    d.SetBarType(bc_datamatrix);
    // A 10 x 10 symbol holds far fewer than 60 characters, so this size forces the failure.
    static_cast<TDataMatrixUniqueProperties*>(d.Prop())->SetSymbolSize(Size10x10);
    // No EXPECT_THROW here: DataMatrix does not raise on an oversized text.
    d.SetText(QString(60, QLatin1Char('A')));
    // The message starts with a space exactly as DataMatrix produces it; the expected string keeps
    // it.
    EXPECT_EQ(d.ErrorText(), QStringLiteral(" The text is too big."));
    d.SetWidth(150);
    image = drawView(d);
    EXPECT_GT(countRed(image), 20);
    EXPECT_EQ(countDark(image), 0);
}

// A bound field gives the text of every kind, before any expression; Null becomes the empty text,
// which only PDF417 refuses, as an error text and without stopping the build.
TEST_F(Barcode2DViewTest, BoundFieldGivesTheText)
{
    // Read by the dataset callback at each GetData, so changing it between calls changes what the
    // field yields.
    rtl::Variant current;
    TpgnUserDataSet data(nullptr);
    // The user dataset asks this callback for field values; only "Code" is answered, anything else
    // stays unset.
    data.SetOnGetValue([&](const QString& Name, rtl::Variant& Value) {
        if (Name == QLatin1String("Code"))
            Value = current;
    });
    // Each kind gets a fresh owner and view, so the Asked record of one kind cannot leak into
    // another.
    for (TpgnBarcode2DType kind : {bc_PDF417, bc_datamatrix, bc_QR}) {
        TExpressionOwner owner;
        // The expression would give a different text. Text ending up as the field's value, with
        // Asked empty, proves the field wins and the expression is never evaluated.
        owner.Values[QStringLiteral("[Other]")] = rtl::Variant(QStringLiteral("from the expression"));
        auto* v = new TpgnBarcode2DView(&owner);
        v->SetBarType(kind);
        v->SetDataSet(&data);
        v->SetDataField(QStringLiteral("Code"));
        v->SetExpression(QStringLiteral("[Other]"));

        // Non-ASCII letters check that the field's string reaches each encoder intact.
        current = rtl::Variant(QStringLiteral("Gr\u00fc\u00dfe 12"));
        v->GetData();
        EXPECT_EQ(v->Text(), QStringLiteral("Gr\u00fc\u00dfe 12")) << kind;
        EXPECT_TRUE(v->ErrorText().isEmpty()) << kind << v->ErrorText().toStdString();

        // An empty Variant is Null; it must become the empty text rather than, say, "0" or the
        // previous value.
        current = rtl::Variant();
        EXPECT_NO_THROW(v->GetData()) << kind;
        EXPECT_EQ(v->Text(), QString()) << kind;
        // Only PDF417 rejects the empty text; DataMatrix and QR encode it without a message, so
        // they are not checked here.
        if (kind == bc_PDF417) {
            EXPECT_EQ(v->ErrorText(), QStringLiteral("Text cannot be null."));
        }

        // An integer field value is turned into its decimal text "4711", and the error from the
        // Null step must be cleared.
        current = rtl::Variant(4711);
        v->GetData();
        EXPECT_EQ(v->Text(), QStringLiteral("4711")) << kind;
        EXPECT_TRUE(v->ErrorText().isEmpty()) << kind << v->ErrorText().toStdString();
        // Asked records expressions the owner was queried for; it stays empty because the bound
        // field always supplied the text.
        EXPECT_TRUE(owner.Asked.isEmpty()) << kind;
        // Unbinds before data goes out of scope, which happens after the loop, while the owner and
        // view die at the end of each pass.
        v->SetDataSet(nullptr);
    }
}

// The object turned a quarter, a half and three quarters: each kind drawn through the view (which
// sizes itself and exchanges its sides) reads back as its text; turned a quarter also on canvases
// that scale X and Y apart, where the footer must keep off the symbol's quiet zone.
TEST_F(Barcode2DViewTest, TurnedObjectsReadBack)
{
    // One drawing case: a rotation in degrees and the canvas scale on each axis.
    struct Turn
    {
        int Rotation;
        double ScaleX, ScaleY;
    };
    // All four quarter turns at scale 1, then 90 and 270 with X or Y doubled, where the footer
    // must stay clear of the symbol's quiet zone.
    const Turn turns[] = {{0, 1, 1}, {90, 1, 1}, {180, 1, 1}, {270, 1, 1},
                          {90, 2, 1}, {90, 1, 2}, {270, 2, 1}, {270, 1, 2}};
    const QString text = QStringLiteral("Turned object 0123456789");
    testsupport::DecoderHarness harness;
    // Only DataMatrix images go to dmtxread; fed images without such a symbol, it would search for
    // a long time.
    testsupport::DecoderHarness dataMatrix; // dmtxread searches long in a picture without its symbol
    QStringList names;
    for (TpgnBarcode2DType kind : {bc_PDF417, bc_datamatrix, bc_QR}) {
        for (const Turn& turn : turns) {
            TpgnBarcode2DView v(nullptr);
            v.SetBarType(kind);
            // QR modules are set to 4 pixels here; the other kinds keep their default module size.
            if (kind == bc_QR)
                static_cast<TpgnQRProperties*>(v.Prop())->SetPixelSize(4);
            v.SetText(text);
            v.SetRotation(turn.Rotation);
            const QImage image = drawView(v, 40, turn.ScaleX, turn.ScaleY);
            const bool turned = turn.Rotation == 90 || turn.Rotation == 270;
            // The name encodes kind, rotation and scales, e.g. "k2r90x2y1". The kind is its
            // integer value, and bc_QR is 2 (as AScriptSetsBarTypeByItsConstants shows), so QR
            // names start with "k2".
            const QString name = QStringLiteral("k%1r%2x%3y%4")
                                     .arg(static_cast<int>(kind))
                                     .arg(turn.Rotation)
                                     .arg(turn.ScaleX)
                                     .arg(turn.ScaleY);
            // Skipped for QR: only PDF417 and DataMatrix are compared here against an unturned
            // twin's box.
            if (kind != bc_QR) {
                // The footer's text lies along the symbol's foot, the sides exchanged when turned.
                TpgnBarcode2DView flat(nullptr);
                flat.SetBarType(kind);
                flat.SetText(text);
                // Drawn only to size the twin; the image is discarded.
                drawView(flat);
                // The view was sized in drawView at the turned scale, so its box must not depend
                // on ScaleX or ScaleY.
                EXPECT_DOUBLE_EQ(turned ? v.Width() : v.Height(), flat.Height()) << name.toStdString();
                EXPECT_DOUBLE_EQ(turned ? v.Height() : v.Width(), flat.Width()) << name.toStdString();
            }
            harness.add(name, image);
            if (kind == bc_datamatrix)
                dataMatrix.add(name, image);
            names << name;
        }
    }
    // Each decoder runs once over all gathered images; results are then looked up by name.
    const testsupport::DecoderResults zxing = harness.runZXing();
    const testsupport::DecoderResults zbar = harness.runZbar();
    const QMap<QString, QByteArray> dmtx = testsupport::dmtxReadAll(dataMatrix);
    for (const QString& name : names) {
        EXPECT_EQ(testsupport::decodedTexts(zxing, name), QStringList{text}) << name.toStdString();
        // zbar is checked only on the QR images.
        if (name.startsWith(QLatin1String("k2"))) {
            EXPECT_EQ(testsupport::decodedTexts(zbar, name), QStringList{text}) << name.toStdString();
        }
    }
    // dmtxread results are compared as Latin-1 bytes; the text is plain ASCII, so this matches its
    // QString form.
    for (const QString& name : dataMatrix.names())
        EXPECT_EQ(dmtx.value(name), text.toLatin1()) << name.toStdString();
}

// Assigning one view's property object to another copies its values without sharing it. Each
// property object goes on writing only its own symbol, even after the source view is destroyed.
TEST_F(Barcode2DViewTest, PropertyObjectsForwardToTheirOwnSymbol)
{
    TpgnBarcode2DView b(nullptr);
    {
        // Scoped so that a and its property object are destroyed before b's property object is
        // written again.
        TpgnBarcode2DView a(nullptr);
        auto* pa = static_cast<TPDF417UniqueProperties*>(a.Prop());
        pa->SetAspectRatio(0.25);
        pa->SetColumns(4);
        // Rows 0 is set along with the other values but not compared after the assignment.
        pa->SetRows(0);
        pa->SetErrorCorrection(Level3);
        pa->SetCodePage(1252);
        pa->SetCompactionMode(Binary);
        pa->SetPixelWidth(3);
        pa->SetPixelHeight(9);
        // Setting the published BarProperties goes through the property's setter, which copies
        // values into b's existing property object.
        rtl::setObjectProp(b, QStringLiteral("BarProperties"), a.Prop());
        auto* pb = static_cast<TPDF417UniqueProperties*>(b.Prop());
        // After the copy, b's property object still points at b's symbol, not a's.
        EXPECT_EQ(pb->Whose(), &b.BarCode());
        EXPECT_EQ(pb->AspectRatio(), 0.25);
        EXPECT_EQ(pb->Columns(), 4);
        EXPECT_EQ(pb->ErrorCorrection(), Level3);
        EXPECT_EQ(pb->CodePage(), 1252);
        EXPECT_EQ(pb->CompactionMode(), Binary);
        EXPECT_EQ(pb->PixelWidth(), 3);
        EXPECT_EQ(pb->PixelHeight(), 9);
        // Writing b's copy leaves a's columns at 4, so the two objects are independent.
        pb->SetColumns(6);
        EXPECT_EQ(pa->Columns(), 4);
    }
    auto* pb = static_cast<TPDF417UniqueProperties*>(b.Prop());
    // This write would touch freed memory if b's property object were bound to a's symbol; Columns
    // reading 5 on b's symbol shows it is bound to its own.
    pb->SetColumns(5); // A is gone; B still writes its own symbol
    EXPECT_EQ(static_cast<TpgnBarcodePDF417&>(b.BarCode()).Columns(), 5);

    TpgnBarcode2DView q(nullptr);
    q.SetBarType(bc_QR);
    // Assign must reject a property object of another kind with an rtl::Exception carrying both
    // class names; reaching ADD_FAILURE means it did not.
    try {
        b.Prop()->Assign(q.Prop());
        ADD_FAILURE() << "assigned across kinds";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot assign a TpgnQRProperties to a TPDF417UniqueProperties"));
    }
    auto* pq = static_cast<TpgnQRProperties*>(q.Prop());
    // A QR pixel size of 1 is not kept: it reads back as 2.
    pq->SetPixelSize(1);
    EXPECT_EQ(pq->PixelSize(), 2);
}

// For each kind, a template saved with a kind-specific setting reads back as the same kind, text,
// zoom and setting, and produces the identical symbol image.
TEST_F(Barcode2DViewTest, TemplatesKeepEachKind)
{
    struct Case
    {
        TpgnBarcode2DType Type;
        QString Text;
    };
    for (const Case& c : {Case{bc_PDF417, QStringLiteral("PDF 417")}, Case{bc_datamatrix, QStringLiteral("DM")},
                          Case{bc_QR, QStringLiteral("QR CODE")}}) {
        TpgnBarcode2DView v(nullptr);
        // A name is set before saving, as the other template tests do.
        v.SetName(QStringLiteral("Barcode2D1"));
        v.SetBarType(c.Type);
        v.SetText(c.Text);
        v.SetZoom(2);
        // Each kind gets one setting of its own, so the round trip must restore the right property
        // object, not just the kind.
        if (c.Type == bc_PDF417)
            static_cast<TPDF417UniqueProperties*>(v.Prop())->SetColumns(3);
        else if (c.Type == bc_datamatrix)
            static_cast<TDataMatrixUniqueProperties*>(v.Prop())->SetPixelSize(5);
        else
            static_cast<TpgnQRProperties*>(v.Prop())->SetErrorLevels(ecH);
        const QByteArray xml = savedXml(v);

        TpgnBarcode2DView w(nullptr);
        loadXml(w, xml);
        EXPECT_EQ(w.BarType(), c.Type) << xml.constData();
        EXPECT_EQ(w.Text(), c.Text);
        EXPECT_EQ(w.Zoom(), 2.0);
        if (c.Type == bc_PDF417)
            EXPECT_EQ(static_cast<TpgnBarcodePDF417&>(w.BarCode()).Columns(), 3);
        else if (c.Type == bc_datamatrix)
            EXPECT_EQ(static_cast<TpgnBarcodeDataMatrix&>(w.BarCode()).PixelSize(), 5);
        else
            EXPECT_EQ(static_cast<TpgnBarcodeQR&>(w.BarCode()).ErrorLevels(), ecH);
        // Comparing the encoded images catches any setting that reads back differently but leaves
        // the values checked above unchanged.
        EXPECT_EQ(w.BarCode().Image(), v.BarCode().Image());
    }
}

// A stored object's size is computed again when it is read, and drawing keeps it: one saved with
// the room the footer had before (half the font's pixel size) takes the room its footer is drawn
// in, the font's line and 4 pixels, times Zoom. A QR symbol of 21 x 21 modules of 4 pixels and its
// quiet zones: 90 (its footer's text, of fixed advances, narrower).
TEST_F(Barcode2DViewTest, AStoredObjectTakesTheRoomItsFooterIsDrawnInWhenRead)
{
    // Replaces text measuring for this scope with fixed metrics, so footer sizes are the same on
    // every platform.
    platform::ScopedTextMeasurer fixed(std::make_shared<testsupport::FixedTextMeasurer>(1, 12));
    struct Case
    {
        float Points;
        int Rotation;
        double Zoom;
        // Stored is written into the template by hand, as if saved by the older rule; Drawn is
        // what the object must compute.
        double Stored, Drawn; // the side the footer lies across
    };
    // Worked example: 9 pt is 12 pixels, so the footer takes 12 + 4 = 16 and the side becomes 90 +
    // 16 = 106, while the old rule stored 90 + 12 / 2 = 96. At Zoom 2, 14 pt gives 2 x 99 = 198
    // stored and 2 x 113 = 226 drawn.
    const Case cases[] = {
        {6, 0, 1, 94, 102},  {8, 0, 1, 95, 105},   {9, 0, 1, 96, 106},   {14, 0, 1, 99, 113},
        {24, 0, 1, 106, 126}, {14, 90, 1, 99, 113}, {14, 180, 2, 198, 226}, {24, 270, 2, 212, 252},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.Points) + " pt turned " + std::to_string(c.Rotation) + " Zoom " +
                                 std::to_string(c.Zoom);
        const bool turned = c.Rotation == 90 || c.Rotation == 270;
        // 21 modules of 4 pixels plus 3 of quiet zone on each side give 90, scaled by Zoom along
        // the side without the footer.
        const double side = 90 * c.Zoom;
        TpgnBarcode2DView v(nullptr);
        v.SetName(QStringLiteral("Barcode2D1"));
        v.SetBarType(bc_QR);
        v.SetRotation(c.Rotation);
        v.SetZoom(c.Zoom);
        // With the parent font off, the font size set below is the one used for the footer.
        v.SetParentFont(false);
        v.Font()->SetSize(c.Points);
        // Overwrites the attribute for the side the footer lies across with the older stored
        // value.
        const QByteArray xml = objectstest::withAttribute(
            savedXml(v), QString(), turned ? QStringLiteral("Width") : QStringLiteral("Height"),
            QString::number(c.Stored));
        // Guards against the replacement silently missing, which would let the test pass without
        // exercising the old value.
        ASSERT_TRUE(xml.contains(QStringLiteral(" %1=\"%2\"")
                                     .arg(turned ? QLatin1String("Width") : QLatin1String("Height"))
                                     .arg(c.Stored)
                                     .toLatin1()))
            << xml.constData();
        TpgnBarcode2DView w(nullptr);
        loadXml(w, xml);
        // The recomputed size must replace the stored one on reading, not only when the object is
        // next drawn.
        EXPECT_EQ(turned ? w.Width() : w.Height(), c.Drawn) << what;
        EXPECT_EQ(turned ? w.Height() : w.Width(), side) << what;
        TBitmap bitmap(1, 1);
        // Drawing must not move the box away from what reading produced.
        w.Draw(bitmap.Canvas(), 1, 1, 0, 0);
        EXPECT_EQ(turned ? w.Width() : w.Height(), c.Drawn) << what;
        EXPECT_EQ(turned ? w.Height() : w.Width(), side) << what;
    }
}

// The object's size follows from its settings the moment one changes, whichever way it is set:
// the symbol's own, its property object's, the font and the frame's shadow; a size set from
// outside gives way to it. Drawn, saved and read again, the object keeps that size, and the file
// written again is the same. A QR symbol of 21 modules, a footer of fixed advances (narrower).
TEST_F(Barcode2DViewTest, EverySettingSizesTheObjectAtOnce)
{
    // Same fixed metrics as above, so footer heights are exact: 9 pt gives 16 and 14 pt gives 23.
    platform::ScopedTextMeasurer fixed(std::make_shared<testsupport::FixedTextMeasurer>(1, 12));
    TpgnBarcode2DView v(nullptr);
    v.SetName(QStringLiteral("Barcode2D1"));
    v.SetParentFont(false);
    v.Font()->SetSize(9);
    v.SetBarType(bc_QR);
    // Reads the live box after each step; no draw is made in between, so every change must resize
    // at once.
    const auto size = [&] { return QSizeF(v.Width(), v.Height()); };
    // 90 square for the QR symbol plus the 16-pixel footer below.
    EXPECT_EQ(size(), QSizeF(90, 90 + 16));
    // Explicit bounds keep the position but cannot override the computed size.
    v.SetBounds(10, 20, 500, 500);
    EXPECT_EQ(size(), QSizeF(90, 90 + 16)) << "a size set from outside";
    EXPECT_EQ(v.Left(), 10);
    static_cast<TpgnQRProperties*>(v.Prop())->SetPixelSize(5);
    // 21 x 5 + 2 x 3 = 111 on each side.
    EXPECT_EQ(size(), QSizeF(111, 111 + 16)) << "the property object's module size";
    v.Font()->SetSize(14);
    EXPECT_EQ(size(), QSizeF(111, 111 + 23)) << "the font";
    v.Frame()->SetDropShadow(true);
    // Turning the shadow on adds 4 to both sides.
    EXPECT_EQ(size(), QSizeF(111 + 4, 111 + 23 + 4)) << "the frame's shadow";
    v.Frame()->SetShadowWidth(6);
    EXPECT_EQ(size(), QSizeF(111 + 6, 111 + 23 + 6)) << "the shadow's width";
    v.SetRotation(90);
    // A quarter turn moves the footer's 23 onto the width; the shadow still adds to both.
    EXPECT_EQ(size(), QSizeF(111 + 23 + 6, 111 + 6)) << "turned";

    TBitmap bitmap(1, 1);
    v.Draw(bitmap.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(size(), QSizeF(111 + 23 + 6, 111 + 6)) << "drawn";
    const QByteArray xml = savedXml(v);
    TpgnBarcode2DView w(nullptr);
    loadXml(w, xml);
    EXPECT_EQ(QSizeF(w.Width(), w.Height()), size()) << "read";
    // Saving the read copy must give the same bytes, so reading changed nothing that is written.
    EXPECT_EQ(savedXml(w), xml);
}

// Every published setting of Object, and of the objects it holds, written with the value it has,
// as a user confirms each value in the inspector: in their order, or the other way round.
void writeUnchanged(rtl::Persistent& Object, bool Backwards)
{
    // Copied because the reverse below must not reorder the class's own list.
    std::vector<const rtl::PropInfo*> props = Object.classInfo().Properties();
    if (Backwards)
        std::reverse(props.begin(), props.end());
    // Each published value is read and written back through its own getter and setter, so any side
    // effect a setter has on an unchanged value shows up.
    for (const rtl::PropInfo* p : props) {
        // Properties lacking a getter or setter for their kind are skipped. Sub-objects (such as
        // BarProperties, Font and Frame) are entered recursively instead of being replaced.
        if (rtl::isOrdinalKind(p->Kind) && p->GetOrd && p->SetOrd)
            p->SetOrd(Object, p->GetOrd(Object));
        else if (rtl::isFloatKind(p->Kind) && p->GetFloat && p->SetFloat)
            p->SetFloat(Object, p->GetFloat(Object));
        else if (p->Kind == rtl::PropKind::String && p->GetStr && p->SetStr)
            p->SetStr(Object, p->GetStr(Object));
        else if (p->Kind == rtl::PropKind::SubObject && p->GetObj)
            if (rtl::Persistent* sub = p->GetObj(Object))
                writeUnchanged(*sub, Backwards);
    }
}

// A setting that the symbol refuses raises to whoever wrote it; the object keeps the message.
void refused(const std::function<void()>& Step)
{
    // Only rtl::Exception is swallowed, so any other exception type still fails the test.
    try {
        Step();
    } catch (const rtl::Exception&) {
    }
}

// Runs a PascalScript program with the object as "Bar".
void runScript(TpgnBarcode2DView& View, const char* Program)
{
    // Sets up the script engine's registry before the script object is created.
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    script.AddObject(QStringLiteral("Bar"), &View);
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    script.Lines().SetText(QLatin1String(Program));
    // ASSERT in a void helper ends only this helper; the caller continues with the object
    // unchanged.
    ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();
    script.Execute();
}

// Casts without checking; callers must have set the matching BarType first.
TPDF417UniqueProperties& pdfProps(TpgnBarcode2DView& View)
{
    return static_cast<TPDF417UniqueProperties&>(*View.Prop());
}
TDataMatrixUniqueProperties& dmProps(TpgnBarcode2DView& View)
{
    return static_cast<TDataMatrixUniqueProperties&>(*View.Prop());
}
TpgnQRProperties& qrProps(TpgnBarcode2DView& View)
{
    return static_cast<TpgnQRProperties&>(*View.Prop());
}

// Looks for any dark module; an unencoded (0 x 0) symbol gives false.
bool anyDark(const TpgnBarcode2DBase& Bar)
{
    for (int r = 0; r < Bar.Height(); ++r)
        for (int c = 0; c < Bar.Width(); ++c)
            if (Bar.IsDark(r, c))
                return true;
    return false;
}

// What an object shows follows from its settings and text alone, whatever the order they were
// written in and whether a value changed: an empty or refused text shows its message (and a
// blank symbol, never one of an earlier text) until the text or a setting makes it valid, a
// setting that changes the symbol encodes at once, and the template read back gives the same
// symbol, message and box; saved again it writes the same bytes.
TEST_F(Barcode2DViewTest, WhatTheObjectShowsFollowsItsSettingsWhateverTheOrder)
{
    // Non-ASCII text, so the code page a symbol uses changes what it can encode.
    const QString umlauts = QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln");
    struct Case
    {
        const char* Name;
        TpgnBarcode2DType Kind;
        std::function<void(TpgnBarcode2DView&)> Steps;
        QString Error; // the message shown at the end; none for a symbol
    };
    // Each case ends either with a message, and then a blank symbol, or with a symbol and no
    // message. The steps vary order, repeat unchanged writes and mix refused settings in.
    const Case cases[] = {
        {"PDF417 emptied, every setting written unchanged", bc_PDF417,
         [](TpgnBarcode2DView& v) {
             // Empties the PDF417 text, which raises; later unchanged writes must not bring back
             // the old symbol or clear the message.
             refused([&] { v.SetText(QString()); });
             writeUnchanged(v, false);
         },
         QStringLiteral("Text cannot be null.")},
        {"PDF417 emptied, every setting written unchanged backwards", bc_PDF417,
         [](TpgnBarcode2DView& v) {
             refused([&] { v.SetText(QString()); });
             writeUnchanged(v, true);
         },
         QStringLiteral("Text cannot be null.")},
        {"PDF417 emptied, a script writes its columns unchanged", bc_PDF417,
         [](TpgnBarcode2DView& v) {
             refused([&] { v.SetText(QString()); });
             // Columns is written as 0 and Rows with its own value from PascalScript, reaching the
             // property object through the published BarProperties.
             runScript(v, "var p: TPDF417UniqueProperties;\nbegin\n  p := TPDF417UniqueProperties(Bar.BarProperties);\n"
                         "  p.Columns := 0;\n  p.Rows := p.Rows;\nend.");
         },
         QStringLiteral("Text cannot be null.")},
        {"PDF417 a code page refused, the text written again", bc_PDF417,
         [&](TpgnBarcode2DView& v) {
             v.SetText(umlauts);
             // The refused code page must still govern: writing the same text again keeps "Invalid
             // code page" rather than encoding.
             refused([&] { pdfProps(v).SetCodePage(12345); });
             v.SetText(umlauts);
             writeUnchanged(v, false);
         },
         QStringLiteral("Invalid code page")},
        {"PDF417 a code page refused, then one it takes", bc_PDF417,
         [&](TpgnBarcode2DView& v) {
             v.SetText(umlauts);
             refused([&] { pdfProps(v).SetCodePage(12345); });
             // A code page that is accepted clears the message and encodes the text left waiting.
             pdfProps(v).SetCodePage(1252);
         },
         QString()},
        {"PDF417 emptied, settings changed, then a text", bc_PDF417,
         [](TpgnBarcode2DView& v) {
             refused([&] { v.SetText(QString()); });
             // While the text is empty, each setting change is wrapped in refused, so a raise does
             // not stop the case; the last step sets a text that encodes.
             refused([&] { pdfProps(v).SetColumns(3); });
             refused([&] { pdfProps(v).SetPixelHeight(6); });
             refused([&] { pdfProps(v).SetAspectRatio(0); });
             v.SetText(QStringLiteral("PDF 417 table"));
         },
         QString()},
        {"PDF417 the text, then the modules' shape", bc_PDF417,
         [](TpgnBarcode2DView& v) {
             v.SetText(QStringLiteral("Modules of 3 x 6 pixels"));
             pdfProps(v).SetPixelWidth(3);
             pdfProps(v).SetPixelHeight(6);
         },
         QString()},
        {"PDF417 too big, then a text that fits", bc_PDF417,
         [](TpgnBarcode2DView& v) {
             // 5421 characters are too many for a PDF417 symbol; the following short text must
             // encode and clear that message.
             refused([&] { v.SetText(QString(5421, u'A')); });
             v.SetText(QStringLiteral("fits"));
         },
         QString()},
        {"PDF417 emptied, its aspect ratio out of range", bc_PDF417,
         [](TpgnBarcode2DView& v) {
             refused([&] { v.SetText(QString()); });
             // Out-of-range aspect ratio while empty: the expected message stays the empty-text
             // one, not a new one.
             refused([&] { pdfProps(v).SetAspectRatio(0); });
         },
         QStringLiteral("Text cannot be null.")},
        {"PDF417 emptied, switched to DataMatrix and back", bc_PDF417,
         [](TpgnBarcode2DView& v) {
             refused([&] { v.SetText(QString()); });
             // A detour through DataMatrix must bring back PDF417's message on return, since the
             // text is still empty.
             v.SetBarType(bc_datamatrix);
             v.SetBarType(bc_PDF417);
         },
         QStringLiteral("Text cannot be null.")},
        {"DataMatrix too big for its size, written unchanged", bc_datamatrix,
         [](TpgnBarcode2DView& v) {
             dmProps(v).SetSymbolSize(Size10x10);
             v.SetText(QStringLiteral("A text far too long for ten by ten"));
             writeUnchanged(v, false);
             writeUnchanged(v, true);
         },
         QStringLiteral(" The text is too big.")},
        {"DataMatrix too big for its size, then the size made automatic", bc_datamatrix,
         [](TpgnBarcode2DView& v) {
             dmProps(v).SetSymbolSize(Size10x10);
             v.SetText(QStringLiteral("A text far too long for ten by ten"));
             // Making the size automatic lets the long text fit, clearing the message without a
             // new text.
             dmProps(v).SetSymbolSize(AutoSize);
         },
         QString()},
        {"DataMatrix a code page refused, then another text", bc_datamatrix,
         [](TpgnBarcode2DView& v) {
             v.SetText(QStringLiteral("A longer text of many modules"));
             // Not wrapped in refused: DataMatrix takes the code page without raising; the failure
             // shows up as its message, which a short text does not clear.
             dmProps(v).SetCodePage(850);
             v.SetText(QStringLiteral("DM"));
         },
         QStringLiteral("Invalid code page")},
        {"QR the code page after the text", bc_QR,
         [&](TpgnBarcode2DView& v) {
             v.SetText(umlauts);
             // A code page set after the text re-encodes the same text with no message.
             qrProps(v).SetCodePage(65001);
         },
         QString()},
        {"QR the code page before the text, written unchanged", bc_QR,
         [&](TpgnBarcode2DView& v) {
             qrProps(v).SetCodePage(65001);
             v.SetText(umlauts);
             writeUnchanged(v, true);
         },
         QString()},
        {"QR emptied", bc_QR, [](TpgnBarcode2DView& v) { v.SetText(QString()); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TpgnBarcode2DView v(nullptr);
        v.SetName(QStringLiteral("Barcode2D1"));
        v.SetBarType(c.Kind);
        c.Steps(v);
        // The message left after the steps must match the case exactly, with an empty string
        // meaning success.
        EXPECT_EQ(v.ErrorText(), c.Error);
        // A message must come with a blank symbol, and success with a drawn one, so a failure
        // never shows an earlier text's symbol.
        EXPECT_EQ(anyDark(v.BarCode()), c.Error.isEmpty()) << "an image of another text";
        if (!c.Error.isEmpty()) {
            const QImage image = drawView(v);
            EXPECT_GT(countRed(image), 20);
            EXPECT_EQ(countDark(image), 0);
        }
        // Box taken before drawing; the draw must not move it.
        const QSizeF box(v.Width(), v.Height());
        TBitmap bitmap(1, 1);
        v.Draw(bitmap.Canvas(), 1, 1, 0, 0);
        EXPECT_EQ(QSizeF(v.Width(), v.Height()), box) << "drawn";

        const QByteArray xml = savedXml(v);
        TpgnBarcode2DView w(nullptr);
        loadXml(w, xml);
        EXPECT_EQ(w.BarType(), v.BarType());
        EXPECT_EQ(w.Text(), v.Text());
        EXPECT_EQ(w.ErrorText(), v.ErrorText());
        EXPECT_EQ(w.BarCode().Width(), v.BarCode().Width());
        EXPECT_EQ(w.BarCode().Height(), v.BarCode().Height());
        // The same symbol image must come back, not just the same size.
        EXPECT_EQ(w.BarCode().Image(), v.BarCode().Image()) << "another symbol read back";
        EXPECT_EQ(QSizeF(w.Width(), w.Height()), box) << "another box read back";
        // Saving the read copy must give the original bytes.
        EXPECT_EQ(savedXml(w), xml);
    }
}

// A new object starts with a text, so an emptied one must say so in the file.
TEST_F(Barcode2DViewTest, AnEmptiedTextReadsBackEmpty)
{
    // The test writes an empty text and requires Text="" in the template, since the new object's
    // text is not empty.
    TpgnBarcode2DView v(nullptr);
    v.SetName(QStringLiteral("Barcode2D1"));
    // QR is used because it accepts an empty text, so SetText does not throw here.
    v.SetBarType(bc_QR); // a kind that takes an empty text without an error
    v.SetText(QString());
    const QByteArray xml = savedXml(v);
    EXPECT_TRUE(xml.contains(" Text=\"\"")) << xml.constData();
    TpgnBarcode2DView w(nullptr);
    loadXml(w, xml);
    EXPECT_EQ(w.Text(), QString());

    // The same rule is checked on the linear barcode object.
    TpgnBarCodeView linear(nullptr);
    linear.SetName(QStringLiteral("BarCode1"));
    linear.SetText(QString());
    const QByteArray linearXml = savedXml(linear);
    TpgnBarCodeView linearRead(nullptr);
    loadXml(linearRead, linearXml);
    EXPECT_EQ(linearRead.Text(), QString()) << linearXml.constData();
}

// Oversized values typed into a template are held to their limits when read, and even at half size
// the offscreen picture stays within its pixel budget.
TEST_F(Barcode2DViewTest, HostileSizesInATemplateStayBoundedWhenDrawnSmall)
{
    TpgnBarcode2DView v(nullptr);
    v.SetName(QStringLiteral("Barcode2D1"));
    v.SetBarType(bc_QR);
    v.SetShowText(false);
    auto* props = static_cast<TpgnQRProperties*>(v.Prop());
    props->SetPixelSize(7);
    // The QR symbol's own quiet zone, separate from the view's QuiteZone; it is kept at 100 after
    // loading.
    props->SetQuietZone(100);
    v.SetQuiteZone(9);
    // Saved with ordinary values first, then those attributes are replaced by INT_MAX in the text.
    QByteArray xml = savedXml(v);
    // Guards that the strings to replace are really there, otherwise the replace calls would do
    // nothing.
    ASSERT_TRUE(xml.contains("BarProperties.PixelSize=\"7\"")) << xml.constData();
    ASSERT_TRUE(xml.contains("QuiteZone=\"9\"")) << xml.constData();
    xml.replace("BarProperties.PixelSize=\"7\"", "BarProperties.PixelSize=\"2147483647\"");
    xml.replace("QuiteZone=\"9\"", "QuiteZone=\"2147483647\"");

    TpgnBarcode2DView w(nullptr);
    loadXml(w, xml);
    // Reading clamps the pixel size to MaxPixelSize instead of keeping INT_MAX.
    EXPECT_EQ(w.BarCode().PixelWidth(), TpgnBarcode2DBase::MaxPixelSize);
    // The view's QuiteZone is likewise clamped on reading.
    EXPECT_EQ(w.QuiteZone(), TpgnBarcode2DBase::MaxQuiteZone);
    EXPECT_EQ(static_cast<TpgnBarcodeQR&>(w.BarCode()).QuietZone(), 100);
    // At half size the object is 221 modules of 500 pixels plus the quiet zones; the symbol's
    // picture stays within the limit.
    testsupport::RecordingCanvas canvas;
    // Drawn at half size; Width below is still the unscaled size.
    w.Draw(canvas, 0.5, 0.5, 0, 0);
    // The QR quiet zone of 100 on each side makes 21 + 200 = 221 modules, each at the clamped
    // pixel size, plus the clamped view quiet zone on both sides.
    EXPECT_EQ(w.Width(), 221 * 1000 + 2 * 10000);
    // Exactly one bitmap call is expected. Its second space-separated field is "WxH", split into
    // the two sides below.
    const QStringList bitmaps = canvas.log().filter(QStringLiteral("bitmap "));
    ASSERT_EQ(bitmaps.size(), 1) << canvas.text().toStdString();
    const QStringList size = bitmaps[0].section(u' ', 1, 1).split(u'x');
    // Width times height of the offscreen picture must not exceed MaxOffscreenPixels, whatever the
    // object's own size.
    EXPECT_LE(size[0].toDouble() * size[1].toDouble(), TpgnBarcode2DBase::MaxOffscreenPixels)
        << bitmaps[0].toStdString();
}

// A font size from a file far beyond any page: the footer's text is measured at it, and the
// object's height stays within int (the footer's room held to it), drawn or not; its width is
// the symbol's. A size that does not fit a float's height in the file reads back infinite: its
// text is not measured.
TEST_F(Barcode2DViewTest, AHugeFontKeepsTheObjectWithinInt)
{
    struct Case
    {
        float Size;
        double Width, Height;
    };
    // Both sizes end at the same box: the 90-wide QR symbol and a footer room held to INT_MAX.
    const Case cases[] = {{1e30f, 90, 90.0 + INT_MAX}, {3e38f, 90, 90.0 + INT_MAX}};
    for (const Case& c : cases) {
        TpgnBarcode2DView v(nullptr);
        v.SetName(QStringLiteral("Barcode2D1"));
        v.SetBarType(bc_QR);
        v.SetParentFont(false);
        v.Font()->SetSize(c.Size);
        TpgnBarcode2DView w(nullptr);
        // Going through a saved template also tests how the huge size is written and read back.
        loadXml(w, savedXml(v));
        EXPECT_EQ(w.Width(), c.Width) << c.Size;
        EXPECT_EQ(w.Height(), c.Height) << c.Size;
        testsupport::RecordingCanvas canvas;
        // Drawing at half size must leave the stored box as read, not overflow it.
        w.Draw(canvas, 0.5, 0.5, 0, 0);
        EXPECT_EQ(w.Width(), c.Width) << c.Size;
        EXPECT_EQ(w.Height(), c.Height) << c.Size;
    }
}

// The 2D object must be registered after the linear barcode object, and its RTTI module must come
// after the linear barcode's module.
TEST_F(Barcode2DViewTest, RegisteredAfterTheLinearBarcode)
{
    const TpgnObjectItem* item = nullptr;
    int linear = -1;
    int own = -1;
    // Scans the whole registry, keeping each class's index and the 2D object's item.
    for (int i = 0; i < pgnObjects().Count(); ++i) {
        if (pgnObjects().Items(i).ClassRef == &TpgnBarCodeView::staticClassInfo())
            linear = i;
        if (pgnObjects().Items(i).ClassRef == &TpgnBarcode2DView::staticClassInfo()) {
            own = i;
            item = &pgnObjects().Items(i);
        }
    }
    ASSERT_NE(item, nullptr);
    // A linear index of -1 would also pass this check, so it relies on the linear barcode being
    // registered.
    EXPECT_GT(own, linear);
    EXPECT_EQ(item->ButtonImageIndex, 123);
    EXPECT_EQ(item->Flags, 0);
    // The name Tpgn2DBarCodeObject must resolve to the class registered under it.
    EXPECT_EQ(rtl::findClass(QStringLiteral("Tpgn2DBarCodeObject")), &Tpgn2DBarCodeObject::staticClassInfo());
    const int module = ktRTTIModules().IndexOf(QLatin1String(pgnBarcode2DRTTI::kModuleName));
    // Module order matters for scripts: this module is indexed after the linear barcode's module
    // and is ranked as an add-in.
    EXPECT_GT(module, ktRTTIModules().IndexOf(QLatin1String(pgnBarcodeRTTI::kModuleName)));
    EXPECT_EQ(ktRTTIModules().Items(module).Rank, ktRankAddIns);
}

// The script constants must carry the same values as the C++ enums. The three property classes
// derive from TUniqueProp and the view from TpgnView in the script's class tree.
TEST_F(Barcode2DViewTest, ScriptConstantsMatchBarType)
{
    ktInitialize();
    TktScript script;
    script.AddRTTI();
    EXPECT_EQ(script.Evaluate(QStringLiteral("bcCodeDataMatrix")).toInt(), int(bc_datamatrix));
    EXPECT_EQ(script.Evaluate(QStringLiteral("bcCodePDF417")).toInt(), int(bc_PDF417));
    EXPECT_EQ(script.Evaluate(QStringLiteral("bcCodeQR")).toInt(), int(bc_QR));
    // These constants are compared with fixed integers as given, pinning their ordinals in the
    // script registry.
    EXPECT_EQ(script.Evaluate(QStringLiteral("qrShift_JIS")).toInt(), 6);
    EXPECT_EQ(script.Evaluate(QStringLiteral("Size144x144")).toInt(), 30);
    EXPECT_EQ(script.Evaluate(QStringLiteral("Level8")).toInt(), 9);
    EXPECT_EQ(script.Evaluate(QStringLiteral("Binary")).toInt(), 3);
    // Each property class must be known to the script with TUniqueProp as its ancestor.
    for (const char* name : {"TPDF417UniqueProperties", "TDataMatrixUniqueProperties", "TpgnQRProperties"}) {
        TktClassVariable* cls = script.FindClass(QLatin1String(name));
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->Ancestor(), QStringLiteral("TUniqueProp"));
    }
    TktClassVariable* view = script.FindClass(QStringLiteral("TpgnBarcode2DView"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Ancestor(), QStringLiteral("TpgnView"));
}

// BarType is "TpgnBarcodeType" in templates, yet scripts assign and compare it with this object's
// own constants, in every syntax.
TEST_F(Barcode2DViewTest, AScriptSetsBarTypeByItsConstants)
{
    ktInitialize();
    TpgnBarcode2DView view(nullptr);
    // Each script sets QR, appends its number and "Q" if the comparison holds, then sets
    // DataMatrix and appends the property object's class name, giving
    // "2QTDataMatrixUniqueProperties".
    const std::pair<const char*, const char*> scripts[] = {
        {"PascalScript", "var s: String;\nbegin\n  Bar.BarType := bcCodeQR; s := IntToStr(Bar.BarType);\n"
                         "  if Bar.BarType = bcCodeQR then s := s + 'Q';\n  Bar.BarType := bcCodeDataMatrix;\n"
                         "  s := s + Bar.BarProperties.ClassName;\nend."},
        {"C++Script", "string s;\n{\n  Bar.BarType = bcCodeQR; s = IntToStr(Bar.BarType);\n"
                      "  if (Bar.BarType == bcCodeQR) s = s + \"Q\";\n  Bar.BarType = bcCodeDataMatrix;\n"
                      "  s = s + Bar.BarProperties.ClassName;\n}"},
        {"BasicScript", "Dim s\nBar.BarType = bcCodeQR\ns = IntToStr(Bar.BarType)\n"
                        "If Bar.BarType = bcCodeQR Then s = s & \"Q\"\nBar.BarType = bcCodeDataMatrix\n"
                        "s = s & Bar.BarProperties.ClassName\n"},
    };
    // The same view is reused: each script starts from DataMatrix, left by the one before, and
    // switches to QR again.
    for (const auto& [syntax, text] : scripts) {
        SCOPED_TRACE(syntax);
        TktScript script;
        script.AddRTTI();
        script.AddObject(QStringLiteral("Bar"), &view);
        script.SetSyntaxType(QLatin1String(syntax));
        script.Lines().SetText(QLatin1String(text));
        // On a compile failure the error message and position are printed.
        ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString() << " at " << script.ErrorPos().toStdString();
        script.Execute();
        // The variable s is read back from the script after it runs.
        EXPECT_EQ(script.Variables(QStringLiteral("s")).toString(), QStringLiteral("2QTDataMatrixUniqueProperties"));
        EXPECT_EQ(view.BarType(), bc_datamatrix);
    }
}

// Designer stub whose other methods do nothing; it counts inspector refreshes.
class TCountingDesigner : public TpgnCustomDesigner
{
public:
    using TpgnCustomDesigner::TpgnCustomDesigner;
    rtl::StringList* GetCode() override { return &Script; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString& Expr) override { return Expr; }
    void Lock() override {}
    void ReloadPages(int) override {}
    void ReloadReport() override {}
    void UpdateDataTree() override {}
    void UpdatePage() override {}
    // The only counted callback; the test reads Updates after each kind switch.
    void UpdateInspector() override { ++Updates; }
    void Done() override {}
    void Init() override {}
    rtl::StringList Script;
    int Updates = 0;
};

// Only a real kind switch asks the report's designer to refresh the inspector, since the property
// object it shows is replaced.
TEST_F(Barcode2DViewTest, ASwitchRefreshesTheDesignersInspector)
{
    TpgnReport report(nullptr);
    TCountingDesigner designer(nullptr, &report);
    report.SetDesigner(&designer);
    TpgnBarcode2DView v(nullptr);
    // Parented to the report so the view can reach the designer set above.
    v.SetParent(&report);
    v.SetBarType(bc_QR);
    // The switch from the default PDF417 to QR triggers one refresh.
    EXPECT_EQ(designer.Updates, 1);
    v.SetBarType(bc_QR); // unchanged: nothing to refresh
    EXPECT_EQ(designer.Updates, 1);
    // Detaches view and designer before the locals are destroyed, in reverse order: v first, then
    // designer, then report.
    v.SetParent(nullptr);
    report.SetDesigner(nullptr);
}

} // namespace
