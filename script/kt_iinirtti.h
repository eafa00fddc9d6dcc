#pragma once

// The scripts' INI files: TCustomIniFile, TMemIniFile and TIniFile over rtl::IniFile, with whole
// string lists written as numbered keys, a section's values without their names and a whole
// file copied to and from a stream.

#include "rtl/IniFile.h"
#include "rtl/Reflection.h"
#include "script/kt_iinterpreterModules.h"

#include <memory>

// One INI file as scripts see it. A TIniFile writes its file after every change; a TMemIniFile
// keeps changes in memory.
class TktIniFile : public rtl::Persistent
{
public:
    // "TIniFile"; the class of a TMemIniFile is memClassInfo().
    static const rtl::ClassInfo& staticClassInfo();
    static const rtl::ClassInfo& customClassInfo();
    static const rtl::ClassInfo& memClassInfo();

    explicit TktIniFile(bool WriteThrough) : FWriteThrough(WriteThrough) {}
    const rtl::ClassInfo& classInfo() const override { return FWriteThrough ? staticClassInfo() : memClassInfo(); }

    // Loads FileName (a missing file gives an empty one); raises when it cannot be read.
    void Open(const QString& FileName);
    // The file; raises when Create was not called.
    rtl::IniFile& Ini();
    // After a change: a TIniFile writes its file.
    void Changed();

    // Lines as "Items0", "Items1"... and "Count", after erasing the section when IsClear.
    void WriteTStrings(const QString& Section, const rtl::StringList& Lines, bool IsClear);
    // The lines written by WriteTStrings added to Lines (cleared first when IsClear).
    void ReadTStrings(const QString& Section, rtl::StringList& Lines, bool IsClear);
    // The values of a section without their names.
    void ReadSectionValuesEx(const QString& Section, rtl::StringList& Values);

private:
    bool FWriteThrough;
    std::unique_ptr<rtl::IniFile> FIni;
};

namespace kt_iinirtti {

class TFunctions : public TktRTTIModule
{
public:
    explicit TFunctions(TktScript* AScript);
    rtl::Variant CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                            TktMethodHelper* Caller) override;
    rtl::Variant GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName) override;
};

inline constexpr const char* kModuleName = "kt_iinirtti";

void Register();
void Unregister();

} // namespace kt_iinirtti
