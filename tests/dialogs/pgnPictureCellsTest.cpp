// The pictures of the button strip: every cell a window takes a picture from is drawn by the
// windows themselves, so a blank strip still gives every button, menu item and tree node one.

#include "dialogs/data/pgnEditVar.h"
#include "dialogs/data/pgnWatchForm.h"
#include "dialogs/text/pgnEditMemo.h"
#include "preview/pgnPreviewForm.h"
#include "preview/pgnToolButton.h"
#include "tests/dialogs/ReportDialogFixture.h"
#include "tests/support/Screenshots.h"

#include "designer/controls/pgnHelperControls.h"
#include "model/pgnRes.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Pixels a picture covers (not fully transparent).
int covered(const QImage& Image)
{
    const QImage argb = Image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(argb.pixel(x, y)) != 0;
    return count;
}

int coveredCell(int Index)
{
    QImage cell;
    pgnResources().LoadImageFromResouce(cell, Index);
    return covered(cell);
}

// A picture worth the name covers more than a stray dot.
constexpr int kMinCovered = 12;

class PictureCells : public reportdialogs::ReportDialog
{
protected:
    PictureCells() { pgnResources().SetImages(QImage()); } // the built-in strip: blank
    ~PictureCells() override { pgnResources().SetImages(QImage()); }
};

// Each window on a blank strip, then every cell it names (row x 10 + column).
TEST_F(PictureCells, EveryCellAWindowNamesHoldsAPicture)
{
    ASSERT_EQ(covered(pgnResources().GetImages()), 0) << "the strip starts blank";
    TpgnPreviewForm preview;
    TpgnDesignerForm& designer = open();
    TpgnVarEditorForm variables(&designer, &report);
    TpgnWatchForm watches(&designer);
    TpgnMemoEditorForm memo(&designer);

    const struct
    {
        const char* Owner;
        std::vector<int> Cells;
    } named[] = {
        {"preview tool bar", {195, 1, 2, 179, 194, 198, 185, 186, 187, 188, 199, 196, 78, 235, 236}},
        {"designer tool bars and menus",
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27,
          28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 50, 51, 53, 57,
          59, 64, 71, 83, 84, 87, 98, 113, 127, 181}},
        {"objects bar and its menus",
         {102, 103, 104, 132, 105, 107, 150, 151, 152, 108, 109, 110, 111, 131, 106, 179, 123, 125, 141, 116, 2, 5,
          21}},
        {"data tree", {72, 54, 66, 224, 52, 78}},
        {"report tree and band menu", {134, 135, 136, 53, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166}},
        {"page menu", {5, 6, 7, 51, 14, 15}},
        {"variables editor", {66, 80, 202, 60, 113, 51, 105, 1, 2, 212, 210}},
        {"memo editor", {113, 65, 52, 25}},
        {"watch window", {220, 51, 221}},
    };
    for (const auto& n : named)
        for (int cell : n.Cells)
            EXPECT_GE(coveredCell(cell), kMinCovered) << n.Owner << ": cell " << cell;

    // What a person sees: the strip as the windows left it, four times its size.
    const QImage strip = pgnResources().GetImages();
    QImage big(strip.size() * 4, QImage::Format_ARGB32);
    big.fill(Qt::white);
    QPainter(&big).drawImage(big.rect(), strip);
    big.save(testsupport::screenshotPath(QStringLiteral("button_strip.png")));
}

// The variables editor's buttons each show their picture, OK and Cancel without hovering too.
TEST_F(PictureCells, VariablesEditorButtonsShowTheirPictures)
{
    TpgnVarEditorForm form(nullptr, &report);
    for (const char* name :
         {"NewCategoryB", "NewVarB", "EditB", "DeleteB", "EditListB", "LoadB", "SaveB", "CancelB", "OkB"}) {
        TpgnToolButton* b = form.Button(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        EXPECT_GE(covered(b->Bitmap()), kMinCovered) << name;
    }
    // The painted button, not only its bitmap: pixels that differ from the button's background.
    form.show();
    for (const char* name : {"CancelB", "OkB"}) {
        const QImage shot = form.Button(QString::fromLatin1(name))->grab().toImage();
        const QRgb background = shot.pixel(1, 1);
        int inked = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                inked += shot.pixel(x, y) != background;
        EXPECT_GE(inked, kMinCovered) << name;
    }
    testsupport::saveGrab(form, "variables_editor_buttons.png");
}

TEST_F(PictureCells, WatchWindowButtonsShowTheirPictures)
{
    TpgnWatchForm form(nullptr);
    for (TpgnToolButton* b : {form.AddB, form.DeleteB, form.EditB})
        EXPECT_GE(covered(b->Bitmap()), kMinCovered) << b->objectName().toStdString();
    form.show();
    testsupport::saveGrab(form, "watch_window_buttons.png");
}

} // namespace
