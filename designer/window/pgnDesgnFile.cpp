// File and page commands of the designer window: new, open, save, recent files, templates, new
// and deleted pages. Every command that replaces the report's content locks the views first and
// ends with a reload and SetModified, so the newest undo entry stays the current state.

#include "designer/window/pgnDesgn.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/surface/pgnDesgnWorkspace.h"
#include "designer/window/pgnCodeUtils.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"
#include "objects/pgnDMPClass.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSignalBlocker>

// Returns one instance, built on first call; when its Open or Save member is set, the two dialog
// functions below call that hook instead of showing a QFileDialog.
TpgnDesignerFileDialogs& pgnDesignerFileDialogs()
{
    static TpgnDesignerFileDialogs hooks;
    return hooks;
}

namespace {

// The platform's filter text "Description|mask|Description|mask" as Qt's entries.
QStringList filterEntries(const QString& Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList entries;
    // Only even-indexed parts are kept, so "A|*.x|B|*.y" splits into four parts and gives the
    // entries A and B; a trailing "C" without a mask is dropped because i + 1 < size fails for it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i];
    return entries;
}

} // namespace

QString pgnDesignerOpenDialog(QWidget* Owner, const QString& Dir, const QString& Filter)
{
    if (const auto& hook = pgnDesignerFileDialogs().Open)
        return hook(Owner, Dir, Filter);
    // Shown through the platform's hook, like every modal window: headless, it answers Cancel.
    QFileDialog dialog(Owner, QString(), Dir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filterEntries(Filter));
    // An empty string is this function's answer for Cancel, and every caller treats it that way.
    if (platform::showModal(dialog) != mrOk || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

QString pgnDesignerSaveDialog(QWidget* Owner, const QString& Dir, const QString& Filter, const QString& DefaultExt,
                              int& FilterIndex)
{
    if (const auto& hook = pgnDesignerFileDialogs().Save)
        return hook(Owner, Dir, Filter, DefaultExt, FilterIndex);
    QFileDialog dialog(Owner, QString(), Dir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(DefaultExt);
    const QStringList entries = filterEntries(Filter);
    dialog.setNameFilters(entries);
    // FilterIndex is 1-based; a value outside 1..entries leaves Qt's default filter selected.
    if (FilterIndex >= 1 && FilterIndex <= entries.size())
        dialog.selectNameFilter(entries[FilterIndex - 1]);
    if (platform::showModal(dialog) != mrOk || dialog.selectedFiles().isEmpty())
        return QString();
    // Writes back the 1-based position of the filter the user chose; if that text is not among the
    // entries, indexOf gives -1 and FilterIndex becomes 0.
    FilterIndex = static_cast<int>(entries.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().front();
}

void TpgnDesignerForm::NewReportCmdExecute(QObject* Sender)
{
    (void)Sender;
    if (!CheckOp(drDontCreateReport) || !FRep)
        return;
    // An unsaved report gets the Save prompt first: Cancel stops the command, Yes saves through
    // SaveCmdExecute with this form as Sender (so the designer's save hook may be used), and No
    // goes on and discards the changes.
    if (FModified) {
        const int answer = AskSave();
        if (answer == mrCancel)
            return;
        if (answer == mrYes)
            SaveCmdExecute(this);
    }
    // Both sizes are read before the report is cleared and are reused for every band below.
    const double bandHeight = DefaultBandHeight();
    const double gap = FWorkspace ? FWorkspace->BandHeader() : 0;
    if (FWorkspace)
        FWorkspace->SetInsertion(nullptr, 0, 0, 0);
    Lock();
    FRep->Clear();
    FRep->SetFileName(QString());
    // The data page is created first, so the report page lands at index 1, which is where
    // SetReportDefaults looks for it.
    auto* data = new TpgnDataPage(FRep);
    data->SetName(QStringLiteral("Data"));
    auto* page = new TpgnReportPage(FRep);
    page->SetName(QStringLiteral("Page1"));
    SetReportDefaults();

    auto band = [&](TpgnBand* B, const QString& Name, double Top) {
        B->SetName(Name);
        B->SetTop(Top);
        B->SetHeight(bandHeight);
        return B;
    };
    // Tops grow by one gap and two band heights per band, leaving an empty band's height between
    // bands: with gap 20 and height 40 they are 20, 120 and 220.
    band(new TpgnReportTitle(page), QStringLiteral("ReportTitle1"), gap);
    band(new TpgnMasterData(page), QStringLiteral("MasterData1"), 2 * gap + 2 * bandHeight);
    TpgnBand* footer = band(new TpgnPageFooter(page), QStringLiteral("PageFooter1"), 3 * gap + 4 * bandHeight);
    auto* memo = new TpgnMemoView(footer);
    memo->SetName(QStringLiteral("Memo1"));
    // The memo's left edge is 20 units of pg01cm short of the printable width (paper width minus
    // both margins): a width of 210 with margins of 10 and 10 gives 170.
    memo->SetBounds((page->PaperWidth() - page->LeftMargin() - page->RightMargin() - 20) * pg01cm, 0, 2 * pg1cm,
                    5 * pg01cm);
    memo->SetHAlign(haRight);
    memo->SetText(QStringLiteral("[Page#]"));

    ReloadPages(-2);
    UpdateCaption();
    SetModified(false);
}

void TpgnDesignerForm::SetReportDefaults()
{
    TpgnDesigner* comp = pgnDesignerComponent();
    // Without a designer component the language falls back to "PascalScript".
    const QString language = comp ? comp->DefaultScriptLanguage : QStringLiteral("PascalScript");
    FRep->SetScriptLanguage(language);
    rtl::StringList code;
    pgnEmptyCode(code, language);
    if (FCodeWindow)
        FCodeWindow->SetLines(code.toQStringList());
    UpdateSyntaxType();
    {
        // Signals are blocked only for this scope, so choosing the language in the combo box here
        // does not run its change handler; findText gives -1 for an unknown language, which leaves
        // no item selected.
        const QSignalBlocker block(FLangCB);
        FLangCB->setCurrentIndex(FLangCB->findText(language));
    }
    // Index 1 is the first page after the data page, as NewReportCmdExecute builds it; the
    // defaults apply only if that page is a report page.
    if (FRep->PagesCount() > 1)
        if (auto* page = dynamic_cast<TpgnReportPage*>(FRep->Pages(1))) {
            if (comp) {
                page->SetLeftMargin(comp->DefaultLeftMargin);
                page->SetBottomMargin(comp->DefaultBottomMargin);
                page->SetRightMargin(comp->DefaultRightMargin);
                page->SetTopMargin(comp->DefaultTopMargin);
                page->SetPaperSize(comp->DefaultPaperSize);
                page->SetOrientation(comp->DefaultOrientation);
            } else {
                page->SetDefaults();
            }
        }
    // Taking the lines back from the code window keeps the report's script equal to what the
    // editor now shows.
    FRep->SetScriptText(FCodeWindow ? rtl::StringList(FCodeWindow->Lines()) : code);
}

void TpgnDesignerForm::LoadFile(const QString& FileName, bool UseOnLoadEvent)
{
    if (!FRep)
        return;
    TpgnEngineOptions* options = FRep->EngineOptions();
    // The silent mode is swapped for message boxes during the load and restored on every way out:
    // the two hook branches, a cancelled dialog, and finish.
    const TpgnSilentMode savedMode = options->NewSilentMode();
    options->SetNewSilentMode(simMessageBoxes);
    TpgnDesigner* comp = pgnDesignerComponent();
    auto askSave = [&]() {
        // False: the load stops.
        if (!FModified)
            return true;
        const int answer = AskSave();
        if (answer == mrYes)
            SaveFile(false, UseOnLoadEvent);
        return answer != mrCancel;
    };
    // A failed load leaves an empty report without a file name (so Save asks for one) and says
    // why once: in the report's own error box when it gathered errors, else in "dsCantLoad".
    auto loadOrEmpty = [&](const QString& Name) {
        bool loaded = false;
        // Cleared first so the count checked below holds only errors from this load.
        FRep->Errors().Clear();
        try {
            loaded = FRep->LoadFromFile(Name);
        } catch (const std::exception& e) {
            ReportError(e);
            EmptyReport();
            FRep->SetFileName(QString());
            return;
        }
        if (!loaded) {
            if (FRep->Errors().Count() == 0)
                pgnErrorMsg(pgnResources().Get(QStringLiteral("dsCantLoad")));
            EmptyReport();
        }
    };
    auto finish = [&]() {
        options->SetNewSilentMode(savedMode);
        ReloadReport();
    };

    if (!FileName.isEmpty()) {
        // When the user cancels the Save prompt nothing is locked or loaded, yet finish still
        // restores the mode and reloads.
        if (askSave()) {
            Lock();
            // The recent-file hook replaces the normal load; it returns without finish and reloads
            // the whole report only when the hook says it loaded.
            if (UseOnLoadEvent && comp && comp->OnLoadRecentReport) {
                const bool loaded = comp->OnLoadRecentReport(FRep, FileName);
                options->SetNewSilentMode(savedMode);
                if (loaded)
                    ReloadReport();
                else
                    ReloadPages(-2);
                return;
            }
            loadOrEmpty(FileName);
        }
        finish();
        return;
    }
    // With no file name and the hook flag set, the designer's load hook takes the place of the
    // open dialog.
    if (UseOnLoadEvent && comp && comp->OnLoadReport) {
        Lock();
        if (comp->OnLoadReport(FRep))
            ReloadReport();
        else
            ReloadPages(-2);
        options->SetNewSilentMode(savedMode);
        return;
    }
    const QString chosen = pgnDesignerOpenDialog(this, comp ? comp->OpenDir : QString(),
                                      pgnResources().Get(QStringLiteral("2471")));
    // Dialog cancelled: the mode is restored and the views are neither locked nor reloaded.
    if (chosen.isEmpty()) {
        options->SetNewSilentMode(savedMode);
        return;
    }
    // The file is picked before the Save prompt, so cancelling the dialog never asks about saving.
    if (askSave()) {
        Lock();
        loadOrEmpty(chosen);
    }
    finish();
}

bool TpgnDesignerForm::SaveFile(bool SaveAs, bool UseOnSaveEvent)
{
    if (!FRep)
        return false;
    // The editor's lines are copied into the report first, so script edits that are only in the
    // editor get saved.
    if (FCodeWindow)
        FRep->SetScriptText(rtl::StringList(FCodeWindow->Lines()));
    FRep->ReportOptions()->SetLastChange(rtl::Now());
    TpgnDesigner* comp = pgnDesignerComponent();
    // With the save hook the result is true even when the hook fails; only a hook that succeeds
    // updates the recent list, caption and modified flag.
    if (UseOnSaveEvent && comp && comp->OnSaveReport) {
        if (comp->OnSaveReport(FRep, SaveAs)) {
            UpdateRecentFiles(FRep->FileName());
            UpdateCaption();
            SetModified(false);
        }
        return true;
    }
    // A save that fails shows why and leaves the window modified, so closing stays refused.
    try {
        if (SaveAs || FRep->FileName().isEmpty()) {
            QString filter = pgnResources().Get(QStringLiteral("dsRepFilter"));
            const bool compressor = CompressorClassRef() != nullptr;
            if (compressor)
                filter += QLatin1Char('|') + pgnResources().Get(QStringLiteral("dsComprRepFilter"));
            TpgnDesignerSaveFilter* saveFilter = pgnDesignerSaveFilter();
            if (saveFilter)
                filter += QLatin1Char('|') + saveFilter->Filter;
            // Preselects the compressed-report filter (2) when the report is marked compressed and
            // a compressor exists, else the plain one (1).
            int index = FRep->ReportOptions()->Compressed() && compressor ? 2 : 1;
            const QString chosen = pgnDesignerSaveDialog(this, comp ? comp->SaveDir : QString(), filter, FTemplateExt, index);
            if (chosen.isEmpty())
                return false;
            // last counts description|mask pairs: with a compressor and a save filter the text has
            // 5 bars, so (5 + 1) / 2 = 3 and index 3 means the save filter; without a compressor
            // the save filter is index 2 and is tested here before the compression choice.
            const int last = static_cast<int>(filter.count(QLatin1Char('|')) + 1) / 2;
            if (saveFilter && index == last) {
                // The report's file name is left as it was here, so the recent list and caption
                // below use the existing name.
                saveFilter->Save(FRep, chosen);
            } else {
                FRep->ReportOptions()->SetCompressed(index == 2);
                FRep->SetFileName(chosen);
                FRep->SaveToFile(chosen);
            }
        } else {
            FRep->SaveToFile(FRep->FileName());
        }
    } catch (const std::exception& e) {
        ReportError(e);
        return false;
    }
    UpdateRecentFiles(FRep->FileName());
    UpdateCaption();
    SetModified(false);
    return true;
}

void TpgnDesignerForm::OpenCmdExecute(QObject* Sender)
{
    // Hooks are used only when the form itself sends the command.
    if (CheckOp(drDontLoadReport))
        LoadFile(QString(), Sender == this);
}

void TpgnDesignerForm::OpenRecentFile(const QString& FileName)
{
    if (CheckOp(drDontLoadReport))
        LoadFile(FileName, true);
}

void TpgnDesignerForm::SaveCmdExecute(QObject* Sender)
{
    if (CheckOp(drDontSaveReport))
        SaveFile(false, Sender == this);
}

void TpgnDesignerForm::SaveAsCmdExecute(QObject* Sender)
{
    if (CheckOp(drDontSaveReport))
        SaveFile(true, Sender == this);
}

void TpgnDesignerForm::UpdateRecentFiles(const QString& NewFile)
{
    if (!NewFile.isEmpty()) {
        // Reopening a listed file moves it to the end instead of listing it twice.
        const int i = FRecentFiles.IndexOf(NewFile);
        if (i >= 0)
            FRecentFiles.Delete(i);
        FRecentFiles.Add(NewFile);
    }
    // At most 8 names are kept, dropping the oldest from index 0.
    while (FRecentFiles.Count() > 8)
        FRecentFiles.Delete(0);
    // Each update replaces the items of the one before, at the end of the File menu.
    for (QAction* a : FRecentItems)
        delete a;
    FRecentItems.clear();
    // The list above is kept either way; menu items are rebuilt only when CheckOp passes.
    if (!CheckOp(drDontShowRecentFiles))
        return;
    // Walking from the end puts the newest file first in the menu.
    for (int i = FRecentFiles.Count() - 1; i >= 0; --i) {
        const QString name = FRecentFiles.Strings(i);
        QAction* a = FFileMenu->addAction(name);
        a->setData(100);
        connect(a, &QAction::triggered, this, [this, name] { Guarded([this, name] { OpenRecentFile(name); }); });
        FRecentItems.push_back(a);
    }
}

void TpgnDesignerForm::GetTemplateList(rtl::StringList& List)
{
    List.Clear();
    TpgnDesigner* comp = pgnDesignerComponent();
    if (comp && comp->OnGetTemplateList) {
        comp->OnGetTemplateList(List);
        return;
    }
    // A blank or "." template path falls back to the application folder, or to the current
    // directory without a report.
    QString dir = FTemplatePath;
    if (dir.trimmed().isEmpty() || dir.trimmed() == QStringLiteral("."))
        dir = FRep ? FRep->GetApplicationFolder() : QDir::currentPath();
    dir = NormalDir(dir);
    // Hidden and system files are included and the order is the directory's own, since nothing is
    // sorted.
    const QStringList entries = QDir(dir).entryList(QStringList{QStringLiteral("*.") + FTemplateExt},
                                                    QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& e : entries)
        List.Add(dir + e);
}

QString TpgnDesignerForm::NormalDir(const QString& Dir)
{
    // Examples: "" and "C:" come back unchanged, a lone letter "c" becomes "c:/", and "reports"
    // becomes "reports/".
    if (Dir.isEmpty() || Dir.endsWith(QLatin1Char('/')) || Dir.endsWith(QLatin1Char(':')))
        return Dir;
    if (Dir.size() == 1 && Dir[0].toUpper() >= QLatin1Char('A') && Dir[0].toUpper() <= QLatin1Char('Z'))
        return Dir + QStringLiteral(":/");
    return Dir + QLatin1Char('/');
}

// ---- pages ----

void TpgnDesignerForm::NewPageCmdExecute()
{
    if (!CheckOp(drDontCreatePage) || !FRep)
        return;
    Lock();
    // A dot-matrix report gets a dot-matrix page so its new page matches the others.
    TpgnReportPage* page = FRep->DotMatrixReport() ? new TpgnDMPPage(FRep) : new TpgnReportPage(FRep);
    // FPage is set before the reload, which is then given the index of the new last page.
    FPage = page;
    page->CreateUniqueName();
    page->SetDefaults();
    ReloadPages(FRep->PagesCount() - 1);
    SetModified(true);
}

void TpgnDesignerForm::NewDialogCmdExecute()
{
    if (!CheckOp(drDontCreatePage) || !FRep)
        return;
    Lock();
    auto* page = new TpgnDialogPage(FRep);
    FPage = page;
    page->CreateUniqueName();
    page->SetBounds(265, 150, 300, 200);
    if (TpgnDesigner* comp = pgnDesignerComponent()) {
        page->Font()->Assign(comp->DefaultFont());
    }
    ReloadPages(FRep->PagesCount() - 1);
    SetModified(true);
}

bool TpgnDesignerForm::CanDeletePage() const
{
    if (!CheckOp(drDontDeletePage) || !FRep || !FPage)
        return false;
    // The data page and inherited pages are never deletable.
    if (dynamic_cast<TpgnDataPage*>(FPage) || FPage->IsAncestor())
        return false;
    // Report pages only: a report built in code may hold its data sets beside its pages.
    int reportPages = 0;
    for (int i = 0; i < FRep->PagesCount(); ++i)
        reportPages += dynamic_cast<TpgnReportPage*>(FRep->Pages(i)) != nullptr;
    // Non-report pages such as dialogs can always go; a report page only while another report page
    // remains, so with a data page and two report pages either report page may be deleted.
    return !dynamic_cast<TpgnReportPage*>(FPage) || reportPages > 1;
}

void TpgnDesignerForm::DeletePageCmdExecute()
{
    if (!CanDeletePage())
        return;
    TpgnPage* page = FPage;
    Lock();
    // FPage is cleared before the delete so it never points at the freed page.
    FPage = nullptr;
    // A page that belongs to a sub-report also deletes that sub-report object before the page
    // itself is deleted.
    if (auto* rp = dynamic_cast<TpgnReportPage*>(page); rp && rp->IsSubReport())
        delete rp->SubReport();
    delete page;
    ReloadPages(-2);
    SetModified(true);
}
