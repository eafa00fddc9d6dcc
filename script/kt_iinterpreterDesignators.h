#pragma once

// Designators: the chain of links a name compiles to (variables, calls, members, indexes,
// characters of strings, components reached by name). The compiler builds the chain; at run time
// it is walked left to right. Part of unit kt_iinterpreter.

#include "script/kt_iinterpreterItems.h"

#include <QString>

#include <memory>
#include <vector>

class TktScript;
class TktXMLItem;

enum TktDesignatorKind
{
    dkOther,
    dkVariable,
    dkStringArray,
    dkArray,
    dkCall
};

// One link: the item it names (Ref) and its argument or index expressions (its list, owned).
class TktDesignatorItem : public TktItemList
{
public:
    TktDesignatorItem() = default;

    TktCustomVariable* GetItem(int Index) const { return static_cast<TktCustomVariable*>(Items(Index)); }
    void AddArgument(std::unique_ptr<TktCustomVariable> Expression) { Add(std::move(Expression)); }

    // Entered through "[" (an index or default-property access, or bracket arguments taken).
    bool Flag() const { return FFlag; }
    void SetFlag(bool Value) { FFlag = Value; }
    TktCustomVariable* Ref() const { return FRef; }
    void SetRef(TktCustomVariable* Value) { FRef = Value; }
    const QString& SourcePos() const { return FSourcePos; }
    void SetSourcePos(const QString& Value) { FSourcePos = Value; }

    // What the walk does with Ref, decided once when the chain is finished.
    enum TRefKind
    {
        rkPlain,
        rkDesignator,
        rkProc,
        rkHelper
    };
    TRefKind RefKind() const { return FRefKind; }
    void Classify();

private:
    TRefKind FRefKind = rkPlain;
    bool FFlag = false;
    TktCustomVariable* FRef = nullptr;
    QString FSourcePos;
};

class TktDesignator : public TktCustomVariable
{
public:
    explicit TktDesignator(TktScript* AProgram);
    ~TktDesignator() override;

    TktDesignatorItem* GetItem(int Index) const { return static_cast<TktDesignatorItem*>(Items(Index)); }
    TktDesignatorItem* AddLink(std::unique_ptr<TktDesignatorItem> Item) { return Add(std::move(Item)); }
    TktDesignatorItem* LastLink() const { return Count() > 0 ? GetItem(Count() - 1) : nullptr; }
    // Drops the last link (freed).
    void DropLastLink();
    // Inserts a link before Index.
    void InsertLink(int Index, std::unique_ptr<TktDesignatorItem> Item);

    // Type, read-only flag and kind from the chain.
    void Finalize();
    // Takes Other's links and its kind, fast references, type and read-only flag; Other keeps
    // this designator's former links.
    void Borrow(TktDesignator& Other);

    rtl::Variant GetValue() override;
    void SetValue(const rtl::Variant& Value) override;

    TktDesignatorKind Kind() const { return FKind; }
    TktScript* Program() const { return FProgram; }
    TktScript* MainProg() const { return FMainProg; }
    // A copy of the dsgn element, resolved at the first use (owned).
    void SetLateBindingXmlSource(std::unique_ptr<TktXMLItem> Value);
    TktXMLItem* LateBindingXmlSource() const { return FLateBindingXmlSource.get(); }

protected:
    // Walks the chain; with Assign set the last link takes Value.
    rtl::Variant DoCalc(const rtl::Variant* Value);
    void ResolveLateBinding();

    TktDesignatorKind FKind = dkOther;
    TktScript* FMainProg;
    TktScript* FProgram;
    TktCustomVariable* FRef1 = nullptr;
    TktDesignatorItem* FRef2 = nullptr;
    std::unique_ptr<TktXMLItem> FLateBindingXmlSource;
};

// A plain variable: read and set directly.
class TktVariableDesignator final : public TktDesignator
{
public:
    using TktDesignator::TktDesignator;
    rtl::Variant GetValue() override;
    void SetValue(const rtl::Variant& Value) override;
    TktCustomVariable* DirectVariable() const override { return FRefItem; }
};

// s[i] on a string variable: works on the variable's own storage.
class TktStringDesignator final : public TktDesignator
{
public:
    using TktDesignator::TktDesignator;
    rtl::Variant GetValue() override;
    void SetValue(const rtl::Variant& Value) override;
};

// a[i, j] on an array variable: straight to the array helper.
class TktArrayDesignator final : public TktDesignator
{
public:
    using TktDesignator::TktDesignator;
    rtl::Variant GetValue() override;
    void SetValue(const rtl::Variant& Value) override;

private:
    void prepare();
};

// f(a, b) of a script procedure without var parameters: the arguments go straight into the
// parameters and the procedure runs, without the general walk. Assigning to it takes the walk.
// A single argument that is an integer formula ("n - 1") is computed in integers while it gives
// an Integer, as the variant arithmetic would.
class TktCallDesignator final : public TktDesignator
{
public:
    explicit TktCallDesignator(TktScript* AProgram);
    ~TktCallDesignator() override;
    // After the links are in place (Borrow): finds the integer formula of the one argument.
    void PrepareArgument();
    rtl::Variant GetValue() override;

private:
    std::unique_ptr<class TktIntFormula> FIntArgument;
};

// Saves the values of a procedure's local variables and parameters while it is entered again
// (recursion, or a host call of a running procedure) and restores them afterwards, also on an
// exception. A procedure that is not running has nothing to save: the guard then costs a test.
class TktLocalsGuard
{
public:
    explicit TktLocalsGuard(TktProcVariable* Proc)
    {
        if (Proc && Proc->Executing())
            save(Proc);
    }
    ~TktLocalsGuard()
    {
        if (FSaved)
            Restore();
    }
    TktLocalsGuard(const TktLocalsGuard&) = delete;
    TktLocalsGuard& operator=(const TktLocalsGuard&) = delete;

    // Puts the saved values back now (the destructor then has nothing left to do).
    void Restore();

private:
    template <class T> struct Saved
    {
        T* Where;
        T Value;
    };
    // Where the values go when the room in the guard is too small (rarely: many or text locals).
    struct Overflow
    {
        std::vector<Saved<rtl::Variant>> Values;
        std::vector<Saved<QString>> Texts;
    };
    void save(TktProcVariable* Proc);
    template <class T>
    Saved<T>* saveAll(const std::vector<T*>& Stores, unsigned char* Room, std::size_t RoomCount,
                      std::vector<Saved<T>> Overflow::*Heap);

    // Sized for the usual few locals: this runs on every recursive call. The room is left
    // uninitialised until a value is saved.
    static constexpr std::size_t kInlineValues = 6;
    static constexpr std::size_t kInlineTexts = 2;
    bool FSaved = false;
    std::size_t FValueCount = 0;
    std::size_t FTextCount = 0;
    Saved<rtl::Variant>* FValues = nullptr;
    Saved<QString>* FTexts = nullptr;
    alignas(Saved<rtl::Variant>) unsigned char FValueRoom[kInlineValues * sizeof(Saved<rtl::Variant>)];
    alignas(Saved<QString>) unsigned char FTextRoom[kInlineTexts * sizeof(Saved<QString>)];
    std::unique_ptr<Overflow> FOverflow;
};
