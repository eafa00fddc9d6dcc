#pragma once

// The scripts' common dialogs: TOpenDialog and TSaveDialog over QFileDialog, TPrintDialog and
// TPrinterSetupDialog over Qt's print and page setup dialogs, and the global
// functions MessageDlg, InputBox and InputQuery. Every dialog is shown through the platform's
// hooks (platform::showModal, platform::messageDlg), so tests and headless runs answer it.
//
// Message types and buttons map to the platform's by name: the script's mtWarning is the
// platform's mtWarning whatever their ordinals, [mbYes, mbNo] shows Yes and No, and mbNone adds
// no button.

#include "rtl/Reflection.h"
#include "script/kt_iinterpreterModules.h"

#include <QStringList>

// "TCommonDialog": a dialog a script makes and shows with Execute.
class TktCommonDialog : public rtl::Component
{
    RTL_DECLARE_CLASS(TktCommonDialog)
public:
    using rtl::Component::Component;
    // Shows the dialog; whether the user confirmed it.
    virtual bool Execute() = 0;
};

// "TOpenDialog" and "TSaveDialog": a file dialog. Filter is written "Text files|*.txt|All|*";
// FilterIndex counts from 1. Options is the set TOpenOptions (ofAllowMultiSelect lets several
// files be chosen, ofFileMustExist and ofPathMustExist only existing ones, ofOverwritePrompt
// asks before a save replaces a file).
class TktOpenDialog : public TktCommonDialog
{
    RTL_DECLARE_CLASS(TktOpenDialog)
public:
    explicit TktOpenDialog(rtl::Component* AOwner, bool Save = false) : TktCommonDialog(AOwner), FSave(Save) {}
    bool Execute() override;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }
    rtl::StringList& Files() { return FFiles; }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& Value) { FFilter = Value; }
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int Value) { FFilterIndex = Value; }
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& Value) { FInitialDir = Value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& Value) { FDefaultExt = Value; }
    int Options() const { return FOptions; }
    void SetOptions(int Value) { FOptions = Value; }

    // Qt's name filters of a filter text ("Text files (*.txt)").
    static QStringList NameFilters(const QString& Filter);

private:
    bool FSave;
    QString FFileName;
    rtl::StringList FFiles;
    QString FFilter;
    int FFilterIndex = 1;
    QString FInitialDir;
    QString FTitle;
    QString FDefaultExt;
    int FOptions = 0;
};

class TktSaveDialog : public TktOpenDialog
{
    RTL_DECLARE_CLASS(TktSaveDialog)
public:
    explicit TktSaveDialog(rtl::Component* AOwner) : TktOpenDialog(AOwner, true) {}
};

// "TPrintDialog": the print dialog over QPrintDialog. The script sets the page numbers it offers
// (MinPage..MaxPage, FromPage..ToPage), the copies and Options (the set TPrintDialogOptions:
// poPrintToFile, poPageNums and poSelection offer those choices, poDisablePrintToFile takes the
// first away again); Execute writes back what was chosen, PrintRange as TPrintRange (prAllPages,
// prSelection, prPageNums).
class TktPrintDialog : public TktCommonDialog
{
    RTL_DECLARE_CLASS(TktPrintDialog)
public:
    using TktCommonDialog::TktCommonDialog;
    bool Execute() override;
    bool Collate() const { return FCollate; }
    void SetCollate(bool Value) { FCollate = Value; }
    int Copies() const { return FCopies; }
    void SetCopies(int Value) { FCopies = Value; }
    int FromPage() const { return FFromPage; }
    void SetFromPage(int Value) { FFromPage = Value; }
    int ToPage() const { return FToPage; }
    void SetToPage(int Value) { FToPage = Value; }
    int MinPage() const { return FMinPage; }
    void SetMinPage(int Value) { FMinPage = Value; }
    int MaxPage() const { return FMaxPage; }
    void SetMaxPage(int Value) { FMaxPage = Value; }
    int Options() const { return FOptions; }
    void SetOptions(int Value) { FOptions = Value; }
    int PrintRange() const { return FPrintRange; }
    void SetPrintRange(int Value) { FPrintRange = Value; }
    bool PrintToFile() const { return FPrintToFile; }
    void SetPrintToFile(bool Value) { FPrintToFile = Value; }

private:
    bool FCollate = false;
    int FCopies = 1;
    int FFromPage = 0, FToPage = 0, FMinPage = 0, FMaxPage = 0;
    int FOptions = 0;
    int FPrintRange = 0;
    bool FPrintToFile = false;
};

// "TPrinterSetupDialog": Qt's page setup dialog. Qt keeps no printer for the whole program, so
// what is chosen there stays with the dialog; Execute tells whether it was confirmed.
class TktPrinterSetupDialog : public TktCommonDialog
{
    RTL_DECLARE_CLASS(TktPrinterSetupDialog)
public:
    using TktCommonDialog::TktCommonDialog;
    bool Execute() override;
};

namespace kt_idialogsrtti {

class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
    rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                            TktMethodHelper* Caller) override;
};

inline constexpr const char* kModuleName = "kt_idialogsrtti";

void Register();
void Unregister();

} // namespace kt_idialogsrtti
