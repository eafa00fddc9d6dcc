// Pictures set in the designer and its history: the undo list and the clipboard keep pictures as
// their index in the window's picture cache, so a new picture must reach the cache to come back.

#include "tests/designer/DesignerWindowFixture.h"

#include "designer/inspector/pgnInsp.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassPage.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "platform/Canvas.h"

#include <QImage>

using testsupport::DesignerWindowFixture;

namespace {

constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;

QImage filled(QRgb Colour)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Colour);
    return image;
}

class PictureHistory : public DesignerWindowFixture
{
protected:
    PictureHistory()
    {
        // The picture dialog answers OK with a red picture.
        pgnDialogTable().Editors[QStringLiteral("TpgnPictureEditorForm")] = [](rtl::Persistent* Value) {
            auto* bitmap = dynamic_cast<TBitmap*>(Value);
            if (!bitmap)
                return false;
            bitmap->Assign(filled(kRed));
            return true;
        };
    }
    ~PictureHistory() override { pgnDialogTable().Editors.erase(QStringLiteral("TpgnPictureEditorForm")); }

    // The colour of the named picture object; 0 without a picture, 1 without the object.
    QRgb colourOf(const char* Name) { return colourIn(report, Name); }
    static QRgb colourIn(TpgnReport& Report, const char* Name)
    {
        auto* picture = dynamic_cast<TpgnPictureView*>(Report.FindObject(QString::fromLatin1(Name)));
        if (!picture)
            return 1;
        return picture->Picture()->IsEmpty() ? 0 : picture->Picture()->Image().pixel(1, 1);
    }

    // The two ways to a new picture: the component editor (a double click) and the inspector's
    // Picture row.
    void setPicture(const char* Name, bool Inspector)
    {
        TpgnComponent* picture = find(Name);
        ASSERT_TRUE(picture);
        if (!Inspector) {
            form->SelectedObjects() = {picture};
            form->OnEditObject();
            return;
        }
        std::unique_ptr<TpgnPropertyList> rows = pgnCreatePropertyList({picture}, form.get());
        for (int i = 0; i < rows->Count(); ++i)
            if (rows->GetPropertyItem(i)->Editor->GetName() == QLatin1String("Picture")) {
                ASSERT_TRUE(rows->GetPropertyItem(i)->Editor->Edit());
                form->OnModify(form->Inspector());
                return;
            }
        FAIL() << "no Picture row";
    }

    // Copies the named picture and pastes it: the colour of the copy.
    QRgb pastedColour(const char* Name, const char* CopyName)
    {
        form->SelectedObjects() = {find(Name)};
        form->CopyCmdExecute();
        form->PasteCmdExecute();
        return colourOf(CopyName);
    }

    // Page1 with a band holding the picture Name in Colour.
    static void build(TpgnReport& Report, const char* Name, QRgb Colour)
    {
        auto* data = new TpgnDataPage(&Report);
        data->SetName(QStringLiteral("Data"));
        auto* page = new TpgnReportPage(&Report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 40, 700, 100);
        auto* picture = new TpgnPictureView(band);
        picture->SetName(QString::fromLatin1(Name));
        picture->SetBounds(20, 10, 40, 40);
        picture->Picture()->Assign(filled(Colour));
    }
};

} // namespace

TEST_F(PictureHistory, AnEditedPictureComesBackThroughUndoRedoAndPaste)
{
    for (bool inspector : {false, true}) {
        SCOPED_TRACE(inspector ? "inspector" : "component editor");
        form.reset();
        report.Clear();
        build(report, "Picture1", kBlue);
        open();

        setPicture("Picture1", inspector);
        EXPECT_EQ(colourOf("Picture1"), kRed);
        EXPECT_EQ(undoCount(), 2);
        form->UndoCmdExecute();
        EXPECT_EQ(colourOf("Picture1"), kBlue);
        form->RedoCmdExecute();
        EXPECT_EQ(colourOf("Picture1"), kRed);
        EXPECT_EQ(pastedColour("Picture1", "Picture2"), kRed);
    }
}

TEST_F(PictureHistory, ANewPictureObjectKeepsThePictureSetInIt)
{
    open();
    const TpgnPoint size = form->GetDefaultObjectSize();
    ws().SetInsertion(&TpgnPictureView::staticClassInfo(), size.X, size.Y, 0);
    ws().MouseMove(Qt::NoModifier, 42, 42);
    ws().MouseDown(Qt::LeftButton, Qt::NoModifier, 42, 42);
    ws().MouseUp(Qt::LeftButton, Qt::NoModifier, 42, 42);
    ASSERT_EQ(colourOf("Picture1"), 0u) << "a new picture object without a picture";

    setPicture("Picture1", false);
    EXPECT_EQ(colourOf("Picture1"), kRed);
    form->UndoCmdExecute();
    EXPECT_EQ(colourOf("Picture1"), 0u);
    form->RedoCmdExecute();
    EXPECT_EQ(colourOf("Picture1"), kRed);
    EXPECT_EQ(pastedColour("Picture1", "Picture2"), kRed);

    // A picture cleared in the dialog comes back empty, not as the red one.
    pgnDialogTable().Editors[QStringLiteral("TpgnPictureEditorForm")] = [](rtl::Persistent* Value) {
        auto* bitmap = dynamic_cast<TBitmap*>(Value);
        if (bitmap)
            bitmap->Assign(QImage());
        return bitmap != nullptr;
    };
    setPicture("Picture1", false);
    EXPECT_EQ(colourOf("Picture1"), 0u);
    form->UndoCmdExecute();
    EXPECT_EQ(colourOf("Picture1"), kRed);
    form->RedoCmdExecute();
    EXPECT_EQ(colourOf("Picture1"), 0u);
}

TEST_F(PictureHistory, APictureCopiedInOneWindowPastesAsThatPictureInAnother)
{
    build(report, "Picture1", kBlue);
    open();
    TpgnReport other(nullptr);
    other.SetIniFile(dir.filePath(QStringLiteral("other.ini")));
    build(other, "Green", kGreen);
    {
        TpgnDesignerForm second(nullptr, &other, false);
        second.FormShow(&second);
        form->SelectedObjects() = {find("Picture1")};
        form->CopyCmdExecute();

        second.PasteCmdExecute();
        // The pasted picture follows the mouse until a click places it; that records the paste.
        second.Workspace()->MouseMove(Qt::NoModifier, 40, 40);
        second.Workspace()->MouseUp(Qt::LeftButton, Qt::NoModifier, 40, 40);
        EXPECT_EQ(colourIn(other, "Picture1"), kBlue);
        EXPECT_EQ(colourIn(other, "Green"), kGreen);
        ASSERT_EQ(second.UndoBuffer()->UndoCount(), 2);
        second.UndoCmdExecute();
        EXPECT_EQ(colourIn(other, "Picture1"), 1u) << "the paste undone";
        second.RedoCmdExecute();
        EXPECT_EQ(colourIn(other, "Picture1"), kBlue);
        EXPECT_EQ(colourIn(other, "Green"), kGreen);

        // The first window still pastes it as its own picture too.
        form->PasteCmdExecute();
        EXPECT_EQ(colourOf("Picture2"), kBlue);
    }
}
