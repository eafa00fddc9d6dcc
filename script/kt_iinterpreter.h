#pragma once

#include "rtl/StringList.h"
#include "script/kt_iinterpreterItems.h" // registration block: items and handler types
#include "script/kt_iinterpreterItems.h" // registration block: items and handler types

#include <QObject>
#include <QString>

#include <functional>

class QIODevice;
class TktScript;

// Supplies the text of a used unit (set UnitText).
using TktGetUnitEvent = std::function<void(TktScript* Sender, const QString& UnitName, QString& UnitText)>;

// The component through which a host uses the script engine. This part holds the script text, its
// syntax and the error of the last parse; registration, compiling and running come with the
// compiler.
class TktScript : public QObject
{
public:
    explicit TktScript(QObject* AOwner = nullptr);
    ~TktScript() override;

    rtl::StringList& Lines() { return FLines; }
    const rtl::StringList& Lines() const { return FLines; }
    void SetLines(const rtl::StringList& Value) { FLines.Assign(Value); }

    // "PascalScript" unless set.
    const QString& SyntaxType() const { return FSyntaxType; }
    void SetSyntaxType(const QString& Value) { FSyntaxType = Value; }

    // Last error: message, position as "line:column", and the used unit it lies in (empty for the
    // main text). All three are cleared when a parse starts.
    const QString& ErrorMsg() const { return FErrorMsg; }
    void SetErrorMsg(const QString& Value) { FErrorMsg = Value; }
    const QString& ErrorPos() const { return FErrorPos; }
    void SetErrorPos(const QString& Value) { FErrorPos = Value; }
    const QString& ErrorUnit() const { return FErrorUnit; }
    void SetErrorUnit(const QString& Value) { FErrorUnit = Value; }
    void ClearErrors();

    // Folders searched for used units when no OnGetUnit handler is set; one empty entry at first.
    rtl::StringList& IncludePath() { return FIncludePath; }
    const rtl::StringList& IncludePath() const { return FIncludePath; }

    const TktGetUnitEvent& OnGetUnit() const { return FOnGetUnit; }
    void SetOnGetUnit(TktGetUnitEvent Value) { FOnGetUnit = std::move(Value); }

    // Adds the characters 128..255 to the identifier characters of every syntax.
    bool ExtendedCharset() const { return FExtendedCharset; }
    void SetExtendedCharset(bool Value) { FExtendedCharset = Value; }

    // The script's whole text as the front end reads it: every line followed by CR LF.
    QString ScriptText() const;

    // Turns Lines into intermediate code and writes it to Stream. True when the text parsed; on
    // a syntax error false with ErrorMsg and ErrorPos set and nothing written.
    bool GetILCode(QIODevice& Stream);

private:
    rtl::StringList FLines;
    rtl::StringList FIncludePath;
    QString FSyntaxType = QStringLiteral("PascalScript");
    QString FErrorMsg;
    QString FErrorPos;
    QString FErrorUnit;
    bool FExtendedCharset = false;
    TktGetUnitEvent FOnGetUnit;

    // ==== BEGIN registry block (owner: items; implemented in kt_iinterpreterRegistry.cpp) ====
    // Every name the script can reach. Names compare without regard to case, duplicates are
    // accepted and of equal names the one added last is found; a name not found here is looked up
    // in Parent. Types are those of script/kt_iinterpreterItems.h.
public:
    // Adds an entry that owns Item. A variable-family item gets the script's AddedBy stamp.
    void Add(const QString& Name, std::unique_ptr<class TktRegistryObject> Item);
    // Adds an entry that only points to Item (a procedure's parameters in its local script).
    void AddUnowned(const QString& Name, class TktCustomVariable* Item);
    // Takes Item's entry out without freeing Item; returns the ownership it had (or nullptr).
    std::unique_ptr<class TktRegistryObject> Remove(class TktRegistryObject* Item);
    int Count() const;
    class TktRegistryObject* Items(int Index) const;
    QString ItemNames(int Index) const;
    // The item of that name in this script; entries that are not items (modules, bridges) never.
    class TktCustomVariable* FindLocal(const QString& Name) const;
    // FindLocal, then up the parent chain.
    class TktCustomVariable* Find(const QString& Name) const;
    // Find, when the item is a class descriptor.
    class TktClassVariable* FindClass(const QString& Name) const;
    TktScript* Parent() const;
    void SetParent(TktScript* Value);
    // Owner stamped onto every item added while it is set (ktAddedByModules for binding modules).
    const void* AddedBy() const;
    void SetAddedBy(const void* Value);
    // Read hook handed to variables registered later.
    const class TktGetVariableValueEvent& OnGetVarValue() const;
    void SetOnGetVarValue(const class TktGetVariableValueEvent& Value);
    // Compiler switch, copied into the local scripts of procedures.
    bool UseClassLateBinding() const;
    void SetUseClassLateBinding(bool Value);

private:
    struct Registry;
    static Registry* newRegistry();
    static void freeRegistry(Registry* R);
    std::unique_ptr<Registry, void (*)(Registry*)> FRegistry{newRegistry(), &freeRegistry};
    // ==== END registry block ====

    // ==== BEGIN registration block (owner: builtins; implemented in kt_iinterpreterRegister.cpp) ====
    // What a host registers for its scripts. Each operation creates an item and adds it under its
    // name; objects are registered by handle, never by address.
public:
    // A descriptor for AClass; nullptr (nothing registered) when the class's name is already
    // visible here or in a parent. Takes over the ancestor descriptor's default property.
    virtual TktClassVariable* AddClass(TktClassRef AClass, const QString& Ancestor);
    // A read-only variable of the kind of Typ holding Value (converted); nothing when the name is
    // visible already (then nullptr).
    virtual TktVariable* AddConst(const QString& Name, const QString& Typ, const rtl::Variant& Value);
    // The type Typ (kind fvtEnum) and one read-only constant per comma-separated name: 0, 1, 2...
    virtual void AddEnum(const QString& Typ, const QString& Names);
    // As AddEnum with the values 1, 2, 4, 8... (one bit per name).
    virtual void AddEnumSet(const QString& Typ, const QString& Names);
    // A form or data module: its class (ancestor "TForm" or "TDataModule") with one member per
    // owned component, and the form itself as an object under its name. Other components are
    // ignored. A QWidget is a form, another QObject a data module (class and object only: its
    // named children get no members yet).
    virtual void AddComponent(rtl::Component* Form);
    virtual void AddComponent(QObject* Form);
    virtual void AddForm(rtl::Component* Form);
    virtual void AddForm(QObject* Form);
    // A global function or procedure from its declaration ("function Copy(s: String; from, count:
    // Integer): String"). The description defaults to the name.
    virtual TktMethodHelper* AddMethod(const QString& Syntax, TktCallMethodNewEvent CallEvent,
                                       const QString& Category = QString(), const QString& Description = QString());
    virtual TktMethodHelper* AddMethod(const QString& Syntax, TktCallMethodEvent CallEvent,
                                       const QString& Category = QString(), const QString& Description = QString());
    // A variable of the object's class holding its handle.
    virtual TktVariable* AddObject(const QString& Name, rtl::Persistent* Obj);
    virtual TktVariable* AddObject(const QString& Name, QObject* Obj);
    // A writable variable with the script's read hook; nothing when the name is visible already.
    virtual TktVariable* AddVariable(const QString& Name, const QString& Typ, const rtl::Variant& Value);
    // A type name of the given kind; nothing when the name is visible already.
    virtual TktTypeVariable* AddType(const QString& TypeName, TktVarType ParentType);
    // Once per script: one instance of every binding module class (ktRTTIModules), in list order;
    // everything they register is stamped ktAddedByModules.
    virtual void AddRTTI();
    // Frees the binding modules and exactly the items they registered.
    virtual void ClearRTTI();
    bool RTTIAdded() const { return FRTTIAdded; }

private:
    bool FRTTIAdded = false;
    // ==== END registration block ====

    // ==== BEGIN registration block (owner: builtins; implemented in kt_iinterpreterRegister.cpp) ====
    // What a host registers for its scripts. Each operation creates an item and adds it under its
    // name; objects are registered by handle, never by address.
public:
    // A descriptor for AClass; nullptr (nothing registered) when the class's name is already
    // visible here or in a parent. Takes over the ancestor descriptor's default property.
    virtual TktClassVariable* AddClass(TktClassRef AClass, const QString& Ancestor);
    // A read-only variable of the kind of Typ holding Value (converted); nothing when the name is
    // visible already (then nullptr).
    virtual TktVariable* AddConst(const QString& Name, const QString& Typ, const rtl::Variant& Value);
    // The type Typ (kind fvtEnum) and one read-only constant per comma-separated name: 0, 1, 2...
    virtual void AddEnum(const QString& Typ, const QString& Names);
    // As AddEnum with the values 1, 2, 4, 8... (one bit per name).
    virtual void AddEnumSet(const QString& Typ, const QString& Names);
    // A form or data module: its class (ancestor "TForm" or "TDataModule") with one member per
    // owned component, and the form itself as an object under its name. Other components are
    // ignored. A QWidget is a form, another QObject a data module; its members are its
    // descendants that have an objectName.
    virtual void AddComponent(rtl::Component* Form);
    virtual void AddComponent(QObject* Form);
    virtual void AddForm(rtl::Component* Form);
    virtual void AddForm(QObject* Form);
    // A global function or procedure from its declaration ("function Copy(s: String; from, count:
    // Integer): String"). The description defaults to the name.
    virtual TktMethodHelper* AddMethod(const QString& Syntax, TktCallMethodNewEvent CallEvent,
                                       const QString& Category = QString(), const QString& Description = QString());
    virtual TktMethodHelper* AddMethod(const QString& Syntax, TktCallMethodEvent CallEvent,
                                       const QString& Category = QString(), const QString& Description = QString());
    // A variable of the object's class holding its handle.
    virtual TktVariable* AddObject(const QString& Name, rtl::Persistent* Obj);
    virtual TktVariable* AddObject(const QString& Name, QObject* Obj);
    // A writable variable with the script's read hook; nothing when the name is visible already.
    virtual TktVariable* AddVariable(const QString& Name, const QString& Typ, const rtl::Variant& Value);
    // A type name of the given kind; nothing when the name is visible already.
    virtual TktTypeVariable* AddType(const QString& TypeName, TktVarType ParentType);
    // Once per script: one instance of every binding module class (ktRTTIModules), in list order;
    // everything they register is stamped ktAddedByModules.
    virtual void AddRTTI();
    // Frees the binding modules and exactly the items they registered.
    virtual void ClearRTTI();
    bool RTTIAdded() const { return FRTTIAdded; }

private:
    bool FRTTIAdded = false;
    // ==== END registration block ====
};
