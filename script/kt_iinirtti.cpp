/*
 * Exposes an INI store to scripts under the classes TCustomIniFile, TMemIniFile and TIniFile, all
 * backed by one wrapper type, TktIniFile, around an rtl::IniFile. TFunctions registers the method
 * signatures on each script class, and CallMethod dispatches every call by its upper-case name,
 * reading the arguments by position from the caller. Writes made through the dispatcher end in
 * TktIniFile::Changed, which saves the file only for write-through instances. The three class
 * infos are built once and are compared by address to recognise this module's instances.
 */
#include "script/kt_iinirtti.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <QIODevice>

using rtl::Variant;

// The base class info has no factory, and the other two class infos name it as their parent; each
// info is built once on first call.
const rtl::ClassInfo& TktIniFile::customClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktIniFile>(QStringLiteral("TCustomIniFile"), &ktObjectClassInfo()).build();
    return info;
}

// The factory passes false, so instances made as TMemIniFile are not write-through.
const rtl::ClassInfo& TktIniFile::memClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktIniFile>(QStringLiteral("TMemIniFile"), &customClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktIniFile(false); })
            .build();
    return info;
}

// The factory passes true, so Changed saves the file after each write on TIniFile instances.
const rtl::ClassInfo& TktIniFile::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TktIniFile>(QStringLiteral("TIniFile"), &customClassInfo())
            .factory([](rtl::Component*) -> rtl::Persistent* { return new TktIniFile(true); })
            .build();
    return info;
}

// Replaces any store already held, dropping its unsaved contents; saving then happens only through
// Changed or an explicit save on the store.
void TktIniFile::Open(const QString& FileName)
{
    auto ini = std::make_unique<rtl::IniFile>(FileName);
    // A TMemIniFile is written only when asked; a TIniFile after every change.
    ini->SetAutoSave(false);
    FIni = std::move(ini);
}

// Methods called before Create work on an empty, unnamed store created here, so Ini never returns
// a dangling reference.
rtl::IniFile& TktIniFile::Ini()
{
    if (!FIni)
        FIni = std::make_unique<rtl::IniFile>(QString()); // made without Create: in memory only
    return *FIni;
}

void TktIniFile::Changed()
{
    if (FWriteThrough)
        Ini().UpdateFile();
}

// Stores a list as keys Items0 to ItemsN-1 plus Count; for example the lines "a" and "b" become
// Items0=a, Items1=b, Count=2. With IsClear false, older ItemsK keys beyond the new count stay in
// the section, but ReadTStrings stops at Count.
void TktIniFile::WriteTStrings(const QString& Section, const rtl::StringList& Lines, bool IsClear)
{
    rtl::IniFile& ini = Ini();
    if (IsClear)
        ini.EraseSection(Section);
    for (int i = 0; i < Lines.Count(); ++i)
        ini.WriteString(Section, QStringLiteral("Items%1").arg(i), Lines.Strings(i));
    ini.WriteInteger(Section, QStringLiteral("Count"), Lines.Count());
    Changed();
}

// A missing Count reads as 0, so nothing is added; with IsClear false the stored lines are
// appended after the existing ones.
void TktIniFile::ReadTStrings(const QString& Section, rtl::StringList& Lines, bool IsClear)
{
    rtl::IniFile& ini = Ini();
    if (IsClear)
        Lines.Clear();
    const int count = ini.ReadInteger(Section, QStringLiteral("Count"), 0);
    for (int i = 0; i < count; ++i)
        Lines.Add(ini.ReadString(Section, QStringLiteral("Items%1").arg(i), QString()));
}

// Fills Values with the values alone, in the order ReadSection returns the keys, after clearing
// it; keys are not kept.
void TktIniFile::ReadSectionValuesEx(const QString& Section, rtl::StringList& Values)
{
    rtl::StringList keys;
    Ini().ReadSection(Section, keys);
    Values.Clear();
    for (int i = 0; i < keys.Count(); ++i)
        Values.Add(Ini().ReadString(Section, keys.Strings(i), QString()));
}

namespace kt_iinirtti {

namespace {

// Taking these addresses at static initialisation builds the three class infos before any call,
// and CallMethod and GetProp compare ClassType against them.
const rtl::ClassInfo* kCustom = &TktIniFile::customClassInfo();
const rtl::ClassInfo* kMem = &TktIniFile::memClassInfo();
const rtl::ClassInfo* kIni = &TktIniFile::staticClassInfo();

// Members both TMemIniFile and TIniFile register.
const char* const kSharedMembers[] = {
    "procedure WriteString(const Section, Ident, Value: String)",
    "function ReadString(const Section, Ident, Default: String): String;",
    "procedure ReadSectionValuesEx(const Section: String; Strings: TStrings)",
    "procedure DeleteKey(const Section, Ident: String)",
    "procedure ReadSection(const Section: String; Strings: TStrings)",
    "procedure ReadSections(Strings: TStrings)",
    "procedure ReadSectionValues(const Section: String; Strings: TStrings)",
    "procedure EraseSection(const Section: String)",
};

} // namespace

// AddClass may return null, in which case that class gets no members; TktClassVariable members
// added here all route to CallMethod, and the one property to GetProp.
TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    const auto call = CallMethodHandler();
    if (TktClassVariable* c = AScript->AddClass(kCustom, QStringLiteral("TObject"))) {
        const char* const members[] = {
            "constructor Create(const FileName: String)",
            "function ReadInteger(const Section, Ident: String; Default: LongInt): LongInt",
            "procedure WriteInteger(const Section, Ident: String; Value: LongInt)",
            "function ReadBool(const Section, Ident: String; Default: Boolean): Boolean",
            "procedure WriteBool(const Section, Ident: String; Value: Boolean)",
            "function ReadDate(const Section, Name: String; Default: TDateTime): TDateTime",
            "procedure WriteDate(const Section, Name: String; Value: TDateTime)",
            "function ReadDateTime(const Section, Name: String; Default: TDateTime): TDateTime",
            "procedure WriteDateTime(const Section, Name: String; Value: TDateTime)",
            "function ReadFloat(const Section, Name: String; Default: Double): Double",
            "procedure WriteFloat(const Section, Name: String; Value: Double)",
            "function ReadTime(const Section, Name: String; Default: TDateTime): TDateTime",
            "procedure WriteTime(const Section, Name: String; Value: TDateTime);",
            "function ReadBinaryStream(const Section, Name: String; Value: TStream): Integer",
            "procedure WriteBinaryStream(const Section, Name: String; Value: TStream)",
            "function SectionExists(const Section: String): Boolean",
            "function ValueExists(const Section, Ident: String): Boolean",
            "procedure WriteTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True)",
            "function ReadTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True): String;",
        };
        // The first entry is the constructor; every other entry is registered as a method.
        c->AddConstructor(QLatin1String(members[0]), call);
        for (std::size_t i = 1; i < std::size(members); ++i)
            c->AddMethod(QLatin1String(members[i]), call);
        c->AddProperty(QStringLiteral("FileName"), QStringLiteral("String"), GetPropHandler());
    }
    // TMemIniFile gets its own Create, the shared members and the methods that treat the whole
    // store as text.
    if (TktClassVariable* c = AScript->AddClass(kMem, QStringLiteral("TCustomIniFile"))) {
        c->AddConstructor(QStringLiteral("constructor Create(const FileName: String)"), call);
        for (const char* m : kSharedMembers)
            c->AddMethod(QLatin1String(m), call);
        for (const char* m : {"procedure Clear", "procedure GetStrings(List: TStrings)",
                              "procedure SetStrings(List: TStrings)", "procedure SaveIniFileToStream(oStream: TStream)",
                              "procedure LoadIniFileFromStream(oStream: TStream)"})
            c->AddMethod(QLatin1String(m), call);
    }
    // TIniFile registers no constructor here, only the shared members and the stream methods.
    if (TktClassVariable* c = AScript->AddClass(kIni, QStringLiteral("TCustomIniFile"))) {
        for (const char* m : kSharedMembers)
            c->AddMethod(QLatin1String(m), call);
        for (const char* m : {"procedure SaveIniFileToStream(oStream: TStream)",
                              "procedure LoadIniFileFromStream(oStream: TStream)"})
            c->AddMethod(QLatin1String(m), call);
    }
}

// Calls for classes outside this module return 0 without touching the instance; a nil instance
// throws before any name is matched.
Variant TFunctions::CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                               TktMethodHelper* Caller)
{
    if (ClassType != kCustom && ClassType != kMem && ClassType != kIni)
        return Variant(0);
    auto* self = rtl::ObjectHandles::objectAs<TktIniFile>(Instance);
    if (!self)
        throw rtl::EInvalidHandle(QStringLiteral("Method called on nil"));
    const QString& n = MethodName;
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    auto s = [&p](int i) { return p(i).toString(); };
    // Create opens the named file and returns the instance itself, so the script receives the
    // object being constructed.
    if (n == QLatin1String("CREATE")) {
        self->Open(s(0));
        return Variant(Instance);
    }
    rtl::IniFile& ini = self->Ini();
    // Reads ------------------------------------------------------------------------------------
    if (n == QLatin1String("READSTRING"))
        return Variant(ini.ReadString(s(0), s(1), s(2)));
    if (n == QLatin1String("READINTEGER"))
        return Variant(ini.ReadInteger(s(0), s(1), p(2).toInt()));
    if (n == QLatin1String("READBOOL"))
        return Variant(ini.ReadBool(s(0), s(1), p(2).toBool()));
    if (n == QLatin1String("READFLOAT"))
        return Variant(ini.ReadFloat(s(0), s(1), p(2).toDouble()));
    // Date and time values are stored as text; when the stored text does not parse, or the key is
    // missing, the script's default p(2) is returned.
    if (n == QLatin1String("READDATE") || n == QLatin1String("READTIME") || n == QLatin1String("READDATETIME")) {
        const QString text = ini.ReadString(s(0), s(1), QString());
        const auto value = n == QLatin1String("READDATE")   ? rtl::TryStrToDate(text)
                           : n == QLatin1String("READTIME") ? rtl::TryStrToTime(text)
                                                            : rtl::TryStrToDateTime(text);
        return Variant::fromDate(value ? *value : p(2).toDateTime());
    }
    // The stored hex text is decoded and written at the stream's current position; the result is
    // the number of bytes written, 0 when the key is missing.
    if (n == QLatin1String("READBINARYSTREAM")) {
        const QByteArray bytes = QByteArray::fromHex(ini.ReadString(s(0), s(1), QString()).toLatin1());
        QIODevice& d = ktStreamOf(p(2));
        d.write(bytes);
        return Variant(static_cast<int32_t>(bytes.size()));
    }
    if (n == QLatin1String("SECTIONEXISTS"))
        return Variant(ini.SectionExists(s(0)));
    if (n == QLatin1String("VALUEEXISTS"))
        return Variant(ini.ValueExists(s(0), s(1)));
    // Besides filling the list, ReadTStrings returns its text as the function result.
    if (n == QLatin1String("READTSTRINGS")) {
        TktStringsEdit L = ktStringListOf(p(1));
        self->ReadTStrings(s(0), *L, p(2).toBool());
        return Variant(L->Text());
    }
    // The list reads below fill the given list and then fall through to return 0 without calling
    // Changed.
    if (n == QLatin1String("READSECTIONVALUESEX"))
        self->ReadSectionValuesEx(s(0), ktStringListOf(p(1)));
    else if (n == QLatin1String("READSECTION"))
        ini.ReadSection(s(0), ktStringListOf(p(1)));
    else if (n == QLatin1String("READSECTIONS"))
        ini.ReadSections(ktStringListOf(p(0)));
    else if (n == QLatin1String("READSECTIONVALUES"))
        ini.ReadSectionValues(s(0), ktStringListOf(p(1)));
    else if (n == QLatin1String("GETSTRINGS"))
        ini.GetStrings(ktStringListOf(p(0)));
    else if (n == QLatin1String("SAVEINIFILETOSTREAM")) {
        // The whole store is written as UTF-8 text at the stream's current position.
        rtl::StringList lines;
        ini.GetStrings(lines);
        ktStreamOf(p(0)).write(lines.Text().toUtf8());
    } else {
        // Writes ------------------------------------------------------------------------------
        if (n == QLatin1String("WRITESTRING"))
            ini.WriteString(s(0), s(1), s(2));
        else if (n == QLatin1String("WRITEINTEGER"))
            ini.WriteInteger(s(0), s(1), p(2).toInt());
        else if (n == QLatin1String("WRITEBOOL"))
            ini.WriteBool(s(0), s(1), p(2).toBool());
        else if (n == QLatin1String("WRITEFLOAT"))
            ini.WriteFloat(s(0), s(1), p(2).toDouble());
        else if (n == QLatin1String("WRITEDATE"))
            ini.WriteString(s(0), s(1), rtl::DateToStr(p(2).toDateTime()));
        else if (n == QLatin1String("WRITETIME"))
            ini.WriteString(s(0), s(1), rtl::TimeToStr(p(2).toDateTime()));
        else if (n == QLatin1String("WRITEDATETIME"))
            ini.WriteString(s(0), s(1), rtl::DateTimeToStr(p(2).toDateTime()));
        else if (n == QLatin1String("WRITEBINARYSTREAM")) {
            // The stream is read from its start, not its current position, and stored as
            // upper-case hex; for example the bytes 0x0A 0xFF become "0AFF".
            QIODevice& d = ktStreamOf(p(2));
            d.seek(0);
            ini.WriteString(s(0), s(1), QString::fromLatin1(d.readAll().toHex().toUpper()));
        } else if (n == QLatin1String("WRITETSTRINGS")) {
            // WriteTStrings already calls Changed, so returning here keeps the store from being
            // saved twice.
            self->WriteTStrings(s(0), ktStringListOf(p(1)), p(2).toBool());
            return Variant(0);
        } else if (n == QLatin1String("DELETEKEY"))
            ini.DeleteKey(s(0), s(1));
        else if (n == QLatin1String("ERASESECTION"))
            ini.EraseSection(s(0));
        else if (n == QLatin1String("CLEAR"))
            ini.Clear();
        else if (n == QLatin1String("SETSTRINGS"))
            ini.SetStrings(ktStringListOf(p(0)));
        else if (n == QLatin1String("LOADINIFILEFROMSTREAM")) {
            // The stream is read from its start as UTF-8 and its lines replace the store's
            // contents.
            QIODevice& d = ktStreamOf(p(0));
            d.seek(0);
            rtl::StringList lines;
            lines.SetText(QString::fromUtf8(d.readAll()));
            ini.SetStrings(lines);
        } else
            return Variant(0);
        // Only recognised writes reach this point; unknown names returned 0 above without saving.
        self->Changed();
    }
    return Variant(0);
}

// Only FILENAME on the TCustomIniFile class is answered; any other property, class or a nil
// instance yields 0.
Variant TFunctions::GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName)
{
    if (ClassType == kCustom && PropName == QLatin1String("FILENAME"))
        if (auto* self = rtl::ObjectHandles::objectAs<TktIniFile>(Instance))
            return Variant(self->Ini().FileName());
    return Variant(0);
}

// Adds the module under kModuleName with rank ktRankIni; Unregister removes it by the same name.
void Register()
{
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankIni);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace kt_iinirtti
