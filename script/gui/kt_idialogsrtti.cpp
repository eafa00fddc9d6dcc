/*
 * Gives report scripts the common dialogs (open, save, print, printer setup) and the functions
 * MessageDlg, InputBox and InputQuery. Each dialog class describes its script-visible properties
 * in a lazily built class info. Its Execute copies those fields onto a Qt dialog, shows it through
 * platform::showModal, and on OK writes the user's choices back into the same fields. The module
 * constructor declares the enumerations, the dialog classes and the global functions. CallMethod
 * then routes Execute and the three functions by upper-case name, reading parameters through the
 * caller.
 */
#include "script/gui/kt_idialogsrtti.h"

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/PrintDialog.h"
#include "rtl/Exception.h"
#include "rtl/ObjectHandles.h"
#include "script/gui/kt_igraphicsrtti.h"
#include "script/kt_iinterpreter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

#include <optional>

using rtl::Variant;

namespace {

// Bits of the script sets TOpenOptions and TPrintDialogOptions.
constexpr int ofOverwritePrompt = 1 << 1;
// Each bit number equals the element's position in its names list. ofOverwritePrompt is element 1
// and ofAllowMultiSelect element 6 of kOpenOptions; poPrintToFile, poPageNums and poSelection are
// elements 0 to 2 of kPrintDialogOptions, and poDisablePrintToFile is element 5.
constexpr int ofAllowMultiSelect = 1 << 6;
constexpr int poPrintToFile = 1 << 0;
constexpr int poPageNums = 1 << 1;
constexpr int poSelection = 1 << 2;
constexpr int poDisablePrintToFile = 1 << 5;

// The names of the script sets TOpenOptions and TPrintDialogOptions, as registered.
constexpr const char* kOpenOptions =
    "ofReadOnly, ofOverwritePrompt, ofHideReadOnly,ofNoChangeDir, ofShowHelp, ofNoValidate, "
    "ofAllowMultiSelect,ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,ofShareAware, "
    "ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,ofNoLongNames, ofOldStyleDialog, "
    "ofNoDereferenceLinks, ofEnableIncludeNotify,ofEnableSizing";
constexpr const char* kPrintDialogOptions =
    "poPrintToFile, poPageNums, poSelection,poWarning, poHelp, poDisablePrintToFile";

// The elements of a set, so that an Options property takes the script's set values.
rtl::EnumInfo setElements(const char* Type, const char* Names)
{
    QStringList names = QString::fromLatin1(Names).split(u',');
    for (QString& n : names)
        n = n.trimmed();
    // Names are split on commas and trimmed, so lists with and without spaces after the commas
    // give the same elements. The element type is the set name without its last letter:
    // "TOpenOptions" gives "TOpenOption".
    return rtl::EnumInfo(QString::fromLatin1(Type).chopped(1), names); // TOpenOptions of TOpenOption
}

} // namespace

// ---- Dialogs ----

const rtl::ClassInfo& TktCommonDialog::staticClassInfo()
{
    // Built on the first call and kept as a function-local static. Later calls, including those
    // from the derived dialogs' builders, return the same object.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktCommonDialog>(QStringLiteral("TCommonDialog"), &rtl::Component::staticClassInfo()).build();
    return info;
}

const rtl::ClassInfo& TktOpenDialog::staticClassInfo()
{
    static const rtl::EnumInfo openOptions = setElements("TOpenOptions", kOpenOptions);
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktOpenDialog>(QStringLiteral("TOpenDialog"), &TktCommonDialog::staticClassInfo())
            .string(QStringLiteral("DefaultExt"), &TktOpenDialog::DefaultExt, &TktOpenDialog::SetDefaultExt)
            .string(QStringLiteral("FileName"), &TktOpenDialog::FileName, &TktOpenDialog::SetFileName)
            .stringList(QStringLiteral("Files"), &TktOpenDialog::Files)
            .string(QStringLiteral("Filter"), &TktOpenDialog::Filter, &TktOpenDialog::SetFilter)
            .integer(QStringLiteral("FilterIndex"), &TktOpenDialog::FilterIndex, &TktOpenDialog::SetFilterIndex)
            .string(QStringLiteral("InitialDir"), &TktOpenDialog::InitialDir, &TktOpenDialog::SetInitialDir)
            .set(QStringLiteral("Options"), &TktOpenDialog::Options, &TktOpenDialog::SetOptions, openOptions,
                 QStringLiteral("TOpenOptions"))
            .string(QStringLiteral("Title"), &TktOpenDialog::Title, &TktOpenDialog::SetTitle)
            .factory([](rtl::Component* AOwner) -> rtl::Persistent* { return new TktOpenDialog(AOwner); })
            .build();
    return info;
}

const rtl::ClassInfo& TktSaveDialog::staticClassInfo()
{
    // Adds no properties of its own. Its parent is TOpenDialog's class info, so it inherits
    // DefaultExt, FileName, Files, Filter and the rest.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktSaveDialog>(QStringLiteral("TSaveDialog"), &TktOpenDialog::staticClassInfo())
            .factory([](rtl::Component* AOwner) -> rtl::Persistent* { return new TktSaveDialog(AOwner); })
            .build();
    return info;
}

QStringList TktOpenDialog::NameFilters(const QString& Filter)
{
    QStringList result;
    // The filter is read as label/pattern pairs separated by '|'. "Text|*.txt;*.log|All|*.*" gives
    // "Text (*.txt *.log)" and "All (*.*)". An unpaired trailing label is dropped, and an empty
    // filter gives no entries.
    const QStringList parts = Filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        result << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.trimmed());
    }
    return result;
}

bool TktOpenDialog::Execute()
{
    QFileDialog dialog(nullptr, FTitle, FInitialDir);
    // Qt's own dialog, so that the modal hook can fill it in.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // FSave picks save mode, where any file name is accepted. Otherwise the dialog only accepts
    // existing files.
    dialog.setAcceptMode(FSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (FSave) {
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting only when the script set ofOverwritePrompt.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(FOptions & ofOverwritePrompt));
    } else {
        dialog.setFileMode((FOptions & ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    const QStringList filters = NameFilters(FFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex is 1-based, as in the script. A value of 0 or past the last filter leaves
        // Qt's default choice.
        if (FFilterIndex >= 1 && FFilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FFilterIndex - 1]);
    }
    if (!FDefaultExt.isEmpty())
        dialog.setDefaultSuffix(FDefaultExt);
    if (!FFileName.isEmpty())
        dialog.selectFile(FFileName);
    if (platform::showModal(dialog) != mrOk)
        return false;
    // On OK, Files is replaced by every selected file. FileName becomes the first of them, or
    // empty if none was selected. FilterIndex becomes the 1-based position of the chosen filter
    // and is left as it was when that filter is not among ours.
    const QStringList files = dialog.selectedFiles();
    FFiles.Clear();
    for (const QString& f : files)
        FFiles.Add(f);
    FFileName = files.value(0);
    if (const qsizetype i = filters.indexOf(dialog.selectedNameFilter()); i >= 0)
        FFilterIndex = static_cast<int>(i) + 1;
    return true;
}

const rtl::ClassInfo& TktPrintDialog::staticClassInfo()
{
    using C = TktPrintDialog;
    static const rtl::EnumInfo printOptions = setElements("TPrintDialogOptions", kPrintDialogOptions);
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<C>(QStringLiteral("TPrintDialog"), &TktCommonDialog::staticClassInfo())
            .boolean(QStringLiteral("Collate"), &C::Collate, &C::SetCollate)
            .integer(QStringLiteral("Copies"), &C::Copies, &C::SetCopies)
            .integer(QStringLiteral("FromPage"), &C::FromPage, &C::SetFromPage)
            .integer(QStringLiteral("MaxPage"), &C::MaxPage, &C::SetMaxPage)
            .integer(QStringLiteral("MinPage"), &C::MinPage, &C::SetMinPage)
            .set(QStringLiteral("Options"), &C::Options, &C::SetOptions, printOptions, QStringLiteral("TPrintDialogOptions"))
            .integer(QStringLiteral("PrintRange"), &C::PrintRange, &C::SetPrintRange, QStringLiteral("TPrintRange"))
            .boolean(QStringLiteral("PrintToFile"), &C::PrintToFile, &C::SetPrintToFile)
            .integer(QStringLiteral("ToPage"), &C::ToPage, &C::SetToPage)
            .factory([](rtl::Component* AOwner) -> rtl::Persistent* { return new TktPrintDialog(AOwner); })
            .build();
    return info;
}

bool TktPrintDialog::Execute()
{
    QPrinter printer;
    // A copy count below 1 is raised to 1 before the dialog sees it.
    printer.setCopyCount(std::max(FCopies, 1));
    printer.setCollateCopies(FCollate);
    QPrintDialog dialog(&printer);
    QAbstractPrintDialog::PrintDialogOptions options;
    // The print-to-file choice is offered only when poPrintToFile is set and poDisablePrintToFile
    // is clear.
    if ((FOptions & poPrintToFile) && !(FOptions & poDisablePrintToFile))
        options |= QAbstractPrintDialog::PrintToFile;
    if (FOptions & poPageNums)
        options |= QAbstractPrintDialog::PrintPageRange;
    if (FOptions & poSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    // Collating is always offered, whatever the script's options.
    options |= QAbstractPrintDialog::PrintCollateCopies;
    dialog.setOptions(options);
    // Page limits apply only when MinPage is at most MaxPage and MaxPage is positive. With Min 1
    // and Max 10, From 2 and To 5 preselect pages 2 to 5. From 0, or To 12, fails the nesting
    // test, and the whole span 1 to 10 is offered instead.
    if (FMinPage <= FMaxPage && FMaxPage > 0) {
        dialog.setMinMax(FMinPage, FMaxPage);
        // The range the script names, else every page it offers, bounds what the "Pages" list takes.
        if (FMinPage <= FFromPage && FFromPage <= FToPage && FToPage <= FMaxPage)
            dialog.setFromTo(FFromPage, FToPage);
        else
            platform::offerPageList(printer, FMinPage, FMaxPage);
    }
    const QAbstractPrintDialog::PrintRange ranges[] = {QAbstractPrintDialog::AllPages, QAbstractPrintDialog::Selection,
                                                       QAbstractPrintDialog::PageRange};
    // PrintRange follows TPrintRange's order: 0 prAllPages, 1 prSelection, 2 prPageNums. Values
    // outside 0 to 2 are clamped, so -1 shows all pages and 5 shows the page range.
    dialog.setPrintRange(ranges[std::clamp(FPrintRange, 0, 2)]);
    if (platform::showModal(dialog) != mrOk)
        return false;
    // The chosen range is written back as the same ordinals. Any other Qt range reads as 0.
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection: FPrintRange = 1; break;
    case QAbstractPrintDialog::PageRange: FPrintRange = 2; break;
    default: FPrintRange = 0; break;
    }
    // FromPage and ToPage are updated only when the user chose a page range.
    if (FPrintRange == 2) {
        FFromPage = dialog.fromPage();
        FToPage = dialog.toPage();
    }
    FCopies = printer.copyCount();
    FCollate = printer.collateCopies();
    // Print to file counts as chosen when Qt left an output file name on the printer.
    FPrintToFile = !printer.outputFileName().isEmpty();
    return true;
}

const rtl::ClassInfo& TktPrinterSetupDialog::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktPrinterSetupDialog>(QStringLiteral("TPrinterSetupDialog"),
                                                 &TktCommonDialog::staticClassInfo())
            .factory([](rtl::Component* AOwner) -> rtl::Persistent* { return new TktPrinterSetupDialog(AOwner); })
            .build();
    return info;
}

bool TktPrinterSetupDialog::Execute()
{
    // The printer exists only for this call. Execute reports only whether the user confirmed the
    // dialog.
    QPrinter printer;
    QPageSetupDialog dialog(&printer);
    return platform::showModal(dialog) == mrOk;
}

// ---- The module ----

namespace kt_idialogsrtti {

namespace {

// Execute is declared only on TCommonDialog, so CallMethod matches its calls against this one
// class info.
const rtl::ClassInfo* const kCommonDialog = &TktCommonDialog::staticClassInfo();

// The script's message types by ordinal, as the platform's.
TMsgDlgType messageTypeOf(int Value)
{
    // Ordinals follow the script's TMsgDlgType list, which starts at mtCustom. Values 1 to 4 map
    // to the named types, and 0 or anything out of range gives mtCustom.
    switch (Value) {
    case 1: return mtInformation;
    case 2: return mtWarning;
    case 3: return mtError;
    case 4: return mtConfirmation;
    default: return mtCustom;
    }
}

// The script's button bits (mbNone, mbOk, mbCancel, mbYes, mbNo, mbAbort, mbRetry, mbIgnore) as
// the platform's buttons of the same names; mbNone adds none.
TMsgDlgButtons buttonsOf(uint32_t Mask)
{
    const TMsgDlgBtn byBit[] = {mbOK, mbCancel, mbYes, mbNo, mbAbort, mbRetry, mbIgnore};
    TMsgDlgButtons result;
    // Bit 0 is mbNone and is skipped, and bits 1 to 7 map in order onto byBit. A mask with bits 1
    // and 2 set (6) gives OK and Cancel; a mask of 1 gives no buttons.
    for (int bit = 1; bit <= 7; ++bit)
        if (Mask & (1u << bit))
            result = TMsgDlgButtons::fromBits(result.bits() | TMsgDlgButtons{byBit[bit - 1]}.bits());
    return result;
}

QString captionOf(TMsgDlgType Type)
{
    switch (Type) {
    case mtError: return platform::caption(QStringLiteral("mbError"));
    case mtInformation: return platform::caption(QStringLiteral("mbInfo"));
    case mtConfirmation: return platform::caption(QStringLiteral("mbConfirm"));
    case mtWarning: return QStringLiteral("Warning");
    case mtCustom: break;
    }
    // Custom messages take the application's name as their caption.
    return QCoreApplication::applicationName();
}

// Shows an input box; the text, or nothing when it was cancelled.
std::optional<QString> inputText(const QString& Caption, const QString& Prompt, const QString& Default)
{
    QInputDialog dialog;
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(Caption);
    dialog.setLabelText(Prompt);
    dialog.setTextValue(Default);
    // Any result other than OK, including closing the box, counts as cancelled.
    if (platform::showModal(dialog) != mrOk)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    TktScript* s = AScript;
    const auto call = CallMethodHandler();
    // The entries flagged true are the set types: TOpenOptions, TColorDialogOptions,
    // TFontDialogOptions, TPrintDialogOptions and TMsgDlgButtons. The others are plain
    // enumerations.
    const TktEnumDecl enums[] = {
        {true, "TOpenOptions", kOpenOptions},
        {false, "TFileEditStyle", "fsEdit, fsComboBox"},
        {true, "TColorDialogOptions", "cdFullOpen, cdPreventFullOpen, cdShowHelp,cdSolidColor, cdAnyColor"},
        {true, "TFontDialogOptions",
         "fdAnsiOnly, fdTrueTypeOnly, fdEffects,fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, fdNoOEMFonts,"
         "fdNoSimulations, fdNoSizeSel, fdNoStyleSel,  fdNoVectorFonts,fdShowHelp, fdWysiwyg, fdLimitSize, "
         "fdScalableOnly, fdApplyButton"},
        {false, "TFontDialogDevice", "fdScreen, fdPrinter, fdBoth"},
        {false, "TPrintRange", "prAllPages, prSelection, prPageNums"},
        {true, "TPrintDialogOptions", kPrintDialogOptions},
        {false, "TMsgDlgType", "mtCustom, mtInformation, mtWarning, mtError, mtConfirmation"},
        {true, "TMsgDlgButtons", "mbNone, mbOk, mbCancel, mbYes, mbNo, mbAbort, mbRetry, mbIgnore"},
    };
    ktAddEnums(s, enums);
    // Execute is attached only here. The four dialog classes below are added with TCommonDialog as
    // parent.
    if (TktClassVariable* c = s->AddClass(kCommonDialog, QStringLiteral("TComponent")))
        c->AddMethod(QStringLiteral("function Execute: Boolean"), call);
    s->AddClass(&TktOpenDialog::staticClassInfo(), QStringLiteral("TCommonDialog"));
    s->AddClass(&TktSaveDialog::staticClassInfo(), QStringLiteral("TCommonDialog"));
    // Scripts reach Execute of these two as well.
    s->AddClass(&TktPrintDialog::staticClassInfo(), QStringLiteral("TCommonDialog"));
    s->AddClass(&TktPrinterSetupDialog::staticClassInfo(), QStringLiteral("TCommonDialog"));
    const QString category = QStringLiteral("ctOther");
    // These three are script-level functions with no class. CallMethod serves them in its branch
    // for a null class type.
    s->AddMethod(QStringLiteral("function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
                                "HelpCtx: Longint): Integer"),
                 call, category);
    s->AddMethod(QStringLiteral("function InputBox(ACaption, APrompt, ADefault: string): string"), call, category);
    s->AddMethod(QStringLiteral("function InputQuery(ACaption, APrompt: string; var Value: string): Boolean"), call,
                 category);
}

Variant TFunctions::CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                               TktMethodHelper* Caller)
{
    const QString& n = MethodName;
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    // A handle that does not resolve to a TktCommonDialog throws "Method called on nil" before any
    // name is checked.
    if (ClassType == kCommonDialog) {
        auto* dialog = rtl::ObjectHandles::objectAs<TktCommonDialog>(Instance);
        if (!dialog)
            throw rtl::EInvalidHandle(QStringLiteral("Method called on nil"));
        if (n == QLatin1String("EXECUTE"))
            return Variant(dialog->Execute());
    } else if (!ClassType) {
        if (n == QLatin1String("MESSAGEDLG")) {
            // Parameter 0 is the text, 1 the type ordinal and 2 the button set. HelpCtx, parameter
            // 3, is not read. The caption follows the type, so an error box with ordinal 3 takes
            // the "mbError" caption.
            const TMsgDlgType type = messageTypeOf(p(1).toInt());
            return Variant(
                platform::messageDlg(type, captionOf(type), p(0).toString(), buttonsOf(ktSetMaskOf(p(2), false))));
        }
        if (n == QLatin1String("INPUTBOX")) {
            const QString fallback = p(2).toString();
            // A cancelled InputBox returns the default text it was given.
            return Variant(inputText(p(0).toString(), p(1).toString(), fallback).value_or(fallback));
        }
        if (n == QLatin1String("INPUTQUERY")) {
            const std::optional<QString> text = inputText(p(0).toString(), p(1).toString(), p(2).toString());
            // The var parameter is written only on OK, so a cancelled query leaves the script's
            // variable as it was.
            if (text)
                Caller->SetVParam(2, Variant(*text));
            return Variant(text.has_value());
        }
    }
    // Names this module does not serve, and classes other than TCommonDialog, get 0.
    return Variant(0);
}

void Register()
{
    // Added under kModuleName at the dialogs rank. Unregister removes the module by that same
    // name.
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankDialogs);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace kt_idialogsrtti
