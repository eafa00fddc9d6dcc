// The registration operations of TktScript: what a host makes visible to its scripts.

#include "script/kt_iinterpreter.h"
#include "script/kt_iinterpreterItems.h"
#include "script/kt_iinterpreterModules.h"

#include "rtl/ObjectHandles.h"
#include "rtl/Reflection.h"

#include <QMetaObject>

namespace {

// Keeps a script's AddedBy stamp for a scope and puts the old one back, also on an exception.
struct AddedByScope
{
    TktScript* Script;
    const void* Old;
    AddedByScope(TktScript* S, const void* Value) : Script(S), Old(S->AddedBy()) { S->SetAddedBy(Value); }
    ~AddedByScope() { Script->SetAddedBy(Old); }
    AddedByScope(const AddedByScope&) = delete;
    AddedByScope& operator=(const AddedByScope&) = delete;
};

// The descriptor of a Qt class (a form or data module made with Qt): named by its meta-object, it
// has no reflection record, so its published properties and its factory are absent; scripts
// reach its owned objects through their members.
class TktQtClassVariable : public TktClassVariable
{
public:
    TktQtClassVariable(const QMetaObject* Meta, const QString& AAncestor)
        : TktClassVariable(nullptr, AAncestor)
    {
        FName = QString::fromLatin1(Meta->className());
        FUppercaseName = FName.toUpper();
        FTypeName = FName;
    }
};

bool isIdentifier(const QString& Name)
{
    if (Name.isEmpty() || Name[0].isDigit())
        return false;
    for (QChar c : Name)
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127)
            return false;
    return true;
}

bool inheritsClassNamed(const rtl::ClassInfo& Cls, const QString& Name)
{
    for (const rtl::ClassInfo* c = &Cls; c; c = c->Parent())
        if (c->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds Method to Script, described for the host's lists (by its name when Description is empty).
TktMethodHelper* addDescribed(TktScript& Script, std::unique_ptr<TktMethodHelper> Method,
                              const QString& Category, const QString& Description)
{
    Method->SetDescription(Description.isEmpty() ? Method->Name() : Description);
    Method->SetCategory(Category);
    TktMethodHelper* raw = Method.get();
    Script.Add(raw->Name(), std::move(Method));
    return raw;
}

} // namespace

TktClassVariable* TktScript::AddClass(TktClassRef AClass, const QString& Ancestor)
{
    if (!AClass || Find(AClass->Name()))
        return nullptr;
    auto cls = std::make_unique<TktClassVariable>(AClass, Ancestor);
    cls->SetProgram(this);
    if (TktClassVariable* ancestor = FindClass(Ancestor))
        cls->SetDefProperty(ancestor->DefProperty());
    TktClassVariable* raw = cls.get();
    Add(AClass->Name(), std::move(cls));
    return raw;
}

TktVariable* TktScript::AddConst(const QString& Name, const QString& Typ, const rtl::Variant& Value)
{
    if (Find(Name))
        return nullptr;
    auto v = std::make_unique<TktVariable>(Name, StrToVarType(Typ, this), Typ);
    v->SetValue(Value);
    v->SetIsReadOnly(true);
    TktVariable* raw = v.get();
    Add(Name, std::move(v));
    return raw;
}

static void addEnumValues(TktScript* Script, const QString& Typ, const QString& Names, bool Bits)
{
    Script->Add(Typ, std::make_unique<TktVariable>(Typ, fvtEnum, Typ));
    const QStringList names = Names.split(u',');
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i].trimmed();
        auto v = std::make_unique<TktVariable>(name, fvtEnum, Typ);
        // Set bits are 32-bit integers as far as they fit, 64-bit beyond; bits past 62 have no
        // value and stay Null rather than overflow.
        if (!Bits)
            v->SetValue(rtl::Variant(static_cast<int32_t>(i)));
        else if (i < 31)
            v->SetValue(rtl::Variant(int32_t{1} << i));
        else if (i < 63)
            v->SetValue(rtl::Variant(int64_t{1} << i));
        v->SetIsReadOnly(true);
        Script->Add(name, std::move(v));
    }
}

void TktScript::AddEnum(const QString& Typ, const QString& Names)
{
    addEnumValues(this, Typ, Names, false);
}

void TktScript::AddEnumSet(const QString& Typ, const QString& Names)
{
    addEnumValues(this, Typ, Names, true);
}

void TktScript::AddComponent(rtl::Component* Form)
{
    if (!Form)
        return;
    const rtl::ClassInfo& info = Form->classInfo();
    if (!FindClass(info.Name())) {
        if (inheritsClassNamed(info, QStringLiteral("TForm")))
            AddClass(&info, QStringLiteral("TForm"));
        else if (inheritsClassNamed(info, QStringLiteral("TDataModule")))
            AddClass(&info, QStringLiteral("TDataModule"));
        else
            return;
    }
    if (TktClassVariable* cls = FindClass(info.Name()))
        for (int i = 0; i < Form->ComponentCount(); ++i)
            cls->AddComponent(Form->Components(i));
    AddObject(Form->Name(), Form);
}

void TktScript::AddComponent(QObject* Form)
{
    if (!Form)
        return;
    const QMetaObject* meta = Form->metaObject();
    const QString className = QString::fromLatin1(meta->className());
    TktClassVariable* cls = FindClass(className);
    if (!cls) {
        // Its ancestor is the name scripts know its class by (TForm for a QDialog), unless that
        // is the Qt class itself.
        QString ancestor = ktQtClassName(Form);
        if (ancestor == className)
            ancestor = Form->isWidgetType() ? QStringLiteral("TForm") : QStringLiteral("TDataModule");
        auto created = std::make_unique<TktQtClassVariable>(meta, ancestor);
        created->SetProgram(this);
        cls = created.get();
        Add(className, std::move(created));
    }
    // A Qt form owns its controls through the object tree: every named descendant becomes a
    // member. The member is a parameterless function that finds the object by name in the
    // instance it is read on (the registered form when there is none), so a freed or renamed
    // object gives nil instead of a stale reference. Qt's own helper objects ("qt_...") and names
    // that are not identifiers are left out.
    const TktInstance formHandle = rtl::ObjectHandles::handleOf(Form);
    const QList<QObject*> children = Form->findChildren<QObject*>();
    for (QObject* child : children) {
        const QString name = child->objectName();
        if (!isIdentifier(name) || name.startsWith(QLatin1String("qt_")))
            continue;
        QString typeName = ktQtClassName(child);
        if (!isIdentifier(typeName))
            typeName = QStringLiteral("Variant");
        cls->AddMethod(
            QStringLiteral("function %1: %2").arg(name, typeName),
            [formHandle, name](TktInstance Instance, TktClassRef, const QString&, TktMethodHelper*) {
                QObject* owner = rtl::ObjectHandles::qobject(Instance ? Instance : formHandle);
                QObject* found = owner ? owner->findChild<QObject*>(name) : nullptr;
                return rtl::Variant(rtl::ObjectHandles::handleOf(found));
            });
    }
    // Typed by its own descriptor, whose members are its controls.
    AddVariable(Form->objectName(), className, rtl::Variant(formHandle));
}

void TktScript::AddForm(rtl::Component* Form)
{
    AddComponent(Form);
}

void TktScript::AddForm(QObject* Form)
{
    AddComponent(Form);
}

TktMethodHelper* TktScript::AddMethod(const QString& Syntax, TktCallMethodNewEvent CallEvent,
                                      const QString& Category, const QString& Description)
{
    auto m = std::make_unique<TktMethodHelper>(Syntax, this);
    m->SetOnCallNew(std::move(CallEvent));
    return addDescribed(*this, std::move(m), Category, Description);
}

TktMethodHelper* TktScript::AddMethod(const QString& Syntax, TktCallMethodEvent CallEvent,
                                      const QString& Category, const QString& Description)
{
    auto m = std::make_unique<TktMethodHelper>(Syntax, this);
    m->SetOnCall(std::move(CallEvent));
    return addDescribed(*this, std::move(m), Category, Description);
}

TktVariable* TktScript::AddObject(const QString& Name, rtl::Persistent* Obj)
{
    const QString className = Obj ? Obj->ClassName() : QString();
    return AddVariable(Name, className, rtl::Variant(ktHandleOf(Obj)));
}

TktVariable* TktScript::AddObject(const QString& Name, QObject* Obj)
{
    const QString className = ktQtClassName(Obj);
    return AddVariable(Name, className, rtl::Variant(rtl::ObjectHandles::handleOf(Obj)));
}

TktVariable* TktScript::AddVariable(const QString& Name, const QString& Typ, const rtl::Variant& Value)
{
    if (Find(Name))
        return nullptr;
    auto v = std::make_unique<TktVariable>(Name, StrToVarType(Typ, this), Typ);
    v->SetValue(Value);
    v->SetOnGetVarValue(OnGetVarValue());
    TktVariable* raw = v.get();
    Add(Name, std::move(v));
    return raw;
}

TktTypeVariable* TktScript::AddType(const QString& TypeName, TktVarType ParentType)
{
    if (Find(TypeName))
        return nullptr;
    auto t = std::make_unique<TktTypeVariable>(TypeName, ParentType, QString());
    TktTypeVariable* raw = t.get();
    Add(TypeName, std::move(t));
    return raw;
}

void TktScript::AddRTTI()
{
    if (FRTTIAdded)
        return;
    try {
        AddedByScope stamp(this, ktAddedByModules);
        const TktRTTIModuleList& modules = ktRTTIModules();
        for (int i = 0; i < modules.Count(); ++i)
            Add(QString(), modules.Items(i).Create(this));
    } catch (...) {
        // A module that fails leaves nothing behind, so that a second AddRTTI registers once.
        FRTTIAdded = true;
        ClearRTTI();
        throw;
    }
    FRTTIAdded = true;
}

void TktScript::ClearRTTI()
{
    if (!FRTTIAdded)
        return;
    // Collect first, then free: freeing changes the registry's indexes.
    std::vector<TktRegistryObject*> doomed;
    for (int i = 0; i < Count(); ++i)
        if (ktIsModuleEntry(Items(i)))
            doomed.push_back(Items(i));
    for (TktRegistryObject* o : doomed)
        Remove(o); // the returned ownership frees the object here
    FRTTIAdded = false;
}
