#pragma once

// The items of list boxes (QListWidget) and combo boxes (QComboBox) as scripts reach them: by
// position, as TListBoxItem objects, and as the control's own TStrings (Items), a view through
// which every change reaches the control at once. Part of unit kt_iformsrtti; other code
// includes script/gui/kt_iformsrtti.h.

#include "rtl/Variant.h"
#include "script/kt_iinterpreterItems.h"

#include <QIcon>
#include <QString>
#include <QVariant>

class QWidget;
class TktListBoxItem;
class TktScript;

namespace rtl {
class StringList;
}

// An item out of its control, with what list boxes and combo boxes both keep with one.
struct TktLooseItem
{
    QString Text;
    QIcon Icon;
    QVariant Data; // a script's rtl::Variant (TListBoxItem.Data, Items.Objects)
};

namespace kt_iformsrtti {

// Whether W holds items: a list box or a combo box.
bool isItemList(const QWidget& W);
// Puts Item into List, at its end, unless it is there already; nullptr takes it out of its list.
// Raises for a control that holds no items.
void setItemParent(TktListBoxItem& Item, QWidget* List);

// The number of items; 0 for a control that has none.
int itemCount(const QWidget& W);
int currentIndex(const QWidget& W);
// EListError outside -1..count-1.
void setCurrentIndex(QWidget& W, int Index);
void clearItems(QWidget& W);
// Moves the item at From to To (both within the items), keeping it current if it was.
void moveItem(QWidget& W, int From, int To);

// A TListBoxItem for the item at Index, owned by Script; outside the items nil, or with Check
// EListError.
rtl::Variant itemObject(TktScript* Script, QWidget& W, int Index, bool Check);
// The TListBoxItem Value stands for; nullptr for nil or another object.
TktListBoxItem* listItemOf(const rtl::Variant& Value);
// The item of W Value stands for; raises for anything else.
TktListBoxItem& listItemIn(QWidget& W, const rtl::Variant& Value);

// Script's view of W's items: a TStrings that reads and changes them in place. One per control
// and script, which owns it, so reading Items twice gives the same object.
TktInstance itemsView(TktScript* Script, QWidget& W);
// Makes W's items the lines of Lines, with their objects; lines already there stay as they are.
void setItems(QWidget& W, const rtl::StringList& Lines);

} // namespace kt_iformsrtti
