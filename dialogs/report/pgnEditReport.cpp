/*
 * Edits a report's printing and engine options, its descriptive details and picture, and its
 * inheritance from a template file. Load copies the report's values into the controls and the
 * picture into a private copy. While the dialog is open, the picture editor works on that copy,
 * and the template folder controls work on the designer's template path. CheckValues refuses
 * copies text that is no number, and inheriting from the report's own file, before ApplyValues
 * writes anything. ApplyValues then sets the options and detaches or inherits between the
 * designer's Lock and ReloadReport, reporting an inheritance failure only after the other values
 * are stored.
 */
#include "dialogs/report/pgnEditReport.h"

#include "designer/window/pgnDesgn.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnPrinter.h"
#include "model/pgnRes.h"
#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

QLineEdit* labelledEdit(QWidget* Parent, const char* Name, int Caption, int X, int Y, int LabelW, int W)
{
    // The edit starts right where the caption's LabelW-wide label ends.
    pgnLabel(Parent, "", pgnGet(Caption), X, Y, LabelW);
    return pgnEdit(Parent, Name, X + LabelW, Y, W);
}

} // namespace

TpgnReportEditorForm::TpgnReportEditorForm(QWidget* AOwner, TpgnReport* Report)
    : TpgnReportDialog(AOwner, 416, 418), FReport(Report), FPicture(std::make_unique<TBitmap>())
{
    setObjectName(QStringLiteral("pgnReportEditorForm"));
    setWindowTitle(pgnGet(4700));
    // Sorted, so template names are listed in order and InheritLV's rows match FTemplates'
    // indices, as ChosenTemplate needs.
    FTemplates.SetSorted(true);
    Tabs = new QTabWidget(this);
    Tabs->setGeometry(4, 4, 408, 374);

    auto* General = new QWidget;
    Tabs->addTab(General, pgnGet(4701));
    QGroupBox* Printing = pgnGroup(General, "ReportSettingsL", pgnGet(4702), 6, 4, 390, 186);
    PrintersLB = new QListWidget(Printing);
    PrintersLB->setObjectName(QStringLiteral("PrintersLB"));
    PrintersLB->setGeometry(12, 22, 366, 100);
    CopiesE = labelledEdit(Printing, "CopiesE", 4703, 12, 130, 60, 50);
    CollateCB = pgnCheck(Printing, "CollateCB", pgnGet(4706), 12, 158, 300);
    QGroupBox* Engine = pgnGroup(General, "GeneralL", pgnGet(4704), 6, 196, 390, 110);
    DoublePassCB = pgnCheck(Engine, "DoublePassCB", pgnGet(4707), 12, 22, 300);
    PrintIfEmptyCB = pgnCheck(Engine, "PrintIfEmptyCB", pgnGet(4708), 12, 44, 300);
    PasswordE = labelledEdit(Engine, "PasswordE", 4705, 12, 74, 80, 160);
    PasswordE->setEchoMode(QLineEdit::Password);

    auto* Description = new QWidget;
    Tabs->addTab(Description, pgnGet(4709));
    QGroupBox* About = pgnGroup(Description, "DescriptionL", pgnGet(4720), 6, 4, 390, 236);
    NameE = labelledEdit(About, "NameE", 4710, 12, 22, 80, 290);
    AuthorE = labelledEdit(About, "AuthorE", 4713, 12, 48, 80, 290);
    pgnLabel(About, "", pgnGet(4711), 12, 74, 80);
    DescriptionE = new QPlainTextEdit(About);
    DescriptionE->setObjectName(QStringLiteral("DescriptionE"));
    DescriptionE->setGeometry(92, 74, 290, 80);
    pgnLabel(About, "", pgnGet(4712), 12, 162, 80);
    PictureImg = pgnLabel(About, "PictureImg", QString(), 92, 162, 64);
    PictureImg->setFixedHeight(64);
    PictureImg->setFrameShape(QFrame::Box);
    PictureImg->setAlignment(Qt::AlignCenter);
    PictureB = new QPushButton(pgnGet(4722), About);
    PictureB->setObjectName(QStringLiteral("PictureB"));
    PictureB->setGeometry(164, 162, 90, 25);
    QGroupBox* Version = pgnGroup(Description, "VersionL", pgnGet(4721), 6, 244, 390, 96);
    MajorE = labelledEdit(Version, "MajorE", 4714, 12, 22, 50, 40);
    MinorE = labelledEdit(Version, "MinorE", 4715, 108, 22, 50, 40);
    ReleaseE = labelledEdit(Version, "ReleaseE", 4716, 204, 22, 50, 40);
    BuildE = labelledEdit(Version, "BuildE", 4717, 300, 22, 40, 40);
    pgnLabel(Version, "", pgnGet(4718), 12, 50, 70);
    CreatedL = pgnLabel(Version, "CreatedL", QString(), 84, 50, 290);
    pgnLabel(Version, "", pgnGet(4719), 12, 70, 70);
    ModifiedL = pgnLabel(Version, "ModifiedL", QString(), 84, 70, 290);

    auto* Inheritance = new QWidget;
    Tabs->addTab(Inheritance, pgnGet(4728));
    QGroupBox* Inherit = pgnGroup(Inheritance, "InheritGB", pgnGet(4723), 6, 4, 390, 336);
    InheritStateL = pgnLabel(Inherit, "InheritStateL", QString(), 12, 22, 366);
    pgnLabel(Inherit, "", pgnGet(4724), 12, 48, 366);
    DontChangeRB = pgnRadio(Inherit, "DontChangeRB", pgnGet(4725), 12, 70, 366);
    // Nothing about inheritance changes unless the user picks another choice.
    DontChangeRB->setChecked(true);
    DetachRB = pgnRadio(Inherit, "DetachRB", pgnGet(4726), 12, 92, 366);
    InheritRB = pgnRadio(Inherit, "InheritRB", pgnGet(4727), 12, 114, 366);
    InheritLV = new QListWidget(Inherit);
    InheritLV->setObjectName(QStringLiteral("InheritLV"));
    InheritLV->setGeometry(12, 138, 366, 150);
    PathE = labelledEdit(Inherit, "PathE", 4729, 12, 298, 100, 230);
    BrowseB = new QPushButton(QStringLiteral("..."), Inherit);
    BrowseB->setObjectName(QStringLiteral("BrowseB"));
    BrowseB->setGeometry(346, 298, 32, 22);

    AddButtons(OkB, CancelB);
    OkB->setObjectName(QStringLiteral("OkB"));

    connect(PictureB, &QPushButton::clicked, this, [this] { PictureBClick(); });
    connect(BrowseB, &QPushButton::clicked, this, [this] { BrowseBClick(); });
    // Enter in the path refills the list: on that tab it must not close the dialog.
    connect(Tabs, &QTabWidget::currentChanged, this, [this](int Index) { OkB->setDefault(Index != 2); });
    // The filter catches Return and Enter in the path edit before the dialog's default button can
    // act on them.
    PathE->installEventFilter(this);
    Load();
}

TpgnReportEditorForm::~TpgnReportEditorForm() = default;

void TpgnReportEditorForm::Load()
{
    // The "Default" entry is row 0, ahead of the printers' names.
    PrintersLB->addItem(pgnResources().Get(QStringLiteral("prDefault")));
    const TpgnCustomPrinters& Printers = pgnPrinters();
    PrintersLB->addItems(Printers.Printers().toQStringList());
    // The report's printer is highlighted, "Default" too, as the printer list finds a name (in any
    // letter case); one the list lacks highlights nothing.
    const QList<QListWidgetItem*> Current =
        PrintersLB->findItems(FReport->PrintOptions()->Printer(), Qt::MatchFixedString);
    // The row found is kept, so ApplyValues can tell whether the user highlighted another printer.
    FReportPrinterRow = Current.isEmpty() ? -1 : PrintersLB->row(Current.first());
    PrintersLB->setCurrentRow(FReportPrinterRow);
    CollateCB->setChecked(FReport->PrintOptions()->Collate());
    CopiesE->setText(QString::number(FReport->PrintOptions()->Copies()));
    DoublePassCB->setChecked(FReport->EngineOptions()->DoublePass());
    PrintIfEmptyCB->setChecked(FReport->EngineOptions()->PrintIfEmpty());
    const TpgnReportOptions* Options = FReport->ReportOptions();
    // With a hidden password set, the edit stays blank and disabled, and ApplyValues leaves the
    // password alone.
    if (Options->HiddenPassword().isEmpty())
        PasswordE->setText(Options->Password());
    else
        PasswordE->setEnabled(false);
    // A parent name made only of blanks counts as none. Detaching then has nothing to undo, so it
    // is disabled.
    if (FReport->ParentReport().trimmed().isEmpty()) {
        InheritStateL->setText(pgnResources().Get(QStringLiteral("riNotInherited")));
        DetachRB->setEnabled(false);
    } else {
        const rtl::Variant Args[] = {rtl::Variant(FReport->ParentReport())};
        InheritStateL->setText(rtl::Format(pgnResources().Get(QStringLiteral("riInherited")), Args));
    }
    FillTemplatelist();
    NameE->setText(Options->Name());
    AuthorE->setText(Options->Author());
    DescriptionE->setPlainText(Options->Description().toQStringList().join(QLatin1Char('\n')));
    // The picture is copied, so edits stay inside the dialog until ApplyValues. With no picture,
    // FPicture stays empty.
    if (Options->Picture())
        FPicture->Assign(Options->Picture());
    ShowPicture();
    MajorE->setText(Options->VersionMajor());
    MinorE->setText(Options->VersionMinor());
    ReleaseE->setText(Options->VersionRelease());
    BuildE->setText(Options->VersionBuild());
    CreatedL->setText(rtl::DateTimeToStr(Options->CreateDate()));
    ModifiedL->setText(rtl::DateTimeToStr(Options->LastChange()));
}

void TpgnReportEditorForm::ShowPicture()
{
    if (FPicture->IsEmpty())
        PictureImg->clear();
    else
        PictureImg->setPixmap(QPixmap::fromImage(FPicture->Image()).scaled(
            PictureImg->size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TpgnReportEditorForm::FillTemplatelist()
{
    TpgnDesignerForm* Designer = pgnDialogDesigner();
    // Without a designer the list ends up empty and the path edit keeps its text.
    FTemplates.Clear();
    if (Designer) {
        PathE->setText(Designer->TemplatePath());
        rtl::StringList List;
        Designer->GetTemplateList(List);
        FTemplates.AddStrings(List.toQStringList());
    }
    InheritLV->clear();
    InheritLV->addItems(FTemplates.toQStringList());
}

void TpgnReportEditorForm::BrowseBClick()
{
    QFileDialog Dialog(this);
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    // The file picked only gives its folder: that folder becomes the designer's template path, and
    // the list is read again.
    Dialog.setDirectory(QFileInfo(PathE->text()).absoluteFilePath());
    if (platform::showModal(Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return;
    if (TpgnDesignerForm* Designer = pgnDialogDesigner())
        Designer->SetTemplatePath(QFileInfo(Dialog.selectedFiles().first()).absolutePath());
    FillTemplatelist();
}

void TpgnReportEditorForm::PathEReturn()
{
    TpgnDesignerForm* Designer = pgnDialogDesigner();
    // Only an existing folder is taken; otherwise Enter does nothing.
    if (!Designer || !QDir(PathE->text()).exists())
        return;
    Designer->SetTemplatePath(PathE->text());
    FillTemplatelist();
}

bool TpgnReportEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Return and Enter are consumed here, so they never reach the default button. All other events
    // go to the base filter.
    if (Watched == PathE && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            PathEReturn();
            return true;
        }
    }
    return TpgnReportDialog::eventFilter(Watched, Event);
}

void TpgnReportEditorForm::PictureBClick()
{
    // The editor works on a copy, so Cancel leaves FPicture and FPictureChanged as they were.
    TBitmap Copy;
    Copy.Assign(FPicture.get());
    if (!pgnRunDesignerDialog(QStringLiteral("TpgnPictureEditorForm"), &Copy))
        return;
    FPicture->Assign(&Copy);
    FPictureChanged = true;
    ShowPicture();
}

int TpgnReportEditorForm::ChosenTemplate() const
{
    const int Index = InheritLV->currentRow();
    // Returns -1 unless Inherit is checked and a row within FTemplates is highlighted.
    return InheritRB->isChecked() && Index >= 0 && Index < FTemplates.Count() ? Index : -1;
}

void TpgnReportEditorForm::CheckValues()
{
    // Only checked here: the result of rtl::StrToInt is dropped, and ApplyValues converts the text
    // again.
    rtl::StrToInt(CopiesE->text());
    // Refused before anything changes, so the report and its history stay as they are.
    if (const int Index = ChosenTemplate(); Index >= 0 && FReport->IsOwnFile(FTemplates.Strings(Index)))
        throw rtl::Exception(QStringLiteral("A report cannot inherit from its own file"));
}

void TpgnReportEditorForm::ApplyValues()
{
    // Converted first, before any option changes.
    const int Copies = rtl::StrToInt(CopiesE->text());
    if (const QListWidgetItem* Printer = PrintersLB->currentItem()) {
        // The highlighted entry names the report's printer already, perhaps in other letters:
        // kept, OK without another choice leaves the template as it was.
        if (PrintersLB->row(Printer) != FReportPrinterRow)
            FReport->PrintOptions()->SetPrinter(Printer->text());
        // SelectPrinter runs whenever a row is highlighted, even when it is the report's own
        // printer.
        FReport->SelectPrinter();
    }
    FReport->PrintOptions()->SetCollate(CollateCB->isChecked());
    FReport->PrintOptions()->SetCopies(Copies);
    FReport->EngineOptions()->SetDoublePass(DoublePassCB->isChecked());
    FReport->EngineOptions()->SetPrintIfEmpty(PrintIfEmptyCB->isChecked());
    TpgnReportOptions* Options = FReport->ReportOptions();
    // Same rule as in Load: a hidden password leaves the plain one untouched.
    if (Options->HiddenPassword().isEmpty())
        Options->SetPassword(PasswordE->text());

    QString InheritError;
    if (!DontChangeRB->isChecked()) {
        // Lock and ReloadReport bracket the change whenever a designer exists, even when Inherit
        // is checked with no template chosen and the report is left as it was.
        TpgnDesignerForm* Designer = pgnDialogDesigner();
        if (Designer)
            Designer->Lock();
        const int Index = ChosenTemplate();
        if (DetachRB->isChecked()) {
            FReport->SetParentReport(QString());
        } else if (Index >= 0) {
            // The parent is cleared before inheriting. If InheritFromTemplate fails, the report
            // stays without a parent and the message is kept for the end.
            FReport->SetParentReport(QString());
            try {
                FReport->InheritFromTemplate(FTemplates.Strings(Index));
            } catch (const rtl::Exception& E) {
                // Both exception kinds are caught, so the remaining options are still applied.
                InheritError = E.message();
            } catch (const std::exception& E) {
                InheritError = QString::fromUtf8(E.what());
            }
        }
        if (Designer)
            Designer->ReloadReport();
    }

    Options->SetName(NameE->text());
    Options->SetAuthor(AuthorE->text());
    rtl::StringList Description;
    Description.SetText(DescriptionE->toPlainText());
    // The description is replaced only when its lines differ, so an untouched memo leaves the
    // stored list as it was.
    if (Description.toQStringList() != Options->Description().toQStringList())
        Options->SetDescription(Description);
    // The picture is written only after the picture editor was accepted, and an empty picture
    // clears it by passing nullptr.
    if (FPictureChanged)
        Options->SetPicture(FPicture->IsEmpty() ? nullptr : FPicture.get());
    Options->SetVersionMajor(MajorE->text());
    Options->SetVersionMinor(MinorE->text());
    Options->SetVersionRelease(ReleaseE->text());
    Options->SetVersionBuild(BuildE->text());
    // The other values stay applied; the failure is told once the report shows again.
    if (!InheritError.isEmpty())
        pgnErrorMsg(InheritError);
}
