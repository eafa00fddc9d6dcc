// The scripts' drawing vocabulary: colour constants, a script canvas over a recording canvas (exact
// calls), bitmaps, and a paint event drawing on a real widget.

#include "tests/script_gui/GuiScriptTest.h"

#include "platform/Colors.h"
#include "script/gui/kt_igraphicsrtti.h"
#include "script/kt_iclassesrtti.h"
#include "tests/support/InkImages.h"
#include "tests/support/RecordingCanvas.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

using rtl::Variant;

namespace {

// Fixture whose Canvas is a TktCanvas over a recording canvas, so each drawing call a script makes
// lands in a text log. R and P1 to P3 are fixed host objects the scripts draw with, and extra
// carries whatever bitmaps or rectangles a single test adds before it runs a script.
class Graphics : public GuiScriptTest
{
protected:
    // Called from compile and outcome right after script.Clear, so every name must be registered
    // again on each run. The entries of extra come last, which lets a test register its own locals
    // by filling extra before it calls run or outcome.
    void addObjects() override
    {
        script.AddObject("Canvas", &canvasObj);
        script.AddObject("R", &rect);
        script.AddObject("P1", &p1);
        script.AddObject("P2", &p2);
        script.AddObject("P3", &p3);
        for (const auto& [name, obj] : extra)
            script.AddObject(name, obj);
    }
    // Pointers to objects the test body owns; each object must outlive every run that uses it.
    std::vector<std::pair<QString, rtl::Persistent*>> extra;

    // Declared before canvasObj because members are built in declaration order, and canvasObj
    // takes this canvas at construction.
    testsupport::RecordingCanvas recording;
    TktCanvas canvasObj{recording};
    // R spans (10,20) to (110,70), which is why the expected logs below read "10,20 110,70".
    TktRectF rect{QRectF(QPointF(10, 20), QPointF(110, 70))};
    // P1 to P2 runs along y 2 and P2 to P3 runs down x 30, so the three points form a right angle
    // at P2.
    TktPointF p1{QPointF(1, 2)}, p2{QPointF(30, 2)}, p3{QPointF(30, 40)};
};

// Not a fixture test, so it sets up the GUI and the RTTI itself. Every entry of
// platform::namedColors must have a cla-prefixed script constant holding the same colour.
TEST(GraphicsConstants, EveryNamedColourIsAClaConstantWithItsArgbValue)
{
    ktInitializeGui();
    TktScript script;
    script.AddRTTI();
    for (const platform::NamedColor& c : platform::namedColors()) {
        // The constant's name is "cla" followed by the table's name, so the entry Red is looked up
        // as claRed.
        TktCustomVariable* v = script.Find(QStringLiteral("cla") + QLatin1String(c.Name));
        ASSERT_NE(v, nullptr) << c.Name;
        // The constant reads back as an int; casting it to TAlphaColor recovers the unsigned ARGB
        // value, so opaque colours with the top bit set compare equal.
        EXPECT_EQ(static_cast<TAlphaColor>(v->GetValue().toInt()), c.Color) << c.Name;
    }
    // One fixed anchor that does not depend on the table: claRed must be opaque red.
    EXPECT_EQ(static_cast<TAlphaColor>(script.Find("claRed")->GetValue().toInt()), 0xFFFF0000u);
    // The other constants and enumerations, a sample of each kind.
    const std::pair<const char*, int> values[] = {{"taCenter", 2},    {"taAlignBottom", 1}, {"crBottomRight", 3},
                                                  {"sdRight", 3},     {"fsStrikeout", 8},   {"gsRadial", 1},
                                                  {"ctInnerLine", 3}, {"alFitRight", 19},   {"sjBevel", 2},
                                                  {"sdCustom", 5},    {"bkGrab", 5},        {"ftRightToLeft", 0}};
    // Each listed name must resolve, and its value must equal the integer beside it.
    for (const auto& [name, value] : values)
        EXPECT_EQ(script.Find(name)->GetValue(), Variant(value)) << name;
}

// Each row runs as its own begin..end program. The recording canvas writes one line per platform
// call, and the joined log must match the row's lines exactly and in the same order.
TEST_F(Graphics, CanvasCallsReachThePlatformCanvasWithTheStateScriptsSet)
{
    // Each row: script statements, then the calls the platform canvas sees.
    const struct
    {
        // Statements only; the loop wraps them in "begin ... end.".
        const char* Script;
        // One entry per platform call, in order.
        QStringList Log;
    } cases[] = {
        {"Canvas.Fill.Color := claRed; Canvas.FillRect(R, 0, 0, 0, 1, ctRound);", {"fillrect 10,20 110,70 #FFFF0000"}},
        {"Canvas.Stroke.Color := claBlue; Canvas.Stroke.Thickness := 3;"
         "Canvas.DrawRect(R, 5, 5, [crTopLeft, crTopRight, crBottomLeft, crBottomRight], 0.5, ctRound);",
         {"rect 10,20 110,70 r=5,5 w=3 #FF0000FF solid op=0.5"}},
        {"Canvas.StrokeDash := sdDash; Canvas.StrokeThickness := 2; Canvas.DrawLine(P1, P2, 1);",
         {"line 1,2 30,2 w=2 #FF000000 dash"}},
        {"Canvas.StrokeCap := scRound; Canvas.DrawPolygon([P1, P2, P3], 1);",
         {"polygon 1,2 30,2 30,40 w=1 #FF000000 solid round"}},
        {"Canvas.StrokeJoin := sjBevel; Canvas.DrawPolygon([P1, P2, P3], 1);",
         {"polygon 1,2 30,2 30,40 w=1 #FF000000 solid beveljoin"}},
        {"Canvas.Fill.Kind := bkNone; Canvas.FillEllipse(R, 1);", {"fillellipse 10,20 110,70 none"}},
        {"Canvas.ClearRect(R); Canvas.ExcludeClipRect(R); Canvas.ResetClipRect; Canvas.SetClipRects([R, R]);",
         {"clearrect 10,20 110,70 #00000000", "exclude 10,20 110,70", "resetclip",
          "cliprects 10,20 110,70; 10,20 110,70"}},
        // Only the top side, square corners; then one bevelled corner.
        {"Canvas.DrawRectSides(R, 0, 0, 0, 1, [sdTop], ctRound);", {"path M 10,20 L 110,20 w=1 #FF000000 solid"}},
        {"Canvas.FillRect(R, 10, 5, [crTopLeft], 1, ctBevel);",
         {"fillpath M 20,20 L 110,20 L 110,70 L 10,70 L 10,25 L 20,20 #FF000000"}},
        {"Canvas.Font.Size := 20; Canvas.Font.Style := fsBold; Canvas.Font.Family := 'Courier';"
         "Canvas.FillText(R, 'Hi', False, 1, 0, 1, 2);",
         {"text 10,20 110,70 \"Hi\" nowrap leading,trailing Courier 20 bold #FF000000"}},
        {"Canvas.FillText(R, 'Hi', True, 1, [ftRightToLeft], 1, 0);",
         {"text 10,20 110,70 \"Hi\" wrap leading,center Arial 12 #FF000000 rtl"}},
    };
    // Before each row the log is cleared and fill, stroke and font are reset to defaults, so state
    // a row sets (the red fill, thickness 3, Courier) does not carry over. That is why later rows
    // log #FF000000 and Arial 12.
    for (const auto& c : cases) {
        recording.clearLog();
        recording.SetFill(TCanvasFill());
        recording.SetStroke(TCanvasStroke());
        recording.SetFont(TCanvasFont());
        // run recompiles each time, and addObjects re-registers Canvas over the same recording
        // canvas, so only the reset above separates one row from the next.
        run(QStringLiteral("begin %1 end.").arg(QLatin1String(c.Script)));
        // Both sides are joined with newlines, so a missing, extra or reordered call shows up as a
        // text difference naming the row's script.
        EXPECT_EQ(recording.log().join(u'\n').toStdString(), c.Log.join(u'\n').toStdString()) << c.Script;
    }
}

// The path is the square (0,0) to (10,10). The relative "l 0,10" from (10,0) reaches (10,10) and
// "H 0" reaches (0,10), which is why the fill logs absolute points and Z closes back to 0,0.
// Setting m31 to 5 shows up as the fifth number of the logged matrix.
TEST_F(Graphics, PathsMatricesStatesAndWriteOnlyProperties)
{
    run(R"(var Path: TPathData; S: TCanvasSaveState; M: TktMatrix;
begin
  Path := TPathData.Create;
  Path.Data := 'M 0,0 L 10,0 l 0,10 H 0 Z';
  Inside := Canvas.PtInPath(P1, Path);
  Outside := Canvas.PtInPath(P2, Path);
  Canvas.FillPath(Path, 1);
  S := Canvas.SaveState;
  M := Canvas.Matrix;
  M.m31 := 5;
  Canvas.SetMatrix(M);
  Canvas.RestoreState(S);
  Dash := Canvas.StrokeDash;
  Path.Free;
end.)",
        "var Inside, Outside: Boolean; Dash: Variant;");
    // P1 at (1,2) lies inside the 10 by 10 square.
    EXPECT_EQ(text("Inside"), "True");
    // P2 at (30,2) lies to its right.
    EXPECT_EQ(text("Outside"), "False");
    // A property without a read handler reads Null.
    EXPECT_EQ(text("Dash"), "Null");
    // The full log, in order: the fill, the save numbered 0, the changed matrix, then the restore
    // of that same state number.
    EXPECT_EQ(recording.text().toStdString(),
              "fillpath M 0,0 L 10,0 L 10,10 L 0,10 L 0,0 #FF000000\nsave 0\nmatrix 1,0,0,1,5,0\nrestore 0\n");
}

// A rejected assignment to Data raises and leaves the earlier path in place. Counting from 1, the
// 'X' in 'M 1,1 X' stands at position 7, the place the message names.
TEST_F(Graphics, BadPathDataRaisesAndKeepsThePath)
{
    run(R"(var Path: TPathData;
begin
  Path := TPathData.Create;
  Path.Data := 'M 1,1 L 2,2';
  try
    Path.Data := 'M 1,1 X';
  except
    Msg := ExceptionMessage;
  end;
  Kept := Path.Data;
end.)",
        "var Msg, Kept: String;");
    // The message is read from the script's own except block, so the raise reached the script as
    // an ordinary exception.
    EXPECT_EQ(text("Msg"), "Invalid path data at position 7");
    EXPECT_EQ(text("Kept"), "M 1,1 L 2,2");
}

// MeasureText writes the text's extent into the rectangle object it is given. That object is R, so
// the test reads the result straight from the fixture's TktRectF.
TEST_F(Graphics, MeasureTextWritesTheExtentIntoTheScriptsRectangle)
{
    run(R"(begin
  W := Canvas.TextWidth('Hello');
  Canvas.MeasureText(R, 'Hello', False, 0, 0, 0);
end.)",
        "var W: Double;");
    // The origin stays at R's top-left; only the size is replaced.
    EXPECT_EQ(rect.GetRect().topLeft(), QPointF(10, 20));
    // The measured width must equal TextWidth of the same string, as the script read it into W.
    EXPECT_DOUBLE_EQ(rect.GetRect().width(), script.Find("W")->GetValue().toDouble());
    EXPECT_GT(rect.GetRect().height(), 0);
}

// A bitmap's Canvas is tied to the bitmap. After B.Free, calling C.Clear raises EInvalidHandle
// instead of drawing into freed pixels.
TEST_F(Graphics, ABitmapDrawsOnItsOwnCanvasAndItsCanvasDiesWithIt)
{
    run(R"(var B: TBitmap; C: TCanvas;
begin
  B := TBitmap.Create(20, 10);
  C := B.Canvas;
  C.Fill.Color := claRed;
  C.FillRect(R, 0, 0, 0, 1, ctRound);
  W := B.Width; H := B.Height;
  B.Width := 40;
  W2 := B.Width;
  Empty := B.IsEmpty;
  B.Free;
  try
    C.Clear(claBlue);
  except
    Msg := ExceptionClassName;
  end;
end.)",
        "var W, H, W2: Integer; Empty: Boolean; Msg: String;");
    EXPECT_EQ(script.Find("W")->GetValue(), Variant(20));
    EXPECT_EQ(script.Find("H")->GetValue(), Variant(10));
    // Setting Width alone changes the width to 40.
    EXPECT_EQ(script.Find("W2")->GetValue(), Variant(40));
    EXPECT_EQ(script.Find("Empty")->GetValue(), Variant(false));
    // The class name, not the message, is checked, so the wording of the error may change freely.
    EXPECT_EQ(script.Find("Msg")->GetValue(), Variant(QStringLiteral("EInvalidHandle")));
}

// A script sizes a bitmap only within the memory budget: the error is raised before the pixels are
// asked for, and the bitmap keeps its size.
TEST_F(Graphics, ABitmapAScriptSizesStaysWithinTheMemoryBudget)
{
    // Each statement runs alone against a fresh 20 by 10 bitmap. It must raise EOutOfMemory, and
    // the bitmap may afterwards hold at most 40000 pixels.
    const char* const statements[] = {
        "B := TBitmap.Create(20000, 20000)",
        "B.SetSize(100000, 100000)",
        "B.Width := 2147483647",
        "B.Height := 40000000",
        "B.SetSize(40000, 1); B.Rotate(45)", // turned aslant, 28,285 pixels square
    };
    // The trace names the statement in any failure, since all five share one set of checks.
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        // W is computed after the try block, so the size is read whether or not the statement
        // raised.
        run(QStringLiteral(R"(var B: TBitmap;
begin
  B := TBitmap.Create(20, 10);
  try
    %1;
  except
    Msg := ExceptionClassName;
  end;
  W := B.Width * B.Height;
  B.Free;
end.)")
                .arg(QLatin1String(statement)),
            "var W: Integer; Msg: String;");
        EXPECT_EQ(script.Find("Msg")->GetValue(), Variant(QStringLiteral("EOutOfMemory")));
        // 40000 is the most that can remain: in the last statement SetSize(40000, 1) succeeds
        // before Rotate raises, and a refused resize leaves 20 times 10, that is 200.
        EXPECT_LE(script.Find("W")->GetValue().toInt(), 40000);
    }
}

// B is 2 by 1. Clear fills both pixels blue, ClearRect(L) turns only x 0 red, and the horizontal
// flip swaps them, so x 0 ends up blue and x 1 red. InvertAlpha then turns the opaque alpha of 255
// into 0.
TEST_F(Graphics, BitmapPixelsFollowClearFlipAndInvertAlpha)
{
    TBitmap b(2, 1);
    TktRectF leftObj(QRectF(0, 0, 1, 1));
    // Set before run, because addObjects reads extra while compiling.
    extra = {{"B", &b}, {"L", &leftObj}};
    run(R"(begin
  B.Clear(claBlue);
  B.ClearRect(L, claRed);
  B.FlipHorizontal;
end.)");
    EXPECT_EQ(b.Image().pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(b.Image().pixel(1, 0), 0xFFFF0000u);
    // The second run recompiles and registers B again from extra; the pixels survive because the
    // bitmap is a local of the test.
    run("begin B.InvertAlpha; end.");
    EXPECT_EQ(qAlpha(b.Image().pixel(0, 0)), 0);
}

// The script's Paint is bound to the widget's OnPaint, and grab() paints the widget, which calls
// the handler. The handler moves ARect to (10,5) to (20,15) and fills it lime, so (15,10) is lime
// while (5,10) to its left and (15,20) below it are not.
TEST_F(Graphics, APaintHandlerFillsExactlyTheRectangleItIsGiven)
{
    QWidget w;
    w.resize(40, 30);
    // The bridges' makers as start-up installs them: the bridges' own tests put stand-ins there.
    kt_igraphicsrtti::Register();
    // Each paint rectangle reaches the script wrapped in a TktRectF it can change, which is what
    // lets the handler reset its sides.
    ktEventWrappers().Rect = [](const QRectF& r) { return std::make_unique<TktRectF>(r); };
    compile(R"(procedure Paint(Sender: TObject; Canvas: TCanvas; ARect: TktRectF);
begin
  ARect.Left := 10; ARect.Top := 5; ARect.Right := 20; ARect.Bottom := 15;
  Canvas.Fill.Color := claLime;
  Canvas.FillRect(ARect, 0, 0, 0, 1, ctRound);
end;
begin end.)");
    // The binding must succeed before grab, because grab is what triggers the paint.
    ASSERT_TRUE(ktSetHostEvent(&w, "OnPaint", &script, "Paint"));
    const QImage image = w.grab().toImage();
    EXPECT_EQ(image.pixel(15, 10), 0xFF00FF00u);
    EXPECT_NE(image.pixel(5, 10), 0xFF00FF00u);
    EXPECT_NE(image.pixel(15, 20), 0xFF00FF00u);
    // Errors collects what the event bridges report through the hook SetUp installs, so an empty
    // list means the handler ran without raising.
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0].Message.toStdString());
}

// ---- Pixels ----

// A polyline with a right angle, stroked 16 pixels wide: mitred, the corner's point reaches
// 11.3 pixels above it (to y 8.7), round 8 pixels (to 12), bevelled 5.7 (to 14.3).
TEST_F(Graphics, EachStrokeJoinDrawsItsOwnCornerAndRoundIsQtsRoundJoin)
{
    // One 100 by 70 bitmap serves every join and syntax. Each run clears it to white, and each
    // image is copied out before the next run draws over it.
    TBitmap bitmap(100, 70);
    extra = {{"B", &bitmap}};
    const char* const joins[] = {"sjMiter", "sjRound", "sjBevel"};
    for (const char* syntax : kSyntaxes) {
        SCOPED_TRACE(syntax);
        QImage images[3];
        for (int j = 0; j < 3; ++j) {
            // outcome's result expression is the constant 0, so getting "0" back means the
            // statements compiled and ran without raising.
            EXPECT_EQ(outcome(syntax,
                              QStringLiteral("B.Clear(claWhite); C := B.Canvas; Path := TPathData.Create; "
                                             "Path.Data := 'M 10,60 L 50,20 L 90,60'; C.Stroke.Color := claBlack; "
                                             "C.Stroke.Thickness := 16; C.StrokeJoin := %1; C.DrawPath(Path, 1); "
                                             "Path.Free")
                                  .arg(QLatin1String(joins[j])),
                              "0", {"C: TCanvas", "Path: TPathData"}),
                      "0");
            images[j] = bitmap.Image().copy();
        }
        // A pixel at x 50, the corner's column, counts as inked when it is opaque and not pure
        // white, so antialiased grey edge pixels count too.
        const auto inked = [&](int j, int y) { return qAlpha(images[j].pixel(50, y)) == 255 && images[j].pixel(50, y) != 0xFFFFFFFFu; };
        // Row 10 only the mitre reaches, row 13 the round join too, row 16 all three.
        EXPECT_TRUE(inked(0, 10) && !inked(1, 10) && !inked(2, 10));
        // For the bevel, row 13 is required to be pure white, not merely uninked, so no
        // antialiased fringe may reach it.
        EXPECT_TRUE(inked(0, 13) && inked(1, 13) && images[2].pixel(50, 13) == 0xFFFFFFFFu);
        EXPECT_TRUE(inked(0, 16) && inked(1, 16) && inked(2, 16));
        EXPECT_NE(images[0], images[1]);
        EXPECT_NE(images[1], images[2]);
        EXPECT_NE(images[0], images[2]);

        // The round join is Qt's own.
        QImage expected(100, 70, images[1].format());
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 16, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        QPainterPath path(QPointF(10, 60));
        path.lineTo(50, 20);
        path.lineTo(90, 60);
        painter.drawPath(path);
        painter.end();
        EXPECT_EQ(images[1].copy(30, 0, 40, 30), expected.copy(30, 0, 40, 30));
    }
}

// Right to left, leading alignment is the right edge, and the neutral "!" after "ab" stands left of
// it, as "!ab" does drawn left to right.
TEST_F(Graphics, FillTextRightToLeftMirrorsTheLineAndItsNeutralCharacters)
{
    TBitmap bitmap(300, 40);
    TktRectF wide(QRectF(0, 0, 300, 40));
    extra = {{"B", &bitmap}, {"Wide", &wide}};
    // Draws one line of 20-point black text across the full 300 by 40 bitmap and returns a copy.
    // Flags fill the flags argument and Align the horizontal alignment, with 1 meaning leading and
    // 2 trailing, as the logs of the canvas test show.
    const auto draw = [&](const char* syntax, const char* Text, const char* Flags, int Align) {
        EXPECT_EQ(outcome(syntax,
                          QStringLiteral("B.Clear(claWhite); C := B.Canvas; C.Font.Size := 20; "
                                         "C.Fill.Color := claBlack; C.FillText(Wide, '%1', False, 1, %2, %3, 0)")
                              .arg(QLatin1String(Text), QLatin1String(Flags))
                              .arg(Align),
                          "0", {"C: TCanvas"}),
                  "0");
        return bitmap.Image().copy();
    };
    for (const char* syntax : kSyntaxes) {
        SCOPED_TRACE(syntax);
        // Left to right, leading is the left edge, so the ink starts within 10 pixels of x 0.
        const QImage ltr = draw(syntax, "ab!", "0", 1);
        const QImage rtl = draw(syntax, "ab!", "[ftRightToLeft]", 1);
        ASSERT_FALSE(testsupport::inkBox(ltr).isEmpty());
        EXPECT_LT(testsupport::inkBox(ltr).left(), 10);
        // Right to left, the same leading alignment puts the ink against the right edge: it ends
        // past x 290 and starts past x 200.
        EXPECT_GT(testsupport::inkBox(rtl).left(), 200);
        EXPECT_GT(testsupport::inkBox(rtl).right(), 290);
        // The same glyphs as "!ab" drawn left to right against the right edge.
        EXPECT_EQ(rtl, draw(syntax, "!ab", "0", 2));
        // Trailing alignment is the left edge.
        EXPECT_LT(testsupport::inkBox(draw(syntax, "ab!", "[ftRightToLeft]", 2)).left(), 10);
    }
}

// TextToPath lays the text out as FillText does: wrapped between words, each line aligned across
// and the lines together down the box.
TEST_F(Graphics, TextToPathFollowsWordWrapAndBothAlignments)
{
    // Box runs from (100,100) to (500,400), with its centre at (300,250). Narrow is 1 pixel wide,
    // so wrapping breaks the text at every space.
    TktRectF box(QRectF(100, 100, 400, 300));
    TktRectF narrow(QRectF(100, 100, 1, 300));
    extra = {{"Box", &box}, {"Narrow", &narrow}};
    // Runs TextToPath and returns the Path variable's value as text. bounds parses it as an object
    // handle, resolves the TktPathData and returns its bounding rectangle, or an empty rectangle
    // if the handle does not resolve.
    const auto bounds = [&](const char* syntax, const QString& Args) {
        const std::string result = outcome(syntax,
                                           QStringLiteral("Path := TPathData.Create; Canvas.Font.Size := 20; "
                                                          "Ok := Canvas.TextToPath(Path, %1)")
                                               .arg(Args),
                                           "Path", {"Path: TPathData", "Ok: Boolean"});
        EXPECT_EQ(text("Ok"), "True");
        auto* path = rtl::ObjectHandles::objectAs<TktPathData>(std::stoi(result));
        return path ? path->Path().boundingRect() : QRectF();
    };
    for (const char* syntax : kSyntaxes) {
        SCOPED_TRACE(syntax);
        const QRectF oneLine = bounds(syntax, "Box, 'aaa bbb ccc', False, 1, 1");
        const QRectF wrapped = bounds(syntax, "Narrow, 'aaa bbb ccc', True, 1, 1");
        // Three wrapped lines stack to more than two and a half times the height of a single line.
        EXPECT_GT(wrapped.height(), 2.5 * oneLine.height()) << "three lines";
        EXPECT_LT(wrapped.width(), 0.5 * oneLine.width());
        EXPECT_NEAR(oneLine.left(), 100, 3);
        EXPECT_NEAR(oneLine.top(), 100, oneLine.height());
        // Alignment 2 both ways puts the line at the right edge near 500 and the bottom near 400.
        // One line is far shorter than the box, so its top falls below 300.
        const QRectF across = bounds(syntax, "Box, 'aaa bbb ccc', False, 2, 2");
        EXPECT_NEAR(across.right(), 500, 3);
        EXPECT_NEAR(across.bottom(), 400, across.height());
        EXPECT_GT(across.top(), 300);
        // Alignment 0 both ways centres the text: x within 3 pixels of 300, y within a line's
        // height of 250.
        const QRectF centred = bounds(syntax, "Box, 'aaa bbb ccc', False, 0, 0");
        EXPECT_NEAR(centred.center().x(), 300, 3);
        EXPECT_NEAR(centred.center().y(), 250, centred.height());
        // Each wrapped line aligned on its own: "aaa" and "ccc" end at the box's right edge.
        const QRectF right = bounds(syntax, "Narrow, 'aaa bbb ccc', True, 2, 1");
        // Narrow's right edge is at 101, and each wrapped line ends there even though every line
        // is wider than the box.
        EXPECT_NEAR(right.right(), 101, 3);
    }
    // Empty text gives no path, and TextToPath returns False.
    EXPECT_EQ(outcome("PascalScript", "Path := TPathData.Create; Ok := Canvas.TextToPath(Path, Box, '', False, 0, 0)",
                      "Ok", {"Path: TPathData", "Ok: Boolean"}),
              "False");
}

// Each row runs in both syntaxes with a fresh TLineMetricInfo L. The result is L.Count, or the
// raised text when the call fails.
TEST_F(Graphics, MeasureLinesCountsTheLinesOfAText)
{
    TktRectF narrow(QRectF(0, 0, 1, 100));
    extra = {{"Narrow", &narrow}};
    const struct
    {
        const char* Statements;
        const char* Expected;
    } cases[] = {
        // A box narrower than a letter holds a letter a line: a word wider than its line is cut
        // (it kept a line of its own, wider than the box).
        {"Canvas.MeasureLines(L, Narrow, 'aaa bbb ccc', True, 0, 0, 0)", "9"},
        {"Canvas.MeasureLines(L, Narrow, 'aaa bbb ccc', False, 0, 0, 0)", "1"},
        {"Canvas.MeasureLines(L, R, 'a' + Chr(10) + 'b', False, 0, 0, 0)", "2"},
        {"Canvas.MeasureLines(nil, R, 'a', False, 0, 0, 0)", "raised EInvalidHandle: A TLineMetricInfo is required"},
    };
    for (const char* syntax : kSyntaxes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(syntax) + ": " + c.Statements);
            // L is created before the row's statements run. With the 1-pixel box and wrapping on,
            // each of the nine letters takes its own line and the spaces add none; without
            // wrapping the text stays one line, and only a line feed starts a new one.
            EXPECT_EQ(outcome(syntax, QStringLiteral("L := TLineMetricInfo.Create; %1").arg(QLatin1String(c.Statements)),
                              "L.Count", {"L: TLineMetricInfo"}),
                      c.Expected);
        }
}

} // namespace

// An object of the wrong class is named by its class in the error, as scripts know it.
TEST_F(Graphics, AWrongObjectIsToldOfByItsClassName)
{
    // R is passed through a Variant, so the class is only checked when DrawLine runs, and DrawLine
    // expects a point.
    run(R"(var V: Variant;
begin
  V := R;
  try
    Canvas.DrawLine(V, P2, 1);
  except
    Msg := ExceptionMessage;
  end;
end.)",
        "var Msg: String;");
    // Only the end of the message is checked: the expected class, named as scripts know it.
    EXPECT_TRUE(text("Msg").ends_with("is not of the expected class TktPointF")) << text("Msg");
}
