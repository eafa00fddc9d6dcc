#pragma once

// The prepared pages of a report and their companions: the outline (the bookmark tree kept in the
// pages' XML) and the dictionary of the aliases under which printed objects are stored.

#include "model/pgnClass.h"
#include "model/pgnClassContracts.h"
#include "model/pgnXML.h"
#include "rtl/StringList.h"

#include <QString>

// The bookmark tree of a prepared report. It keeps no data of its own: its entries are the "item"
// elements below the "outline" element of the store's XML document, with the attributes "text",
// "page" (0-based) and "top" (report pixels), in that order; child entries are child elements.
//
// The current level is an element of that document: whoever clears or reloads the document calls
// LevelRoot before the outline is used again.
class TpgnOutline : public TpgnCustomOutline
{
    RTL_DECLARE_CLASS(TpgnOutline)
public:
    // ADocument: the store's XML document (not owned), whose root holds the "outline" element.
    TpgnOutline(TpgnCustomPreviewPages* APreviewPages, TpgnXMLDocument& ADocument);

    // Children of the current level; 0 when there is none.
    int GetCount() override;
    // Appends an entry on the store's current page (starting at the root when no level is current)
    // and makes it the current level, so that entries added next become its children.
    void AddItem(const QString& Text, int Top) override;
    // Raises rtl::EListError for an index outside the current level.
    void LevelDown(int Index) override;
    void LevelRoot() override;
    // The parent of the current level; the root stays the root.
    void LevelUp() override;
    // Page and Top stay as they are when the entry lacks them or they are no number. Raises
    // rtl::EListError for an index outside the current level.
    void GetItem(int Index, QString& Text, int& Page, int& Top) override;
    // Moves the entry right after From, with everything below it, one page on, its top to NewTop
    // and its descendants' tops by as much. Nothing when From is nil or the last of its level.
    void ShiftItems(TpgnXMLItem* From, int NewTop) override;
    // The last entry of the current level; nil when it has none.
    TpgnXMLItem* GetCurPosition() override;

    // The store's "outline" element, made when missing.
    TpgnXMLItem* Root();
    // Appends Source's entries (both outlines start at their roots): each keeps its text, top and
    // nesting, and its page moves by PageOffset (the store's current page is set to it on the way).
    // Both outlines end at their roots.
    void AddFrom(TpgnCustomOutline& Source, int PageOffset);

private:
    TpgnXMLDocument& FDocument;
};

// The aliases under which printed objects are kept in prepared pages. Each alias names a source
// ("Page" + source page index + "." + object name) and the copy of the template object printed
// (not owned). Aliases are compared without regard to case and listed in sorted order.
class TpgnDictionary
{
public:
    // An alias already listed keeps its first source; the new source name is kept all the same.
    void Add(const QString& Name, const QString& SourceName, TpgnComponent* Obj);
    // Adds a new alias made from Base (CreateUniqueName) and returns it.
    QString AddUnique(const QString& Base, const QString& SourceName, TpgnComponent* Obj);
    // Base followed by a number that is not an alias yet: the first of 10000, 5000, 2500, ... 2, 1
    // (halving) that is free below one that is taken is counted up until free. The first alias of
    // a base is Base + "1"; numbers need not be dense.
    QString CreateUniqueName(const QString& Base) const;
    // The template copy of an alias; nil when unknown.
    TpgnComponent* GetObject(const QString& Name) const;
    // The source name of an alias; empty when unknown.
    QString GetSourceName(const QString& Name) const;
    void Clear();

    // The aliases in sorted order; each one's object is the index of its source name.
    const rtl::StringList& Names() const { return FNames; }
    // The source names in the order added; each one's object is the template copy.
    const rtl::StringList& SourceNames() const { return FSourceNames; }

private:
    // Index in FSourceNames of an alias, -1 when unknown.
    int SourceIndex(const QString& Name) const;
    bool Exists(const QString& Name) const;

    rtl::StringList FNames = sortedNames();
    rtl::StringList FSourceNames;

    static rtl::StringList sortedNames();
};
