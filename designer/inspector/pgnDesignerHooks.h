#pragma once

// What the inspector and the designer's editors ask of the designer window. The window fills these
// when it starts; until then each answers as a designer without that service would (an empty
// dialog slot answers as a cancelled dialog). Tests fill them with doubles.

#include "preview/pgnPreviewPageSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QWidget;
namespace rtl {
class Persistent;
}
class TpgnPictureView;
class TpgnStyles;

struct TpgnDesignerHooks
{
    // The designer's length unit.
    std::function<TpgnDesignerUnits()> Units;
    // False while the designer forbids editing the report script.
    std::function<bool()> CanEditScript;
    // Shows the code tab, refreshes the code editor and puts the caret at (Line, Column), 1-based.
    std::function<void(int Line, int Column)> ShowCode;
    // The script's procedures that fit an event type (the designer's code in the report's script
    // language).
    std::function<QStringList(const QString& EventType)> EventHandlers;
    // The line of a handler in the designer's code, -1 when it has none.
    std::function<int(const QString& Handler)> LocateEventHandler;
    // Inserts an empty handler of the event type and returns its body line, -1 when it cannot.
    std::function<int(const QString& Handler, const QString& EventType)> AddEvent;
    // Keys the inspector does not take: the designer's own key handler. True when handled.
    std::function<bool(QKeyEvent* Event)> KeyDown;
    // The styles of the designer's report.
    std::function<TpgnStyles*()> Styles;
    // The designer window in force: the owner of the dialogs it opens.
    std::function<QWidget*()> Window;
    // Adds a picture object's bitmap to the designer's picture cache and points its ImageIndex
    // there: the undo history and the clipboard keep pictures only as that index.
    std::function<void(TpgnPictureView* Picture)> CachePicture;

    TpgnDesignerUnits CurrentUnits() const { return Units ? Units() : duCM; }
    bool ScriptEditable() const { return !CanEditScript || CanEditScript(); }
    QWidget* DialogOwner() const { return Window ? Window() : nullptr; }
    // The designer's dialog table (pgnDialogTable().Editors): false, nothing changed, for an empty slot.
    bool RunDialog(const QString& FormClass, rtl::Persistent* Value) const;
};

// The process's hooks: one designer window at a time fills them.
TpgnDesignerHooks& pgnDesignerHooks();
