/*
 * Binds the report library's classes, enumerations, constants and a few global functions into the
 * script interpreter, and answers scripts' calls on them. A fixed table names each class with its
 * ancestor. Classes the table cannot reach itself are handed in at start-up through SupplyClass
 * and kept in a locked map, and MissingClasses lists the ones still absent. For each script, the
 * TFunctions module registers constants, enum and set types, then each available class with its
 * members, all routed to one method handler and one property getter and setter. CallMethod,
 * GetProp and SetProp pick a branch by comparing the class reference with cached class pointers,
 * then pick the member by its upper-case name, returning 0 for procedures and for names they do
 * not know.
 */
#include "model/pgnClassRTTI.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassOptions.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassStyle.h"
#include "model/pgnClassView.h"
#include "model/pgnUnicodeUtils.h"
#include "model/pgnVariables.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "script/kt_iclassesrtti.h"
#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"

#include <QFile>
#include <QHash>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <mutex>

using rtl::Variant;

namespace pgnClassRTTI {

namespace {

using rtl::methodSelf;

// Classes in registration order: name, ancestor name and the class itself. The engine's and the
// add-in objects' classes (no Info here) are handed in by their libraries' start-ups (SupplyClass).
struct ClassEntry
{
    // Script-visible class name; the constructor throws unless the class record reports exactly
    // this name.
    const char* Name;
    // Name the class is registered under in the script; it may belong to another module, such as
    // TPersistent, TComponent or TCollection.
    const char* Ancestor;
    // Accessor returning the class record; nullptr marks a class only SupplyClass can provide, and
    // these are the only names SupplyClass accepts.
    rtl::ClassInfoFn Info;
};

// Registration follows this order, and every ancestor the table itself names appears before its
// descendants, so a derived class is added after the class whose members it takes; keep that when
// inserting entries. A class gets members only from its own branch in the constructor, so
// TpgnMemoView, for instance, has no branch and relies on TpgnCustomMemoView.
const ClassEntry kClasses[] = {
    {"TWideStrings", "TPersistent", &TpgnWideStrings::wideStringsClassInfo},
    {"TpgnDataSet", "TComponent", &TpgnDataSet::staticClassInfo},
    {"TpgnUserDataSet", "TpgnDataSet", &TpgnUserDataSet::staticClassInfo},
    {"TpgnCustomDBDataSet", "TpgnDataSet", &TpgnCustomDBDataSet::staticClassInfo},
    {"TpgnFont", "TPersistent", &TpgnFont::staticClassInfo},
    {"TpgnComponent", "TComponent", &TpgnComponent::staticClassInfo},
    {"TpgnReportComponent", "TpgnComponent", &TpgnReportComponent::staticClassInfo},
    {"TpgnDialogComponent", "TpgnReportComponent", &TpgnDialogComponent::staticClassInfo},
    {"TpgnDialogControl", "TpgnReportComponent", &TpgnDialogControl::staticClassInfo},
    {"TpgnFrameLine", "TPersistent", &TpgnFrameLine::staticClassInfo},
    {"TpgnFrame", "TPersistent", &TpgnFrame::staticClassInfo},
    {"TpgnView", "TpgnReportComponent", &TpgnView::staticClassInfo},
    {"TpgnShapeView", "TpgnView", &TpgnShapeView::staticClassInfo},
    {"TpgnStretcheable", "TpgnView", &TpgnStretcheable::staticClassInfo},
    {"TpgnHighlight", "TPersistent", &TpgnHighlight::staticClassInfo},
    {"TpgnFormat", "TPersistent", &TpgnFormat::staticClassInfo},
    {"TpgnCustomMemoView", "TpgnStretcheable", &TpgnCustomMemoView::staticClassInfo},
    {"TpgnMemoView", "TpgnCustomMemoView", &TpgnMemoView::staticClassInfo},
    {"TpgnSysMemoView", "TpgnCustomMemoView", &TpgnSysMemoView::staticClassInfo},
    {"TpgnDMPMemoView", "TpgnCustomMemoView", nullptr},
    {"TpgnCustomLineView", "TpgnStretcheable", &TpgnCustomLineView::staticClassInfo},
    {"TpgnLineView", "TpgnCustomLineView", &TpgnLineView::staticClassInfo},
    {"TpgnDMPLineView", "TpgnCustomLineView", nullptr},
    {"TpgnDMPCommand", "TpgnView", nullptr},
    {"TpgnPictureView", "TpgnView", &TpgnPictureView::staticClassInfo},
    {"TpgnSubreport", "TpgnView", &TpgnSubreport::staticClassInfo},
    {"TpgnBand", "TpgnReportComponent", &TpgnBand::staticClassInfo},
    {"TpgnDataBand", "TpgnBand", &TpgnDataBand::staticClassInfo},
    {"TpgnHeader", "TpgnBand", &TpgnHeader::staticClassInfo},
    {"TpgnFooter", "TpgnBand", &TpgnFooter::staticClassInfo},
    {"TpgnMasterData", "TpgnDataBand", &TpgnMasterData::staticClassInfo},
    {"TpgnDetailData", "TpgnDataBand", &TpgnDetailData::staticClassInfo},
    {"TpgnSubdetailData", "TpgnDataBand", &TpgnSubdetailData::staticClassInfo},
    {"TpgnDataBand4", "TpgnDataBand", &TpgnDataBand4::staticClassInfo},
    {"TpgnDataBand5", "TpgnDataBand", &TpgnDataBand5::staticClassInfo},
    {"TpgnDataBand6", "TpgnDataBand", &TpgnDataBand6::staticClassInfo},
    {"TpgnPageHeader", "TpgnBand", &TpgnPageHeader::staticClassInfo},
    {"TpgnPageFooter", "TpgnBand", &TpgnPageFooter::staticClassInfo},
    {"TpgnColumnHeader", "TpgnBand", &TpgnColumnHeader::staticClassInfo},
    {"TpgnColumnFooter", "TpgnBand", &TpgnColumnFooter::staticClassInfo},
    {"TpgnGroupHeader", "TpgnBand", &TpgnGroupHeader::staticClassInfo},
    {"TpgnGroupFooter", "TpgnBand", &TpgnGroupFooter::staticClassInfo},
    {"TpgnReportTitle", "TpgnBand", &TpgnReportTitle::staticClassInfo},
    {"TpgnReportSummary", "TpgnBand", &TpgnReportSummary::staticClassInfo},
    {"TpgnChild", "TpgnBand", &TpgnChild::staticClassInfo},
    {"TpgnOverlay", "TpgnBand", &TpgnOverlay::staticClassInfo},
    {"TpgnPage", "TpgnComponent", &TpgnPage::staticClassInfo},
    {"TpgnReportPage", "TpgnPage", &TpgnReportPage::staticClassInfo},
    {"TpgnDialogPage", "TpgnPage", &TpgnDialogPage::staticClassInfo},
    {"TpgnDMPPage", "TpgnReportPage", nullptr},
    {"TpgnDataPage", "TpgnPage", &TpgnDataPage::staticClassInfo},
    {"TpgnEngineOptions", "TPersistent", &TpgnEngineOptions::staticClassInfo},
    {"TpgnPrintOptions", "TPersistent", &TpgnPrintOptions::staticClassInfo},
    {"TpgnPreviewOptions", "TPersistent", &TpgnPreviewOptions::staticClassInfo},
    {"TpgnReportOptions", "TPersistent", &TpgnReportOptions::staticClassInfo},
    {"TpgnVariable", "TCollectionItem", &TpgnVariable::staticClassInfo},
    {"TpgnVariables", "TCollection", &TpgnVariables::staticClassInfo},
    {"TpgnStyleItem", "TCollectionItem", &TpgnStyleItem::staticClassInfo},
    {"TpgnStyles", "TCollection", &TpgnStyles::staticClassInfo},
    {"TpgnArray", "TCollection", &TpgnArray::staticClassInfo},
    {"TpgnReport", "TpgnComponent", &TpgnReport::staticClassInfo},
    {"TpgnCustomEngine", "TPersistent", &TpgnCustomEngine::staticClassInfo},
    {"TpgnEngine", "TpgnCustomEngine", nullptr},
    {"TpgnCustomOutline", "TPersistent", &TpgnCustomOutline::staticClassInfo},
    {"TpgnOutline", "TpgnCustomOutline", nullptr},
};

// The classes handed in by SupplyClass, by name. Filled at start-up, read when a script is made.
std::mutex& suppliedLock()
{
    // Function-local statics, so the lock and the map exist before any start-up code calls
    // SupplyClass, whatever the order of static initialisation across files.
    static std::mutex lock;
    return lock;
}

QHash<QString, const rtl::ClassInfo*>& suppliedClasses()
{
    static QHash<QString, const rtl::ClassInfo*> classes;
    return classes;
}

// The class of an entry: its own, one handed in, or nullptr when its library is not started.
const rtl::ClassInfo* classOf(const ClassEntry& Entry)
{
    // Entries with their own accessor never touch the lock; only handed-in classes are looked up,
    // keyed by the entry's Latin-1 name, and value() gives nullptr while a name is still
    // unsupplied.
    if (Entry.Info)
        return &Entry.Info();
    std::lock_guard guard(suppliedLock());
    return suppliedClasses().value(QLatin1String(Entry.Name), nullptr);
}

// Cached class records used as dispatch keys: the constructor, CallMethod, GetProp, SetProp and
// GetListProp compare class references against these pointers, so a branch answers only for the
// exact class that registered those members. They are filled during this file's static
// initialisation by calling each accessor.
const rtl::ClassInfo* kWideStrings = &TpgnWideStrings::wideStringsClassInfo();
const rtl::ClassInfo* kDataSet = &TpgnDataSet::staticClassInfo();
const rtl::ClassInfo* kComponent = &TpgnComponent::staticClassInfo();
const rtl::ClassInfo* kDialogControl = &TpgnDialogControl::staticClassInfo();
const rtl::ClassInfo* kView = &TpgnView::staticClassInfo();
const rtl::ClassInfo* kStretcheable = &TpgnStretcheable::staticClassInfo();
const rtl::ClassInfo* kMemo = &TpgnCustomMemoView::staticClassInfo();
const rtl::ClassInfo* kPicture = &TpgnPictureView::staticClassInfo();
const rtl::ClassInfo* kBand = &TpgnBand::staticClassInfo();
const rtl::ClassInfo* kDialogPage = &TpgnDialogPage::staticClassInfo();
const rtl::ClassInfo* kEngineOptions = &TpgnEngineOptions::staticClassInfo();
const rtl::ClassInfo* kVariables = &TpgnVariables::staticClassInfo();
const rtl::ClassInfo* kStyles = &TpgnStyles::staticClassInfo();
const rtl::ClassInfo* kArray = &TpgnArray::staticClassInfo();
const rtl::ClassInfo* kReport = &TpgnReport::staticClassInfo();
const rtl::ClassInfo* kEngine = &TpgnCustomEngine::staticClassInfo();
const rtl::ClassInfo* kOutline = &TpgnCustomOutline::staticClassInfo();

// Registers each declaration text with the same handler, and the text's first word decides the
// kind: one beginning with "constructor" becomes a constructor, any function or procedure a
// method. A count of zero registers nothing.
void addMembers(TktClassVariable* c, const char* const* Declarations, std::size_t Count, const TktCallMethodNewEvent& Call)
{
    for (std::size_t i = 0; i < Count; ++i) {
        const QString d = QLatin1String(Declarations[i]);
        if (d.startsWith(QLatin1String("constructor")))
            c->AddConstructor(d, Call);
        else
            c->AddMethod(d, Call);
    }
}

// Overload that takes the bound from the array, so call sites can pass a braced list of
// declarations without counting them.
template <std::size_t N>
void addMembers(TktClassVariable* c, const char* const (&Declarations)[N], const TktCallMethodNewEvent& Call)
{
    addMembers(c, Declarations, N, Call);
}

// A list handle the calling script owns, holding the components' handles.
Variant listOf(const std::vector<TpgnComponent*>& Items, TktScript* Script)
{
    // The list holds handles, not the components themselves; the unique_ptr is released into the
    // script by ktAdoptObject, and the handle it returns is the property's value.
    auto list = std::make_unique<TktList>();
    for (TpgnComponent* c : Items)
        list->Items().push_back(ktHandleOf(c));
    return Variant(ktAdoptObject(Script, std::move(list)));
}

// Formats the date with the pattern and reads the resulting text as an integer, so the pattern
// must yield digits only; DayOf, MonthOf and YearOf pass "d", "m" and "yyyy". Text that is not a
// number gives QString::toInt's 0.
int dateFormatted(const Variant& Date, const char* Pattern)
{
    return rtl::FormatDateTime(QLatin1String(Pattern), Date.toDateTime()).toInt();
}

} // namespace

// Builds the given script's view of the library in a fixed order: constants, enum and set types,
// the preview button set, the table's classes with their members, the global variables object and
// the global functions. Enum types come before the classes, so properties such as FieldType can
// name TpgnFieldType. Throws rtl::Exception when a class record's name disagrees with its entry or
// when a class name is already registered.
TFunctions::TFunctions(TktScript* AScript) : TktRTTIModule(AScript)
{
    const QString extended = QStringLiteral("Extended");
    AScript->AddConst(QStringLiteral("pg01cm"), extended, Variant(pg01cm));
    AScript->AddConst(QStringLiteral("pg1cm"), extended, Variant(37.7953));
    AScript->AddConst(QStringLiteral("pg01in"), extended, Variant(9.6));
    AScript->AddConst(QStringLiteral("pg1in"), extended, Variant(96));
    AScript->AddConst(QStringLiteral("pg1CharX"), extended, Variant(pg1CharX));
    AScript->AddConst(QStringLiteral("pg1CharY"), extended, Variant(pg1CharY));
    AScript->AddConst(QStringLiteral("clTransparent"), QStringLiteral("Integer"), Variant(0));

    // A leading '+' marks a set type: the loop below strips it and registers the names with
    // AddEnumSet, while the other rows go to AddEnum. Each value lists its names, comma-separated,
    // in ordinal order.
    const std::pair<const char*, const char*> enums[] = {
        {"TpgnStretchMode", "smDontStretch, smActualHeight, smMaxHeight"},
        {"TpgnShiftMode", "smDontShift, smAlways, smWhenOverlapped"},
        {"TpgnDuplexMode", "dmNone, dmVertical, dmHorizontal, dmSimplex"},
        {"TpgnAlign", "baNone, baLeft, baRight, baCenter, baWidth, baBottom"},
        {"TpgnFrameStyle", "fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble"},
        {"+TpgnFrameTypes", "ftLeft, ftRight, ftTop, ftBottom"},
        {"TpgnHAlign", "haLeft, haRight, haCenter, haBlock"},
        {"TpgnVAlign", "vaTop, vaBottom, vaCenter"},
        {"+TpgnRestrictions", "rfDontModify, rfDontSize, rfDontMove, rfDontDelete"},
        {"TpgnShapeKind", "skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2"},
        {"TpgnZoomMode", "zmDefault, zmWholePage, zmPageWidth, zmManyPages"},
        {"TpgnPrintPages", "ppAll, ppOdd, ppEven"},
        {"+TpgnDMPFontStyles",
         "fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, fsxSubScript, fsxCondensed, fsxWide, fsx12cpi, fsx15cpi"},
        {"TpgnRangeBegin", "rbFirst, rbCurrent"},
        {"TpgnRangeEnd", "reLast, reCurrent, reCount"},
        {"TpgnFieldType", "fftNumeric, fftString, fftBoolean"},
        {"TpgnFormatKind", "fkText, fkNumeric, fkDateTime, fkBoolean"},
    };
    for (const auto& [type, names] : enums) {
        // type + 1 skips the marker, so "+TpgnFrameTypes" is registered as TpgnFrameTypes.
        if (type[0] == '+')
            AScript->AddEnumSet(QLatin1String(type + 1), QLatin1String(names));
        else
            AScript->AddEnum(QLatin1String(type), QLatin1String(names));
    }
    // The library's own preview buttons, so that a script's mask means what the preview shows.
    {
        // Indexes 0 to Count()-1 are joined as a comma-separated list, the same form as the
        // literal rows above, so a button added to the library's enum appears here with no change
        // in this file.
        const rtl::EnumInfo& buttons = TpgnPreviewButtonInfo();
        QStringList names;
        for (int i = 0; i < buttons.Count(); ++i)
            names << buttons.Name(i);
        AScript->AddEnumSet(QStringLiteral("TpgnPreviewButtons"), names.join(QStringLiteral(", ")));
    }

    // One method handler and one getter and setter serve every member registered below;
    // CallMethod, GetProp and SetProp tell the classes apart by the class reference they receive.
    const auto call = CallMethodHandler();
    const auto get = GetPropHandler();
    const auto set = SetPropHandler();
    // Entries whose class is still missing are skipped without an error, so MissingClasses is the
    // way to see which classes a script lacks.
    for (const ClassEntry& e : kClasses) {
        const rtl::ClassInfo* info = classOf(e);
        if (!info)
            continue; // the engine's or an add-in library's class, and that library is not started
        const QString name = QLatin1String(e.Name);
        // Guards the table against a wrong accessor: an entry whose record carries a different
        // name stops the whole construction with an exception.
        if (info->Name() != name)
            throw rtl::Exception(QStringLiteral("Report class %1: the class given is %2").arg(name, info->Name()));
        // TWideStrings is the core class bindings' list: a script without them (no TPersistent)
        // goes without it, and a text object's Lines reads as a plain object reference. The other
        // classes stand under their ancestors' names whether or not those are registered (an
        // ancestor that is missing only adds no members), so their scripts still compile.
        if (info == kWideStrings && !AScript->FindClass(QLatin1String(e.Ancestor)))
            continue;
        // AddClass returns nullptr for a name already present, and that is turned into an
        // exception here.
        TktClassVariable* c = AScript->AddClass(info, QLatin1String(e.Ancestor));
        if (!c)
            throw rtl::Exception(QStringLiteral("Report class %1: the name is registered already").arg(name));
        // Each branch adds only the members declared on that class. A member must be added on the
        // class whose record CallMethod, GetProp or SetProp checks for it, or its calls will fall
        // through to 0.
        if (info == kWideStrings) {
            addMembers(c,
                       {"constructor Create", "function Add(const S: string): Integer",
                        "function AddObject(const S: string; AObject: TObject): Integer", "procedure Clear",
                        "procedure Delete(Index: Integer)", "function IndexOf(const S: string): Integer",
                        "procedure Insert(Index: Integer; const S: string)",
                        "procedure LoadFromFile(const FileName: string)", "procedure LoadFromStream(Stream: TStream)",
                        "procedure SaveToFile(const FileName: string)", "procedure SaveToStream(Stream: TStream)"},
                       call);
            // Count has a getter only, while Text is read-write. Objects and Strings are index
            // properties served by CallMethod as OBJECTS.GET/SET and STRINGS.GET/SET, and Strings
            // is the default, so list[i] reads Strings[i].
            c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), get);
            c->AddIndexProperty(QStringLiteral("Objects"), QStringLiteral("Integer"), QStringLiteral("TObject"), call);
            c->AddDefaultProperty(QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"), call);
            c->AddProperty(QStringLiteral("Text"), QStringLiteral("string"), get, set);
        } else if (info == kDataSet) {
            addMembers(c,
                       {"procedure Open", "procedure Close", "procedure First", "procedure Next", "procedure Prior",
                        "function Eof: Boolean", "function FieldsCount: Integer",
                        "function HasField(const fName: String): Boolean",
                        "function IsBlobField(const fName: String): Boolean", "function RecordCount: Integer",
                        "procedure GetFieldList(List: TStrings)"},
                       call);
            c->AddProperty(QStringLiteral("RecNo"), QStringLiteral("Integer"), get);
            const QString str = QStringLiteral("String");
            // DisplayText, DisplayWidth, FieldType and Value are indexed by field name and
            // registered with a trailing true. CallMethod answers only their .GET names:
            // Value['Name'] arrives as VALUE.GET, with 'Name' as parameter 0.
            c->AddIndexProperty(QStringLiteral("DisplayText"), str, str, call, true);
            c->AddIndexProperty(QStringLiteral("DisplayWidth"), str, QStringLiteral("Integer"), call, true);
            c->AddIndexProperty(QStringLiteral("FieldType"), str, QStringLiteral("TpgnFieldType"), call, true);
            c->AddIndexProperty(QStringLiteral("Value"), str, QStringLiteral("Variant"), call, true);
        } else if (info == kComponent) {
            addMembers(c,
                       {"procedure Clear", "function FindObject(s: String): TpgnComponent",
                        "procedure LoadFromStream(Stream: TStream)",
                        "procedure SaveToStream(Stream: TStream; SaveChildren: Boolean = True)",
                        "procedure SetBounds(ALeft, ATop, AWidth, AHeight: Double)"},
                       call);
            // Objects and AllObjects go through GetListProp rather than GetProp, reached through
            // this lambda that captures this, so each read builds a fresh TList for the calling
            // program.
            const TktGetValueNewEvent list = [this](TktInstance I, TktClassRef C, const QString& N,
                                                    TktPropertyHelper* Caller) { return GetListProp(I, C, N, Caller); };
            c->AddPropertyEx(QStringLiteral("Objects"), QStringLiteral("TList"), list);
            c->AddPropertyEx(QStringLiteral("AllObjects"), QStringLiteral("TList"), list);
            // Parent is read-write, and SetProp refuses a parent that would make a cycle; Page,
            // AbsLeft and AbsTop have getters only.
            c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TpgnComponent"), get, set);
            c->AddProperty(QStringLiteral("Page"), QStringLiteral("TpgnPage"), get);
            c->AddProperty(QStringLiteral("AbsLeft"), QStringLiteral("Double"), get);
            c->AddProperty(QStringLiteral("AbsTop"), QStringLiteral("Double"), get);
        } else if (info == kDialogControl) {
            c->AddMethod(QStringLiteral("procedure SetFocus"), call);
        } else if (info == kView) {
            c->AddProperty(QStringLiteral("TagStr"), QStringLiteral("String"), get, set);
        } else if (info == kStretcheable) {
            c->AddMethod(QStringLiteral("function CalcHeight: Double"), call);
        } else if (info == kMemo) {
            c->AddMethod(QStringLiteral("function CalcWidth: Double"), call);
            c->AddProperty(QStringLiteral("Text"), QStringLiteral("String"), get, set);
            // Reading Lines gives a handle to the memo's list object; writing it copies the given
            // list's text (see SetProp).
            c->AddProperty(QStringLiteral("Lines"), QStringLiteral("TWideStrings"), get, set);
            c->AddProperty(QStringLiteral("Value"), QStringLiteral("Variant"), get);
        } else if (info == kPicture) {
            c->AddMethod(QStringLiteral("procedure LoadFromFile(filename: String)"), call);
        } else if (info == kBand) {
            c->AddProperty(QStringLiteral("Overflow"), QStringLiteral("Boolean"), get);
        } else if (info == kDialogPage) {
            c->AddMethod(QStringLiteral("function ShowModal: Integer"), call);
            c->AddProperty(QStringLiteral("ModalResult"), QStringLiteral("Integer"), get, set);
        } else if (info == kEngineOptions) {
            c->AddProperty(QStringLiteral("DestroyForms"), QStringLiteral("Boolean"), get, set);
        } else if (info == kVariables) {
            // For TpgnVariables, TpgnArray and TpgnStyles, CallMethod answers Create by returning
            // the instance it receives; for Styles it also binds the report given.
            c->AddConstructor(QStringLiteral("constructor Create"), call);
            c->AddDefaultProperty(QStringLiteral("Variables"), QStringLiteral("String"), QStringLiteral("Variant"), call);
        } else if (info == kStyles) {
            c->AddConstructor(QStringLiteral("constructor Create(AReport: TpgnReport)"), call);
            c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TpgnStyleItem"), call);
            addMembers(c,
                       {"function Add: TpgnStyleItem", "function Find(const Name: String): TpgnStyleItem",
                        "procedure Apply", "procedure GetList(List: TStrings)",
                        "procedure LoadFromFile(const FileName: String)", "procedure LoadFromStream(Stream: TStream)",
                        "procedure SaveToFile(const FileName: String)", "procedure SaveToStream(Stream: TStream)"},
                       call);
        } else if (info == kArray) {
            c->AddConstructor(QStringLiteral("constructor Create"), call);
            // TpgnArray's default property is keyed by any Variant and TpgnVariables's by a
            // String; both arrive as VARIABLES.GET/SET.
            c->AddDefaultProperty(QStringLiteral("Variables"), QStringLiteral("Variant"), QStringLiteral("Variant"), call);
        } else if (info == kReport) {
            addMembers(c,
                       {"function Calc(const Expr: String): Variant",
                        "function GetDataset(const Alias: String): TpgnDataset",
                        "function LoadFromFile(const FileName: String): Boolean",
                        "procedure SaveToFile(const FileName: String)", "procedure ShowReport"},
                       call);
            // Terminated is read-write; Variables and Styles return handles to the report's own
            // objects.
            c->AddProperty(QStringLiteral("Terminated"), QStringLiteral("Boolean"), get, set);
            c->AddProperty(QStringLiteral("Variables"), QStringLiteral("TpgnVariables"), get);
            c->AddProperty(QStringLiteral("Styles"), QStringLiteral("TpgnStyles"), get);
        } else if (info == kEngine) {
            addMembers(c,
                       {"procedure AddAnchor(const Text: String)", "procedure NewPage", "procedure NewColumn",
                        "procedure ShowBand(Band: TpgnBand)", "procedure StopReport", "function FreeSpace: Double",
                        "function GetAnchorPage(const Text: String): Integer"},
                       call);
        } else if (info == kOutline) {
            addMembers(c, {"procedure AddItem(const Text: String)", "procedure LevelRoot", "procedure LevelUp"}, call);
        }
    }

    // The object returned by pgnGlobalVariables() is exposed to scripts under that name.
    AScript->AddObject(QStringLiteral("pgnGlobalVariables"), &pgnGlobalVariables());

    // Each global function carries a category name for the interpreter; all use the same handler,
    // and CallMethod receives them with a null class reference.
    const std::pair<const char*, const char*> functions[] = {
        {"function DayOf(Date: TDateTime): Integer", "ctDate"},
        {"function MonthOf(Date: TDateTime): Integer", "ctDate"},
        {"function YearOf(Date: TDateTime): Integer", "ctDate"},
        {"function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", "ctOther"},
        {"function SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
        {"function AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
        {"function MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
        {"function MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
        {"function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
    };
    for (const auto& [declaration, category] : functions)
        AScript->AddMethod(QLatin1String(declaration), call, QLatin1String(category));
}

// Serves only TpgnComponent's two list properties; any other class or name gives 0. Names are
// matched in upper case, and Caller->Program() is the script that will own the new list.
Variant TFunctions::GetListProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName,
                                TktPropertyHelper* Caller)
{
    if (ClassType != kComponent)
        return Variant(0);
    auto& c = methodSelf<TpgnComponent>(Instance);
    // A new list each time: changing it never changes the tree.
    if (PropName == QLatin1String("OBJECTS"))
        return listOf(c.Objects(), Caller->Program());
    if (PropName == QLatin1String("ALLOBJECTS"))
        return listOf(c.AllObjects(), Caller->Program());
    return Variant(0);
}

// Dispatches every registered method and index-property accessor. A null ClassType means a global
// function; otherwise the branch for the class reference handles the upper-case name. Index
// properties arrive as NAME.GET with the index in parameter 0, or NAME.SET with the index in 0 and
// the value in 1. Functions return their value, while procedures and unknown names fall through to
// 0.
Variant TFunctions::CallMethod(TktInstance Instance, TktClassRef ClassType, const QString& MethodName,
                               TktMethodHelper* Caller)
{
    const QString& n = MethodName;
    // p(i) reads the i-th call parameter as a Variant; is() compares exactly, so names must match
    // the upper-case spellings used here.
    auto p = [Caller](int i) { return Caller->GetVParam(i); };
    auto is = [&n](const char* Name) { return n == QLatin1String(Name); };

    if (!ClassType) {
        if (is("DAYOF"))
            return Variant(dateFormatted(p(0), "d"));
        if (is("MONTHOF"))
            return Variant(dateFormatted(p(0), "m"));
        if (is("YEAROF"))
            return Variant(dateFormatted(p(0), "yyyy"));
        return Variant(0); // IIF and the aggregates work through the report's own registrations
    }
    if (ClassType == kWideStrings) {
        // The object already exists when Create is called here, so the constructor only passes the
        // instance back as its result.
        if (is("CREATE"))
            return Variant(Instance);
        auto& w = methodSelf<TpgnWideStrings>(Instance);
        if (is("ADD"))
            return Variant(w.Add(p(0).toString()));
        // The object argument travels as an integer and is widened to a pointer; OBJECTS.GET
        // returns the stored pointer narrowed to int32_t in the same way.
        if (is("ADDOBJECT"))
            return Variant(w.AddObject(p(0).toString(), reinterpret_cast<void*>(static_cast<intptr_t>(p(1).toInt()))));
        if (is("CLEAR"))
            w.Clear();
        else if (is("DELETE"))
            w.Delete(p(0).toInt());
        else if (is("INDEXOF"))
            return Variant(w.IndexOf(p(0).toString()));
        else if (is("INSERT"))
            w.Insert(p(0).toInt(), p(1).toString());
        else if (is("LOADFROMFILE"))
            w.LoadFromFile(p(0).toString());
        else if (is("LOADFROMSTREAM"))
            w.LoadFromStream(ktStreamOf(p(0)));
        else if (is("SAVETOFILE"))
            w.SaveToFile(p(0).toString());
        else if (is("SAVETOSTREAM"))
            w.SaveToStream(ktStreamOf(p(0)));
        else if (is("OBJECTS.GET"))
            return Variant(static_cast<int32_t>(reinterpret_cast<intptr_t>(w.Objects(p(0).toInt()))));
        else if (is("OBJECTS.SET"))
            w.SetObjects(p(0).toInt(), reinterpret_cast<void*>(static_cast<intptr_t>(p(1).toInt())));
        else if (is("STRINGS.GET"))
            return Variant(w.Strings(p(0).toInt()));
        else if (is("STRINGS.SET"))
            w.SetStrings(p(0).toInt(), p(1).toString());
    } else if (ClassType == kDataSet) {
        // Each name forwards to the dataset. GETFIELDLIST fills the string list behind the handle
        // in parameter 0, and FIELDTYPE.GET returns the enum as its ordinal.
        auto& ds = methodSelf<TpgnDataSet>(Instance);
        if (is("OPEN"))
            ds.Open();
        else if (is("CLOSE"))
            ds.Close();
        else if (is("FIRST"))
            ds.First();
        else if (is("NEXT"))
            ds.Next();
        else if (is("PRIOR"))
            ds.Prior();
        else if (is("EOF"))
            return Variant(ds.Eof());
        else if (is("FIELDSCOUNT"))
            return Variant(ds.FieldsCount());
        else if (is("HASFIELD"))
            return Variant(ds.HasField(p(0).toString()));
        else if (is("ISBLOBFIELD"))
            return Variant(ds.IsBlobField(p(0).toString()));
        else if (is("RECORDCOUNT"))
            return Variant(ds.RecordCount());
        else if (is("GETFIELDLIST"))
            ds.GetFieldList(ktStringListOf(p(0)));
        else if (is("DISPLAYTEXT.GET"))
            return Variant(ds.GetDisplayText(p(0).toString()));
        else if (is("DISPLAYWIDTH.GET"))
            return Variant(ds.GetDisplayWidth(p(0).toString()));
        else if (is("FIELDTYPE.GET"))
            return Variant(static_cast<int32_t>(ds.GetFieldType(p(0).toString())));
        else if (is("VALUE.GET"))
            return ds.GetValue(p(0).toString());
    } else if (ClassType == kComponent) {
        auto& c = methodSelf<TpgnComponent>(Instance);
        // ktCheckDestroy is called with the method's name before Clear and LoadFromStream here,
        // and before LoadFromFile and ShowReport on the report; SaveToStream and SetBounds go
        // straight through.
        if (is("CLEAR")) {
            ktCheckDestroy(&c, QStringLiteral("Clear"));
            c.Clear();
        } else if (is("FINDOBJECT"))
            return Variant(ktHandleOf(c.FindObject(p(0).toString())));
        else if (is("LOADFROMSTREAM")) {
            ktCheckDestroy(&c, QStringLiteral("LoadFromStream"));
            c.LoadFromStream(ktStreamOf(p(0)));
        } else if (is("SAVETOSTREAM"))
            c.SaveToStream(ktStreamOf(p(0)), p(1).toBool());
        else if (is("SETBOUNDS"))
            c.SetBounds(p(0).toDouble(), p(1).toDouble(), p(2).toDouble(), p(3).toDouble());
    } else if (ClassType == kDialogControl) {
        // When the control has no widget (Control() returns null), SetFocus does nothing.
        if (is("SETFOCUS"))
            if (QWidget* w = methodSelf<TpgnDialogControl>(Instance).Control())
                w->setFocus();
    } else if (ClassType == kStretcheable) {
        if (is("CALCHEIGHT"))
            return Variant(methodSelf<TpgnStretcheable>(Instance).CalcHeight());
    } else if (ClassType == kMemo) {
        if (is("CALCWIDTH"))
            return Variant(methodSelf<TpgnCustomMemoView>(Instance).CalcWidth());
    } else if (ClassType == kPicture) {
        if (is("LOADFROMFILE"))
            methodSelf<TpgnPictureView>(Instance).LoadFromFile(p(0).toString());
    } else if (ClassType == kDialogPage) {
        // ShowModal's result is returned as its integer value.
        if (is("SHOWMODAL"))
            return Variant(static_cast<int32_t>(methodSelf<TpgnDialogPage>(Instance).ShowModal()));
    } else if (ClassType == kVariables) {
        // As with TWideStrings, Create only hands back the instance; the default property's key is
        // the variable's name as text.
        if (is("CREATE"))
            return Variant(Instance);
        auto& v = methodSelf<TpgnVariables>(Instance);
        if (is("VARIABLES.GET"))
            return v.GetVariable(p(0).toString());
        if (is("VARIABLES.SET"))
            v.SetVariable(p(0).toString(), p(1));
    } else if (ClassType == kArray) {
        // Create returns the instance; GET and SET pass the key on as a Variant, not converted to
        // text.
        if (is("CREATE"))
            return Variant(Instance);
        auto& a = methodSelf<TpgnArray>(Instance);
        if (is("VARIABLES.GET"))
            return a.GetVariable(p(0));
        if (is("VARIABLES.SET"))
            a.SetVariable(p(0), p(1));
    } else if (ClassType == kStyles) {
        auto& s = methodSelf<TpgnStyles>(Instance);
        // Create(AReport) receives the report as a handle in parameter 0.
        if (is("CREATE")) {
            // The factory made the list without a report: Apply works on the one given (nil: none).
            s.SetReport(rtl::ObjectHandles::objectAs<TpgnReport>(p(0).toInt()));
            return Variant(Instance);
        }
        // Items, Add and Find return handles of the style items rather than the items themselves.
        if (is("ITEMS.GET"))
            return Variant(ktHandleOf(s.Items(p(0).toInt())));
        if (is("ADD"))
            return Variant(ktHandleOf(s.Add()));
        if (is("FIND"))
            return Variant(ktHandleOf(s.Find(p(0).toString())));
        if (is("APPLY"))
            s.Apply();
        else if (is("GETLIST"))
            s.GetList(ktStringListOf(p(0)));
        else if (is("LOADFROMFILE"))
            s.LoadFromFile(p(0).toString());
        else if (is("LOADFROMSTREAM"))
            s.LoadFromStream(ktStreamOf(p(0)));
        else if (is("SAVETOFILE"))
            s.SaveToFile(p(0).toString());
        else if (is("SAVETOSTREAM"))
            s.SaveToStream(ktStreamOf(p(0)));
    } else if (ClassType == kReport) {
        auto& r = methodSelf<TpgnReport>(Instance);
        if (is("CALC"))
            return r.Calc(p(0).toString());
        if (is("GETDATASET"))
            return Variant(ktHandleOf(r.GetDataset(p(0).toString())));
        if (is("LOADFROMFILE")) {
            // A missing file changes nothing (loading would clear the report first).
            if (!QFile::exists(p(0).toString()))
                return Variant(false);
            // Only once the file is known to exist is ktCheckDestroy run and the load attempted;
            // the result is LoadFromFile's own Boolean.
            ktCheckDestroy(&r, QStringLiteral("LoadFromFile"));
            return Variant(r.LoadFromFile(p(0).toString()));
        }
        if (is("SAVETOFILE"))
            r.SaveToFile(p(0).toString());
        else if (is("SHOWREPORT")) {
            ktCheckDestroy(&r, QStringLiteral("ShowReport"));
            r.ShowReport();
        }
    } else if (ClassType == kEngine) {
        auto& e = methodSelf<TpgnCustomEngine>(Instance);
        // Anchors are kept by the preview pages; when there are none, AddAnchor is ignored and
        // GetAnchorPage returns 0.
        if (is("ADDANCHOR")) {
            if (e.PreviewPages())
                e.PreviewPages()->AddAnchor(p(0).toString());
        } else if (is("NEWPAGE"))
            e.NewPage();
        else if (is("NEWCOLUMN"))
            e.NewColumn();
        else if (is("SHOWBAND")) {
            // The band argument is a handle; one that does not resolve to a TpgnBand raises
            // EInvalidHandle instead of reaching ShowBand.
            auto* band = rtl::ObjectHandles::objectAs<TpgnBand>(p(0).toInt());
            if (!band)
                throw rtl::EInvalidHandle(QStringLiteral("ShowBand needs a band"));
            e.ShowBand(band);
        } else if (is("STOPREPORT"))
            e.StopReport();
        else if (is("FREESPACE"))
            return Variant(e.FreeSpace());
        else if (is("GETANCHORPAGE"))
            return Variant(e.PreviewPages() ? e.PreviewPages()->GetAnchorPage(p(0).toString()) : 0);
    } else if (ClassType == kOutline) {
        auto& o = methodSelf<TpgnCustomOutline>(Instance);
        if (is("ADDITEM")) {
            TpgnCustomEngine* engine = o.Engine();
            // The item is placed at the engine's current vertical position rounded to the nearest
            // integer, with halves going away from zero: a CurY of 12.5 gives 13 and 12.4 gives
            // 12. Without an engine the position is 0.
            o.AddItem(p(0).toString(), engine ? static_cast<int>(std::lround(engine->CurY())) : 0);
        } else if (is("LEVELROOT"))
            o.LevelRoot();
        else if (is("LEVELUP"))
            o.LevelUp();
    }
    // Common result for procedures, unknown names and classes with no branch.
    return Variant(0);
}

// Getter for properties registered with get. The branch for the class reference handles the
// upper-case name; object-valued properties come back as handles through ktHandleOf, and anything
// unmatched gives 0.
Variant TFunctions::GetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName)
{
    const QString& n = PropName;
    auto is = [&n](const char* Name) { return n == QLatin1String(Name); };
    if (ClassType == kWideStrings) {
        auto& w = methodSelf<TpgnWideStrings>(Instance);
        if (is("COUNT"))
            return Variant(w.Count());
        if (is("TEXT"))
            return Variant(w.Text());
    } else if (ClassType == kDataSet) {
        if (is("RECNO"))
            return Variant(methodSelf<TpgnDataSet>(Instance).RecNo());
    } else if (ClassType == kComponent) {
        auto& c = methodSelf<TpgnComponent>(Instance);
        if (is("PARENT"))
            return Variant(ktHandleOf(c.Parent()));
        if (is("PAGE"))
            return Variant(ktHandleOf(c.Page()));
        if (is("ABSLEFT"))
            return Variant(c.AbsLeft());
        if (is("ABSTOP"))
            return Variant(c.AbsTop());
    } else if (ClassType == kView) {
        if (is("TAGSTR"))
            return Variant(methodSelf<TpgnView>(Instance).TagStr());
    } else if (ClassType == kMemo) {
        auto& m = methodSelf<TpgnCustomMemoView>(Instance);
        if (is("TEXT"))
            return Variant(m.Text());
        // Reading gives the handle of the list Memo() returns; writing Lines goes through SetProp,
        // which copies the text rather than keeping the object.
        if (is("LINES"))
            return Variant(ktHandleOf(m.Memo()));
        // Value is returned as the memo's Variant, without conversion.
        if (is("VALUE"))
            return m.Value();
    } else if (ClassType == kBand) {
        if (is("OVERFLOW"))
            return Variant(methodSelf<TpgnBand>(Instance).Overflow());
    } else if (ClassType == kDialogPage) {
        if (is("MODALRESULT"))
            return Variant(static_cast<int32_t>(methodSelf<TpgnDialogPage>(Instance).ModalResult()));
    } else if (ClassType == kEngineOptions) {
        if (is("DESTROYFORMS"))
            return Variant(methodSelf<TpgnEngineOptions>(Instance).DestroyForms());
    } else if (ClassType == kReport) {
        auto& r = methodSelf<TpgnReport>(Instance);
        if (is("TERMINATED"))
            return Variant(r.Terminated());
        if (is("VARIABLES"))
            return Variant(ktHandleOf(r.Variables()));
        if (is("STYLES"))
            return Variant(ktHandleOf(r.Styles()));
    }
    return Variant(0);
}

// Setter for properties registered with set; names that have only a getter, and unknown ones, are
// ignored without error.
void TFunctions::SetProp(TktInstance Instance, TktClassRef ClassType, const QString& PropName, const Variant& Value)
{
    const QString& n = PropName;
    auto is = [&n](const char* Name) { return n == QLatin1String(Name); };
    if (ClassType == kWideStrings) {
        if (is("TEXT"))
            methodSelf<TpgnWideStrings>(Instance).SetText(Value.toString());
    } else if (ClassType == kComponent) {
        if (is("PARENT")) {
            auto& c = methodSelf<TpgnComponent>(Instance);
            // An empty or null Value becomes handle 0. The walk climbs from the new parent through
            // Parent() to the root: if A holds B, setting A.Parent to B visits B, then A, and
            // throws; setting it to a sibling of A reaches the root without meeting A and goes
            // ahead.
            auto* parent = rtl::ObjectHandles::objectAs<TpgnComponent>(Value.isNullOrEmpty() ? 0 : Value.toInt());
            // A component can be neither its own parent nor its descendant's child.
            for (TpgnComponent* p = parent; p; p = p->Parent())
                if (p == &c)
                    throw rtl::Exception(QStringLiteral("%1 cannot be put inside itself").arg(c.Name()));
            // Reached only after the walk, so this property cannot give the tree a cycle.
            c.SetParent(parent);
        }
    } else if (ClassType == kView) {
        if (is("TAGSTR"))
            methodSelf<TpgnView>(Instance).SetTagStr(Value.toString());
    } else if (ClassType == kMemo) {
        auto& m = methodSelf<TpgnCustomMemoView>(Instance);
        if (is("TEXT"))
            m.SetText(Value.toString());
        else if (is("LINES")) {
            // Writing Lines copies the given list's text into the memo and does not keep the list
            // object. An empty value, or a handle objectAs does not resolve, clears the text.
            auto* lines = rtl::ObjectHandles::objectAs<TpgnWideStrings>(Value.isNullOrEmpty() ? 0 : Value.toInt());
            m.SetText(lines ? lines->Text() : QString());
        }
    } else if (ClassType == kDialogPage) {
        if (is("MODALRESULT"))
            methodSelf<TpgnDialogPage>(Instance).SetModalResult(Value.toInt());
    } else if (ClassType == kEngineOptions) {
        if (is("DESTROYFORMS"))
            methodSelf<TpgnEngineOptions>(Instance).SetDestroyForms(Value.toBool());
    } else if (ClassType == kReport) {
        if (is("TERMINATED"))
            methodSelf<TpgnReport>(Instance).SetTerminated(Value.toBool());
    }
}

// Accepts a record only when it names a table entry that has no accessor of its own, so a library
// can neither add new names nor replace built-in ones; anything else throws. Supplying a name
// twice replaces the earlier record. The map keeps the pointer, so Info must stay alive for as
// long as classOf may read it.
void SupplyClass(const rtl::ClassInfo& Info)
{
    const auto entry = std::find_if(std::begin(kClasses), std::end(kClasses), [&Info](const ClassEntry& e) {
        return !e.Info && Info.Name() == QLatin1String(e.Name);
    });
    if (entry == std::end(kClasses))
        throw rtl::Exception(QStringLiteral("%1 is no report class a library hands in").arg(Info.Name()));
    // The lock covers only the insert; the search needs none because kClasses is constant.
    std::lock_guard guard(suppliedLock());
    suppliedClasses().insert(Info.Name(), &Info);
}

// Names, in table order, of handed-in classes not yet supplied; the constructor skips exactly
// these.
QStringList MissingClasses()
{
    QStringList result;
    for (const ClassEntry& e : kClasses)
        if (!classOf(e))
            result << QLatin1String(e.Name);
    return result;
}

// Adds TFunctions to the interpreter's module list under kModuleName at rank ktRankReport;
// Unregister removes it by the same name.
void Register()
{
    ktRTTIModules().Add<TFunctions>(QLatin1String(kModuleName), ktRankReport);
}

void Unregister()
{
    ktRTTIModules().Remove(QLatin1String(kModuleName));
}

} // namespace pgnClassRTTI
