#pragma once

// Report variables: named values grouped in categories, and the dictionary file (qdc) they are
// kept in. An entry whose name begins with a blank is a category heading (the category's name is
// the rest); the variables after it, up to the next heading or an entry with an empty name, belong
// to that category. Variables before the first heading belong to none.
//
// Dictionary file: root "variables", one childless "item" per entry in list order, with the
// entry's Name (left out when empty) and the text of its Value (left out when empty). Values are
// kept as text only, so every value loaded back is a string.

#include "rtl/ReflectionCollection.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

#include <QString>

class QIODevice;
class TpgnXMLItem;

// One entry: a variable, or a category heading (a name with a leading blank, no value).
class TpgnVariable : public rtl::CollectionItem
{
    RTL_DECLARE_CLASS(TpgnVariable)
public:
    TpgnVariable() = default;

    // Copies Name and Value from another variable; any other source changes nothing.
    void Assign(const rtl::Persistent* Source) override;

    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    // Null for a new variable.
    const rtl::Variant& Value() const { return FValue; }
    void SetValue(const rtl::Variant& Value) { FValue = Value; }

private:
    QString FName;
    rtl::Variant FValue;
};

// An ordered list of variables and category headings. Names compare without regard to case.
class TpgnVariables : public rtl::Collection
{
    RTL_DECLARE_CLASS(TpgnVariables)
public:
    TpgnVariables();

    TpgnVariable* Add() { return static_cast<TpgnVariable*>(rtl::Collection::Add()); }
    TpgnVariable* Insert(int Index) { return static_cast<TpgnVariable*>(rtl::Collection::Insert(Index)); }
    TpgnVariable* Items(int Index) const { return static_cast<TpgnVariable*>(rtl::Collection::Items(Index)); }

    // The first entry named Name, -1 when none. A heading matches only a name with its blank.
    int IndexOf(const QString& Name) const;
    // The value of the entry named Index; Null when there is none.
    rtl::Variant GetVariable(const QString& Index) const;
    // Sets the value of the entry named Index, appending one when there is none.
    void SetVariable(const QString& Index, const rtl::Variant& Value);

    // Appends every category name (at most 255 characters each) in list order; List is cleared
    // first when ClearList is set.
    void GetCategoriesList(rtl::StringList& List, bool ClearList = true) const;
    // Clears List and adds the names of Category's variables in list order; an empty Category
    // gives the variables before the first heading, a missing one nothing.
    void GetVariablesList(const QString& Category, rtl::StringList& List) const;
    // Only when ACategory has a heading: a variable named AName anywhere in the list gets AValue
    // (and stays where it is); otherwise a new one goes at the end of ACategory's run.
    void AddVariable(const QString& ACategory, const QString& AName, const rtl::Variant& AValue);
    // Removes the heading of category Name and the variables of its run.
    void DeleteCategory(const QString& Name);
    // Removes the entry IndexOf finds, if any.
    void DeleteVariable(const QString& Name);

    // Loading clears the list first. A file that is not XML raises "Invalid file format"; a
    // document whose root is not "variables" leaves the list empty. Problems with single
    // attributes are dropped: the entry keeps what could be applied.
    void LoadFromFile(const QString& FileName);
    void LoadFromStream(QIODevice& Stream);
    void LoadFromXMLItem(TpgnXMLItem* Item, bool OldXMLFormat);
    // Saving a file writes beside it and replaces it in one step, so a failed save keeps the old
    // file.
    void SaveToFile(const QString& FileName);
    void SaveToStream(QIODevice& Stream);
    // Appends one child "item" per entry to Item.
    void SaveToXMLItem(TpgnXMLItem* Item);
};

// A small name-to-value list for scripts: entries are addressed by the text form of a value.
class TpgnArray : public rtl::Collection
{
    RTL_DECLARE_CLASS(TpgnArray)
public:
    TpgnArray();

    TpgnVariable* Items(int Index) const { return static_cast<TpgnVariable*>(rtl::Collection::Items(Index)); }

    // The first entry named by the text form of Name (Null is ""), case ignored; -1 when none.
    int IndexOf(const rtl::Variant& Name) const;
    // The entry's value; Null when there is none.
    rtl::Variant GetVariable(const rtl::Variant& Index) const;
    // Sets the entry's value, appending an entry named by the text form of Index when there is none.
    void SetVariable(const rtl::Variant& Index, const rtl::Variant& Value);
};

// The process-wide list of shared variables (the copy names used by printing): created by the
// model's start-up, or on first use (again after pgnFreeGlobalVariables); freed at program end.
TpgnVariables& pgnGlobalVariables();
// Frees the shared list; called at program end.
void pgnFreeGlobalVariables();
