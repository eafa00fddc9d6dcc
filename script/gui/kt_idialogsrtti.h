#pragma once

// The scripts' common dialogs: TOpenDialog and TSaveDialog over QFileDialog, and the global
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
