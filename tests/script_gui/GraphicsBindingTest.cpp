// The scripts' drawing vocabulary: colour constants, a script canvas over a recording canvas (exact
// calls), bitmaps, and a paint event drawing on a real widget.

#include "tests/script_gui/GuiScriptTest.h"

#include "platform/Colors.h"
#include "script/gui/kt_igraphicsrtti.h"
#include "script/kt_iclassesrtti.h"
#include "tests/support/RecordingCanvas.h"

#include <QWidget>

using rtl::Variant;

namespace {

class Graphics : public GuiScriptTest
{
protected:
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
    std::vector<std::pair<QString, rtl::Persistent*>> extra;

    testsupport::RecordingCanvas recording;
    TktCanvas canvasObj{recording};
    TktRectF rect{QRectF(QPointF(10, 20), QPointF(110, 70))};
    TktPointF p1{QPointF(1, 2)}, p2{QPointF(30, 2)}, p3{QPointF(30, 40)};
};

TEST(GraphicsConstants, EveryNamedColourIsAClaConstantWithItsArgbValue)
{
    ktInitializeGui();
    TktScript script;
    script.AddRTTI();
    for (const platform::NamedColor& c : platform::namedColors()) {
        TktCustomVariable* v = script.Find(QStringLiteral("cla") + QLatin1String(c.Name));
        ASSERT_NE(v, nullptr) << c.Name;
        EXPECT_EQ(static_cast<TAlphaColor>(v->GetValue().toInt()), c.Color) << c.Name;
    }
    EXPECT_EQ(static_cast<TAlphaColor>(script.Find("claRed")->GetValue().toInt()), 0xFFFF0000u);
    // The other constants and enumerations, a sample of each kind.
    const std::pair<const char*, int> values[] = {{"taCenter", 2},    {"taAlignBottom", 1}, {"crBottomRight", 3},
                                                  {"sdRight", 3},     {"fsStrikeout", 8},   {"gsRadial", 1},
                                                  {"ctInnerLine", 3}, {"alFitRight", 19},   {"sjBevel", 2},
                                                  {"sdCustom", 5},    {"bkGrab", 5},        {"ftRightToLeft", 0}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(script.Find(name)->GetValue(), Variant(value)) << name;
}

TEST_F(Graphics, CanvasCallsReachThePlatformCanvasWithTheStateScriptsSet)
{
    // Each row: script statements, then the calls the platform canvas sees.
    const struct
    {
        const char* Script;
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
    };
    for (const auto& c : cases) {
        recording.clearLog();
        recording.SetFill(TCanvasFill());
        recording.SetStroke(TCanvasStroke());
        recording.SetFont(TCanvasFont());
        run(QStringLiteral("begin %1 end.").arg(QLatin1String(c.Script)));
        EXPECT_EQ(recording.log().join(u'\n').toStdString(), c.Log.join(u'\n').toStdString()) << c.Script;
    }
}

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
    EXPECT_EQ(text("Inside"), "True");
    EXPECT_EQ(text("Outside"), "False");
    // A property without a read handler reads Null.
    EXPECT_EQ(text("Dash"), "Null");
    EXPECT_EQ(recording.text().toStdString(),
              "fillpath M 0,0 L 10,0 L 10,10 L 0,10 L 0,0 #FF000000\nsave 0\nmatrix 1,0,0,1,5,0\nrestore 0\n");
}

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
    EXPECT_EQ(text("Msg"), "Invalid path data at position 7");
    EXPECT_EQ(text("Kept"), "M 1,1 L 2,2");
}

TEST_F(Graphics, MeasureTextWritesTheExtentIntoTheScriptsRectangle)
{
    run(R"(begin
  W := Canvas.TextWidth('Hello');
  Canvas.MeasureText(R, 'Hello', False, 0, 0, 0);
end.)",
        "var W: Double;");
    EXPECT_EQ(rect.GetRect().topLeft(), QPointF(10, 20));
    EXPECT_DOUBLE_EQ(rect.GetRect().width(), script.Find("W")->GetValue().toDouble());
    EXPECT_GT(rect.GetRect().height(), 0);
}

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
    EXPECT_EQ(script.Find("W2")->GetValue(), Variant(40));
    EXPECT_EQ(script.Find("Empty")->GetValue(), Variant(false));
    EXPECT_EQ(script.Find("Msg")->GetValue(), Variant(QStringLiteral("EInvalidHandle")));
}

// A script sizes a bitmap only within the memory budget: the error is raised before the pixels are
// asked for, and the bitmap keeps its size.
TEST_F(Graphics, ABitmapAScriptSizesStaysWithinTheMemoryBudget)
{
    const char* const statements[] = {
        "B := TBitmap.Create(20000, 20000)",
        "B.SetSize(100000, 100000)",
        "B.Width := 2147483647",
        "B.Height := 40000000",
        "B.SetSize(40000, 1); B.Rotate(45)", // turned aslant, 28,285 pixels square
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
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
        EXPECT_LE(script.Find("W")->GetValue().toInt(), 40000);
    }
}

TEST_F(Graphics, BitmapPixelsFollowClearFlipAndInvertAlpha)
{
    TBitmap b(2, 1);
    TktRectF leftObj(QRectF(0, 0, 1, 1));
    extra = {{"B", &b}, {"L", &leftObj}};
    run(R"(begin
  B.Clear(claBlue);
  B.ClearRect(L, claRed);
  B.FlipHorizontal;
end.)");
    EXPECT_EQ(b.Image().pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(b.Image().pixel(1, 0), 0xFFFF0000u);
    run("begin B.InvertAlpha; end.");
    EXPECT_EQ(qAlpha(b.Image().pixel(0, 0)), 0);
}

TEST_F(Graphics, APaintHandlerFillsExactlyTheRectangleItIsGiven)
{
    QWidget w;
    w.resize(40, 30);
    // The bridges' makers as start-up installs them: the bridges' own tests put stand-ins there.
    kt_igraphicsrtti::Register();
    ktEventWrappers().Rect = [](const QRectF& r) { return std::make_unique<TktRectF>(r); };
    compile(R"(procedure Paint(Sender: TObject; Canvas: TCanvas; ARect: TktRectF);
begin
  ARect.Left := 10; ARect.Top := 5; ARect.Right := 20; ARect.Bottom := 15;
  Canvas.Fill.Color := claLime;
  Canvas.FillRect(ARect, 0, 0, 0, 1, ctRound);
end;
begin end.)");
    ASSERT_TRUE(ktSetHostEvent(&w, "OnPaint", &script, "Paint"));
    const QImage image = w.grab().toImage();
    EXPECT_EQ(image.pixel(15, 10), 0xFF00FF00u);
    EXPECT_NE(image.pixel(5, 10), 0xFF00FF00u);
    EXPECT_NE(image.pixel(15, 20), 0xFF00FF00u);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0].Message.toStdString());
}

} // namespace
