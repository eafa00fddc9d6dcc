/*
 * Builds a column of tool buttons beside a scroll area whose label shows the dialog's own bitmap.
 * Load and Clear change that bitmap and then call ShowPicture, so the label always follows
 * FBitmap. OK and Cancel end the modal loop, and ShowModal returns that answer for the caller to
 * act on.
 */
#include "dialogs/general/pgnEditPicture.h"

#include "dialogs/general/pgnGeneralDialogUtils.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

// The bitmap exists from the start, so Bitmap() and ShowPicture never see a null pointer, even
// before SetBitmap is called.
TpgnPictureEditorForm::TpgnPictureEditorForm(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog), FBitmap(std::make_unique<TBitmap>())
{
    setModal(true);
    resize(336, 307);
    setWindowTitle(pgnGet(4000));

    TpgnDialogColumn Layout(*this);
    LoadB = Layout.AddButton(4001, TpgnGlyph::Open);
    CopyB = Layout.AddButton(4002, TpgnGlyph::Copy);
    PasteB = Layout.AddButton(4003, TpgnGlyph::Paste);
    ClearB = Layout.AddButton(4004, TpgnGlyph::Clear);
    Layout.Bar->addSpacing(8);
    CancelB = Layout.AddButton(2, TpgnGlyph::Cancel);
    OkB = Layout.AddButton(1, TpgnGlyph::Ok);
    Layout.Bar->addStretch();

    ScrollBox = new QScrollArea(this);
    Image = new QLabel;
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setWidget(Image);
    // With a resizable widget the label fills the viewport, and its top-left alignment keeps a
    // small picture in the corner.
    ScrollBox->setWidgetResizable(true);
    Layout.Column->addWidget(ScrollBox, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(true);
    Layout.Column->addWidget(StatusBar);

    // Copy and Paste are shown but exchange nothing with the clipboard.
    connect(LoadB, &QToolButton::clicked, this, [this] { LoadBClick(); });
    connect(ClearB, &QToolButton::clicked, this, [this] { ClearBClick(); });
    // The answers mrCancel and mrOk go to done, so ShowModal returns them to the caller.
    connect(CancelB, &QToolButton::clicked, this, [this] { done(mrCancel); });
    connect(OkB, &QToolButton::clicked, this, [this] { done(mrOk); });
}

TpgnPictureEditorForm::~TpgnPictureEditorForm() = default;

void TpgnPictureEditorForm::SetBitmap(const TBitmap* Value)
{
    FBitmap->Assign(Value);
    ShowPicture();
}

void TpgnPictureEditorForm::ShowPicture()
{
    // An empty bitmap sets an empty pixmap, which removes any picture the label showed before.
    Image->setPixmap(FBitmap->IsEmpty() ? QPixmap() : QPixmap::fromImage(FBitmap->Image()));
}

TModalResult TpgnPictureEditorForm::ShowModal()
{
    pgnPlaceDialog(*this);
    return platform::showModal(*this);
}

void TpgnPictureEditorForm::LoadBClick()
{
    // What the bitmap reader takes, then everything.
    const QStringList Filters = {
        pgnResources().Get(QStringLiteral("ftPictures")) + QStringLiteral(" (*.png *.bmp *.jpg *.jpeg *.gif)"),
        pgnResources().Get(QStringLiteral("ftAllFiles")) + QStringLiteral(" (*)")};
    const QString FileName = pgnOpenFileName(this, Filters);
    if (FileName.isEmpty())
        return;
    // A failed read is caught and shown. ShowPicture still runs, so the label matches whatever
    // FBitmap holds afterwards.
    pgnShowingErrors([&] { FBitmap->LoadFromFile(FileName); });
    ShowPicture();
}

void TpgnPictureEditorForm::ClearBClick()
{
    // The cast tells the compiler which Assign overload the bare nullptr goes to. Assigning from
    // nothing empties the bitmap.
    FBitmap->Assign(static_cast<const rtl::Persistent*>(nullptr));
    ShowPicture();
}

void TpgnPictureEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // The help key is handled first. Every other key gets the default handling, so Esc still
    // closes the dialog.
    if (pgnDialogHelpKey(*this, *Event))
        return;
    QDialog::keyPressEvent(Event);
}
