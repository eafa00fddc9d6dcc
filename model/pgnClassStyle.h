#pragma once

// Named styles of a report: a fill colour, a font and a frame that text objects take by naming
// the style. A list of styles is kept in the template or in a style-sheet file (qst): root
// "style" with the sheet's Name, one childless "item" per style with the style's stored
// properties (sub-objects as dotted names such as "Font.Name" or "Frame.Typ").

#include "model/pgnClassCore.h"
#include "model/pgnClassView.h"
#include "rtl/Link.h"
#include "rtl/ReflectionCollection.h"
#include "rtl/StringList.h"

#include <QString>

#include <memory>

class QIODevice;
class TpgnStyles;
class TpgnXMLItem;

// What applying styles needs of a text object (TpgnCustomMemoView implements it): the name of its
// style. Setting a name of an existing style takes that style's colour, font and frame; setting an
// empty name drops the reference and keeps what the object has.
class IpgnStyledObject
{
public:
    virtual ~IpgnStyledObject() = default;
    virtual QString Style() const = 0;
    virtual void SetStyle(const QString& Value) = 0;
};

// One style. Published: Name, Color (default 0, no fill), Font, Frame. The item owns its font and
// frame; setting either copies the given object.
class TpgnStyleItem : public rtl::CollectionItem
{
    RTL_DECLARE_CLASS(TpgnStyleItem)
public:
    TpgnStyleItem();
    ~TpgnStyleItem() override;

    // Copies name, colour, font and frame from another style (the name first, as SetName does); any
    // other source raises.
    void Assign(const rtl::Persistent* Source) override;

    const QString& Name() const { return FName; }
    // Raises the text of "clDupName" when another style of the list has the name (case ignored);
    // the old name stays.
    void SetName(const QString& Value);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    TpgnFont* Font() const { return FFont.get(); }
    void SetFont(TpgnFont* Value);
    TpgnFrame* Frame() const { return FFrame.get(); }
    void SetFrame(TpgnFrame* Value);

    // Names the style "Style" followed by the smallest number from 1 that no style of the list
    // uses.
    void CreateUniqueName();
    // The list the style is in; nullptr when none.
    TpgnStyles* Styles() const;

private:
    QString FName;
    TAlphaColor FColor = 0;
    std::unique_ptr<TpgnFont> FFont;
    std::unique_ptr<TpgnFrame> FFrame;
};

// The styles of a report (or of a style sheet without one).
class TpgnStyles : public rtl::Collection
{
    RTL_DECLARE_CLASS(TpgnStyles)
public:
    // AReport may be nullptr.
    explicit TpgnStyles(TpgnComponent* AReport = nullptr);

    TpgnStyleItem* Add() { return static_cast<TpgnStyleItem*>(rtl::Collection::Add()); }
    TpgnStyleItem* Items(int Index) const
    {
        return static_cast<TpgnStyleItem*>(rtl::Collection::Items(Index));
    }

    // The first style named Name (case ignored); nullptr when none.
    TpgnStyleItem* Find(const QString& Name) const;
    // Clears List and adds every style name in order.
    void GetList(rtl::StringList& List) const;
    // Sets the style of every text object of the report again: to its own name when that style
    // exists (so it takes the style's present values), else to an empty name. Without a report
    // nothing happens.
    void Apply();

    // Loading empties the list first. A file that is not XML raises "Invalid file format"; a
    // document whose root is not "style" leaves the list empty. Problems with single attributes
    // are dropped: the style keeps what could be applied. Reading ends with Apply.
    void LoadFromXMLItem(TpgnXMLItem* Item, bool OldXMLFormat);
    // Names Item "style", sets its Name and adds one child "item" per style.
    void SaveToXMLItem(TpgnXMLItem* Item);
    void LoadFromStream(QIODevice& Stream);
    void SaveToStream(QIODevice& Stream);
    void LoadFromFile(const QString& FileName);
    // Writes beside the file and replaces it in one step, so a failed save keeps the old file.
    void SaveToFile(const QString& FileName);

    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    TpgnComponent* Report() const;
    // Gives a list made on its own (by a script) the report whose objects Apply styles. Such a
    // list may outlive the report: once the report is gone, Report() is nullptr and Apply does
    // nothing.
    void SetReport(TpgnComponent* Value) { FReport.Set(Value); }

private:
    QString FName;
    rtl::Link<TpgnComponent> FReport;
};
