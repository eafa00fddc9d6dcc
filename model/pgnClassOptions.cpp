/*
 * Gives the report's option records and its data-set list their published property tables, their
 * reset and copy behaviour, and a few services. Each enumeration function builds a name table
 * once, which the property tables use to read and write enumeration and set values by name. Each
 * options class pairs staticClassInfo (names, accessors, defaults) with Clear, which resets the
 * fields it lists, and Assign, which copies fields from a source of the same class. Report options
 * also keep the picture as PNG bytes through DefineProperties and ask for the report password on
 * the application's thread. The data-set collection holds items that point to a data set;
 * Initialize binds each one to the report before initialising it, and Finalize finalises them.
 */
#include "model/pgnClass.h"
#include "model/pgnClassOptions.h"

#include "model/pgnPassw.h"
#include "model/pgnRes.h"
#include "model/pgnUtils.h"
#include "platform/Canvas.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QThread>

// ---- enumerations ----

const rtl::EnumInfo& TpgnSilentModeInfo()
{
    // Built on the first call only; C++ makes the initialisation of a function-local static happen
    // once, even when several threads call at the same time.
    static const rtl::EnumInfo info(QStringLiteral("TpgnSilentMode"),
                                    {QStringLiteral("simMessageBoxes"), QStringLiteral("simSilent"),
                                     QStringLiteral("simReThrow")});
    return info;
}

const rtl::EnumInfo& TpgnPreviewButtonInfo()
{
    // AllButtons treats every value up to pbClose as a button, so a name added after pbClose would
    // be left out of the default Buttons mask.
    static const rtl::EnumInfo info(
        QStringLiteral("TpgnPreviewButton"),
        {QStringLiteral("pbPrint"), QStringLiteral("pbLoad"), QStringLiteral("pbSave"), QStringLiteral("pbExport"),
         QStringLiteral("pbZoom"), QStringLiteral("pbFullScreen"), QStringLiteral("pbOutline"),
         QStringLiteral("pbThumbnails"), QStringLiteral("pbPageSetup"), QStringLiteral("pbEdit"),
         QStringLiteral("pbNavigator"), QStringLiteral("pbClose")});
    return info;
}

const rtl::EnumInfo& TpgnZoomModeInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnZoomMode"),
                                    {QStringLiteral("zmDefault"), QStringLiteral("zmWholePage"),
                                     QStringLiteral("zmPageWidth"), QStringLiteral("zmManyPages")});
    return info;
}

const rtl::EnumInfo& TpgnPrintModeInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnPrintMode"),
                                    {QStringLiteral("pmDefault"), QStringLiteral("pmSplit"),
                                     QStringLiteral("pmJoin"), QStringLiteral("pmScale")});
    return info;
}

const rtl::EnumInfo& TpgnPrintPagesInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnPrintPages"),
                                    {QStringLiteral("ppAll"), QStringLiteral("ppOdd"), QStringLiteral("ppEven")});
    return info;
}

const rtl::EnumInfo& TpgnDuplexModeInfo()
{
    static const rtl::EnumInfo info(QStringLiteral("TpgnDuplexMode"),
                                    {QStringLiteral("dmNone"), QStringLiteral("dmVertical"),
                                     QStringLiteral("dmHorizontal"), QStringLiteral("dmSimplex")});
    return info;
}

// ---- the report's services ----

TpgnComponent* pgnReportComponent(IpgnReport* Report)
{
    // Gives nullptr when Report is nullptr or its object is not a TpgnComponent, so callers must
    // check the result.
    return dynamic_cast<TpgnComponent*>(Report);
}

// ---- engine options ----

const rtl::ClassInfo& TpgnEngineOptions::staticClassInfo()
{
    using T = TpgnEngineOptions;
    // Each .def(...) gives the default of the property declared just before it; booleans take 1 or
    // 0. TempDir has no default. SilentMode and NewSilentMode are published side by side, the
    // second as an enumeration.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<T>(QStringLiteral("TpgnEngineOptions"), &rtl::Persistent::staticClassInfo())
            .boolean(QStringLiteral("ConvertNulls"), &T::ConvertNulls, &T::SetConvertNulls)
            .def(1)
            .boolean(QStringLiteral("DoublePass"), &T::DoublePass, &T::SetDoublePass)
            .def(0)
            .integer(QStringLiteral("MaxMemSize"), &T::MaxMemSize, &T::SetMaxMemSize)
            .def(10)
            .boolean(QStringLiteral("PrintIfEmpty"), &T::PrintIfEmpty, &T::SetPrintIfEmpty)
            .def(1)
            .boolean(QStringLiteral("SilentMode"), &T::SilentMode, &T::SetSilentMode)
            .def(0)
            .enumeration(QStringLiteral("NewSilentMode"), &T::NewSilentMode, &T::SetNewSilentMode,
                         TpgnSilentModeInfo())
            .def(simMessageBoxes)
            .string(QStringLiteral("TempDir"), &T::TempDir, &T::SetTempDir)
            .boolean(QStringLiteral("UseFileCache"), &T::UseFileCache, &T::SetUseFileCache)
            .def(0)
            .boolean(QStringLiteral("IgnoreDevByZero"), &T::IgnoreDevByZero, &T::SetIgnoreDevByZero)
            .def(0)
            .build();
    return info;
}

// Resets only ConvertNulls, DoublePass and IgnoreDevByZero; MaxMemSize, PrintIfEmpty, the silent
// mode, TempDir and UseFileCache keep their values.
void TpgnEngineOptions::Clear()
{
    FConvertNulls = true;
    FDoublePass = false;
    FIgnoreDevByZero = false;
}

void TpgnEngineOptions::Assign(const rtl::Persistent* Source)
{
    // A source of another class, nullptr or the object itself leaves every field unchanged.
    const auto* s = dynamic_cast<const TpgnEngineOptions*>(Source);
    if (!s || s == this)
        return;
    FConvertNulls = s->FConvertNulls;
    FDoublePass = s->FDoublePass;
    FMaxMemSize = s->FMaxMemSize;
    FPrintIfEmpty = s->FPrintIfEmpty;
    FNewSilentMode = s->FNewSilentMode;
    FTempDir = s->FTempDir;
    FUseFileCache = s->FUseFileCache;
    FIgnoreDevByZero = s->FIgnoreDevByZero;
}

// ---- preview options ----

TpgnPreviewButtons TpgnPreviewOptions::AllButtons()
{
    // A mask with one bit for each value from 0 to pbClose. Example: if pbClose is 11, the twelfth
    // name, (1 << 12) - 1 is 0xFFF, bits 0 to 11.
    return TpgnPreviewButtons::FromMask((1u << (pbClose + 1)) - 1);
}

const rtl::ClassInfo& TpgnPreviewOptions::staticClassInfo()
{
    using T = TpgnPreviewOptions;
    // The Buttons default is AllButtons' mask, so by default every button is shown. Zoom is
    // declared without a default.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<T>(QStringLiteral("TpgnPreviewOptions"), &rtl::Persistent::staticClassInfo())
            .boolean(QStringLiteral("AllowEdit"), &T::AllowEdit, &T::SetAllowEdit)
            .def(1)
            .set(QStringLiteral("Buttons"), &T::Buttons, &T::SetButtons, TpgnPreviewButtonInfo(),
                 QStringLiteral("TpgnPreviewButtons"))
            .def(AllButtons().Mask())
            .boolean(QStringLiteral("DoubleBuffered"), &T::DoubleBuffered, &T::SetDoubleBuffered)
            .def(1)
            .boolean(QStringLiteral("Maximized"), &T::Maximized, &T::SetMaximized)
            .def(1)
            .boolean(QStringLiteral("MDIChild"), &T::MDIChild, &T::SetMDIChild)
            .def(0)
            .boolean(QStringLiteral("Modal"), &T::Modal, &T::SetModal)
            .def(1)
            .boolean(QStringLiteral("OutlineExpand"), &T::OutlineExpand, &T::SetOutlineExpand)
            .def(1)
            .boolean(QStringLiteral("OutlineVisible"), &T::OutlineVisible, &T::SetOutlineVisible)
            .def(0)
            .integer(QStringLiteral("OutlineWidth"), &T::OutlineWidth, &T::SetOutlineWidth)
            .def(120)
            .integer(QStringLiteral("PagesInCache"), &T::PagesInCache, &T::SetPagesInCache)
            .def(50)
            .boolean(QStringLiteral("ShowCaptions"), &T::ShowCaptions, &T::SetShowCaptions)
            .def(0)
            .boolean(QStringLiteral("ThumbnailVisible"), &T::ThumbnailVisible, &T::SetThumbnailVisible)
            .def(0)
            .float64(QStringLiteral("Zoom"), &T::Zoom, &T::SetZoom)
            .enumeration(QStringLiteral("ZoomMode"), &T::ZoomMode, &T::SetZoomMode, TpgnZoomModeInfo())
            .def(zmDefault)
            .boolean(QStringLiteral("PictureCacheInFile"), &T::PictureCacheInFile, &T::SetPictureCacheInFile)
            .def(0)
            .build();
    return info;
}

// Resets only the outline, page cache and thumbnail fields; every other preview option keeps its
// value.
void TpgnPreviewOptions::Clear()
{
    FOutlineExpand = true;
    FOutlineVisible = false;
    FOutlineWidth = 120;
    FPagesInCache = 50;
    FThumbnailVisible = false;
}

void TpgnPreviewOptions::Assign(const rtl::Persistent* Source)
{
    // FRTLPreview is copied even though the table above does not publish it.
    const auto* s = dynamic_cast<const TpgnPreviewOptions*>(Source);
    if (!s || s == this)
        return;
    FAllowEdit = s->FAllowEdit;
    FButtons = s->FButtons;
    FDoubleBuffered = s->FDoubleBuffered;
    FMaximized = s->FMaximized;
    FMDIChild = s->FMDIChild;
    FModal = s->FModal;
    FOutlineExpand = s->FOutlineExpand;
    FOutlineVisible = s->FOutlineVisible;
    FOutlineWidth = s->FOutlineWidth;
    FPagesInCache = s->FPagesInCache;
    FShowCaptions = s->FShowCaptions;
    FThumbnailVisible = s->FThumbnailVisible;
    FZoom = s->FZoom;
    FZoomMode = s->FZoomMode;
    FPictureCacheInFile = s->FPictureCacheInFile;
    FRTLPreview = s->FRTLPreview;
}

// ---- print options ----

const rtl::ClassInfo& TpgnPrintOptions::staticClassInfo()
{
    using T = TpgnPrintOptions;
    // SwapPageSize is marked stored(false): it stays readable and writable through the table, but
    // is not kept in files. PageNumbers and Printer have no default.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<T>(QStringLiteral("TpgnPrintOptions"), &rtl::Persistent::staticClassInfo())
            .integer(QStringLiteral("Copies"), &T::Copies, &T::SetCopies)
            .def(1)
            .boolean(QStringLiteral("Collate"), &T::Collate, &T::SetCollate)
            .def(1)
            .string(QStringLiteral("PageNumbers"), &T::PageNumbers, &T::SetPageNumbers)
            .integer(QStringLiteral("PagesOnSheet"), &T::PagesOnSheet, &T::SetPagesOnSheet)
            .def(0)
            .string(QStringLiteral("Printer"), &T::Printer, &T::SetPrinter)
            .enumeration(QStringLiteral("PrintMode"), &T::PrintMode, &T::SetPrintMode, TpgnPrintModeInfo())
            .def(pmDefault)
            .integer(QStringLiteral("PrintOnSheet"), &T::PrintOnSheet, &T::SetPrintOnSheet)
            .def(0)
            .enumeration(QStringLiteral("PrintPages"), &T::PrintPages, &T::SetPrintPages, TpgnPrintPagesInfo())
            .def(ppAll)
            .boolean(QStringLiteral("Reverse"), &T::Reverse, &T::SetReverse)
            .def(0)
            .boolean(QStringLiteral("ShowDialog"), &T::ShowDialog, &T::SetShowDialog)
            .def(1)
            .boolean(QStringLiteral("SwapPageSize"), &T::SwapPageSize, &T::SetSwapPageSize)
            .stored(false)
            .enumeration(QStringLiteral("Duplex"), &T::Duplex, &T::SetDuplex, TpgnDuplexModeInfo())
            .def(dmNone)
            .integer(QStringLiteral("SplicingLine"), &T::SplicingLine, &T::SetSplicingLine)
            .def(3)
            .build();
    return info;
}

// Printer goes back to the resource text "prDefault" rather than to an empty name, matching what
// SetPrinter stores for an empty value.
void TpgnPrintOptions::Clear()
{
    FCopies = 1;
    FCollate = true;
    FPageNumbers.clear();
    FPagesOnSheet = 0;
    FPrinter = pgnResources().Get(QStringLiteral("prDefault"));
    FPrintMode = pmDefault;
    FPrintOnSheet = 0;
    FPrintPages = ppAll;
    FReverse = false;
    FShowDialog = true;
    FDuplex = dmNone;
    FSplicingLine = 3;
}

void TpgnPrintOptions::SetPrinter(const QString& Value)
{
    // No name means the current printer, as the default text does; kept as that text, because a
    // file leaves an empty name out and reading it back gives the default text.
    FPrinter = Value.isEmpty() ? pgnResources().Get(QStringLiteral("prDefault")) : Value;
}

// Printer is copied as the source stores it, without passing through SetPrinter, so the source's
// text, default or not, is kept.
void TpgnPrintOptions::Assign(const rtl::Persistent* Source)
{
    const auto* s = dynamic_cast<const TpgnPrintOptions*>(Source);
    if (!s || s == this)
        return;
    FCopies = s->FCopies;
    FCollate = s->FCollate;
    FPageNumbers = s->FPageNumbers;
    FPrinter = s->FPrinter;
    FPrintMode = s->FPrintMode;
    FPrintOnSheet = s->FPrintOnSheet;
    FPrintPages = s->FPrintPages;
    FReverse = s->FReverse;
    FShowDialog = s->FShowDialog;
    FSplicingLine = s->FSplicingLine;
}

// ---- report options ----

const rtl::ClassInfo& TpgnReportOptions::staticClassInfo()
{
    using T = TpgnReportOptions;
    // Description has no setter; the lambda hands the table the list itself by reference, so
    // reading a file fills it in place. CreateDate and LastChange are doubles tagged with the
    // TDateTime type name.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<T>(QStringLiteral("TpgnReportOptions"), &rtl::Persistent::staticClassInfo())
            .string(QStringLiteral("Author"), &T::Author, &T::SetAuthor)
            .boolean(QStringLiteral("Compressed"), &T::Compressed, &T::SetCompressed)
            .def(0)
            .float64(QStringLiteral("CreateDate"), &T::CreateDate, &T::SetCreateDate, QStringLiteral("TDateTime"))
            .stringList(QStringLiteral("Description"), [](T& o) -> rtl::StringList& { return o.Description(); })
            .string(QStringLiteral("InitString"), &T::InitString, &T::SetInitString)
            .string(QStringLiteral("Name"), &T::Name, &T::SetName)
            .float64(QStringLiteral("LastChange"), &T::LastChange, &T::SetLastChange, QStringLiteral("TDateTime"))
            .string(QStringLiteral("Password"), &T::Password, &T::SetPassword)
            // Published for the inspector's picture editor; files keep it where they always have,
            // in the record's non-published data ("Picture", PNG bytes).
            .subObject(QStringLiteral("Picture"), &T::Picture, &T::SetPicture, TBitmap::staticClassInfo())
            .stored(false)
            .string(QStringLiteral("VersionBuild"), &T::VersionBuild, &T::SetVersionBuild)
            .string(QStringLiteral("VersionMajor"), &T::VersionMajor, &T::SetVersionMajor)
            .string(QStringLiteral("VersionMinor"), &T::VersionMinor, &T::SetVersionMinor)
            .string(QStringLiteral("VersionRelease"), &T::VersionRelease, &T::SetVersionRelease)
            .boolean(QStringLiteral("IsFMXReport"), &T::IsFMXReport, &T::SetIsFMXReport)
            .def(1)
            .build();
    return info;
}

// LastChange starts equal to CreateDate. FPicture is non-null from here on, because every path
// that replaces it puts a new empty bitmap in its place, so the other methods use it without
// checks.
TpgnReportOptions::TpgnReportOptions(IpgnReport* AReport)
    : FReport(AReport), FCreateDate(rtl::Now()), FLastChange(FCreateDate), FPicture(std::make_unique<TBitmap>())
{}

TpgnReportOptions::~TpgnReportOptions() = default;

// With FInfo set, the descriptive fields (author, compression, dates, description, picture,
// version parts) survive a Clear. The connection name, init string, name and both passwords are
// cleared in either case.
void TpgnReportOptions::Clear()
{
    if (!FInfo) {
        FAuthor.clear();
        FCompressed = false;
        FCreateDate = rtl::Now();
        FDescription.Clear();
        FLastChange = rtl::Now();
        FPicture = std::make_unique<TBitmap>();
        FVersionBuild.clear();
        FVersionMajor.clear();
        FVersionMinor.clear();
        FVersionRelease.clear();
    }
    FConnectionName.clear();
    FInitString.clear();
    FName.clear();
    FPassword.clear();
    FPrevPassword.clear();
}

// Same object: nothing happens. A null or empty source replaces the bitmap with a fresh empty one.
// Otherwise a deep copy of the source image (QImage::copy) goes into the existing bitmap, so later
// changes to the source do not reach it.
void TpgnReportOptions::SetPicture(const TBitmap* Value)
{
    if (Value == FPicture.get())
        return;
    if (!Value || Value->IsEmpty())
        FPicture = std::make_unique<TBitmap>();
    else
        FPicture->Assign(Value->Image().copy());
}

void TpgnReportOptions::Assign(const rtl::Persistent* Source)
{
    const auto* s = dynamic_cast<const TpgnReportOptions*>(Source);
    if (!s || s == this)
        return;
    FAuthor = s->FAuthor;
    FCompressed = s->FCompressed;
    FCreateDate = s->FCreateDate;
    FDescription.Assign(s->FDescription);
    FInitString = s->FInitString;
    FLastChange = s->FLastChange;
    FName = s->FName;
    FPassword = s->FPassword;
    // Goes through SetPicture so the picture is copied rather than shared, and an empty source
    // picture clears this one.
    SetPicture(s->FPicture.get());
    FVersionBuild = s->FVersionBuild;
    FVersionMajor = s->FVersionMajor;
    FVersionMinor = s->FVersionMinor;
    FVersionRelease = s->FVersionRelease;
}

// The picture is written only when there is something to write. Without an ancestor that means a
// non-empty picture. When the filer has a TpgnReportOptions ancestor, it means the image differs
// from the ancestor's, so an inherited report whose picture equals its ancestor's writes none.
void TpgnReportOptions::DefineProperties(rtl::Filer& Filer)
{
    rtl::Persistent::DefineProperties(Filer);
    bool hasData = !FPicture->IsEmpty();
    if (const auto* ancestor = dynamic_cast<const TpgnReportOptions*>(Filer.Ancestor()))
        hasData = ancestor->FPicture->Image() != FPicture->Image();
    Filer.DefineBinaryProperty(
        QStringLiteral("Picture"),
        [this](const QByteArray& Data) {
            // Data that is no picture leaves the picture as it was.
            QImage image;
            // Empty data clears the picture; bytes that do not load as PNG leave it unchanged.
            if (Data.isEmpty())
                FPicture = std::make_unique<TBitmap>();
            else if (image.loadFromData(Data, "PNG"))
                FPicture->Assign(image);
        },
        [this] {
            // An empty picture gives empty bytes, which the reader above turns back into an empty
            // picture.
            QByteArray bytes;
            if (!FPicture->IsEmpty()) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                FPicture->Image().save(&buffer, "PNG");
            }
            return bytes;
        },
        hasData);
}

// True with no password, or when the password equals one already accepted (FPrevPassword) or
// FHiddenPassword. Otherwise the user is asked, on the application's thread only. A wrong entry, a
// cancel, or any other thread records an error, passes it to the common error handler and returns
// false.
bool TpgnReportOptions::CheckPassword()
{
    if (FPassword.isEmpty() || FPassword == FPrevPassword || FPassword == FHiddenPassword)
        return true;

    bool accepted = false;
    // A window can only be made in the application's own thread; elsewhere nobody can answer.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication, for example in a console program, or off its thread, no form is
    // shown and the check fails.
    if (app && QThread::currentThread() == app->thread()) {
        TpgnPasswordForm form;
        // A correct entry is remembered in FPrevPassword, so later checks of the same password
        // pass without asking again.
        if (form.ShowModal() == mrOk && form.PasswordE->text() == FPassword) {
            FPrevPassword = FPassword;
            accepted = true;
        }
        // The typed text is wiped from the edit before the form goes away.
        form.PasswordE->clear();
    }
    if (accepted)
        return true;

    // Without a report the failure is reported only by the false result.
    if (FReport) {
        rtl::StringList& errors = FReport->Errors();
        errors.Add(pgnResources().Get(QStringLiteral("Invalid password")));
        // The message is the "clErrors" text, CR LF, then every error in the report's list, not
        // only the password error just added.
        pgnCommonErrorHandler(FReport, pgnResources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                                           errors.Text());
    }
    return false;
}

// ---- data-set collections ----

const rtl::ClassInfo& TpgnDataSetItem::staticClassInfo()
{
    using T = TpgnDataSetItem;
    // The data set is published both as a component reference and by name; the name setter below
    // resolves it against the report.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<T>(QStringLiteral("TpgnDataSetItem"), &rtl::CollectionItem::staticClassInfo())
            .component(QStringLiteral("DataSet"), &T::DataSet, &T::SetDataSet, TpgnDataSet::staticClassInfo())
            .string(QStringLiteral("DataSetName"), &T::DataSetName, &T::SetDataSetName)
            .build();
    return info;
}

void TpgnDataSetItem::SetDataSetName(const QString& Value)
{
    TpgnReportDataSets* list = DataSets();
    // An item that is not in a TpgnReportDataSets resolves the name with a null report.
    FDataSet.SetName(Value, list ? list->Report() : nullptr);
}

void TpgnDataSetItem::Assign(const rtl::Persistent* Source)
{
    const auto* item = dynamic_cast<const TpgnDataSetItem*>(Source);
    // A source that is not a data-set item is handed to the base class's Assign.
    if (!item) {
        rtl::CollectionItem::Assign(Source);
        return;
    }
    FDataSet = item->FDataSet;
}

TpgnReportDataSets* TpgnDataSetItem::DataSets() const
{
    return dynamic_cast<TpgnReportDataSets*>(GetCollection());
}

const rtl::ClassInfo& TpgnReportDataSets::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnReportDataSets>(QStringLiteral("TpgnReportDataSets"),
                                              &rtl::Collection::staticClassInfo())
            .build();
    return info;
}

// The factory makes every item the collection creates a TpgnDataSetItem, which the static_casts in
// Add and Items rely on.
TpgnReportDataSets::TpgnReportDataSets(TpgnComponent* AReport)
    : rtl::Collection([] { return std::make_unique<TpgnDataSetItem>(); }), FReport(AReport)
{}

TpgnDataSetItem* TpgnReportDataSets::Add(TpgnDataSet* DataSet)
{
    // The base Add creates the item with the factory above and appends it; then the data set is
    // set on it.
    auto* item = static_cast<TpgnDataSetItem*>(rtl::Collection::Add());
    item->SetDataSet(DataSet);
    return item;
}

TpgnDataSetItem* TpgnReportDataSets::Items(int Index) const
{
    return static_cast<TpgnDataSetItem*>(rtl::Collection::Items(Index));
}

// Returns the first item holding exactly this pointer; a nullptr argument finds the first item
// whose data set is unset.
TpgnDataSetItem* TpgnReportDataSets::Find(const TpgnDataSet* DataSet) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DataSet() == DataSet)
            return Items(i);
    return nullptr;
}

// Matches the data set's UserName regardless of case; items without a data set are skipped.
TpgnDataSetItem* TpgnReportDataSets::Find(const QString& Name) const
{
    for (int i = 0; i < Count(); ++i) {
        TpgnDataSetItem* item = Items(i);
        const TpgnDataSet* ds = item->DataSet();
        if (ds && ds->UserName().compare(Name, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

// Looks first for a data set with this user name, then for an item with no data set whose stored
// DataSetName matches regardless of case. Only the first match is deleted; with no match nothing
// changes.
void TpgnReportDataSets::Delete(const QString& Name)
{
    TpgnDataSetItem* item = Find(Name);
    for (int i = 0; !item && i < Count(); ++i)
        if (!Items(i)->DataSet() && Items(i)->DataSetName().compare(Name, Qt::CaseInsensitive) == 0)
            item = Items(i);
    if (item)
        rtl::Collection::Delete(item->Index());
}

// Each data set gets the report reference before its own Initialize, in collection order; items
// without a data set are skipped.
void TpgnReportDataSets::Initialize()
{
    for (int i = 0; i < Count(); ++i)
        if (TpgnDataSet* ds = Items(i)->DataSet()) {
            ds->SetReportRef(FReport);
            ds->Initialize();
        }
}

// Finalises the present data sets in the same order; the report references set by Initialize are
// left as they are.
void TpgnReportDataSets::Finalize()
{
    for (int i = 0; i < Count(); ++i)
        if (TpgnDataSet* ds = Items(i)->DataSet())
            ds->Finalize();
}
