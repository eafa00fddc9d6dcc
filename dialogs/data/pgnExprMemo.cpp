/*
 * A plain-text editor that accepts only drags started inside its editor's data tree panel and
 * inserts their name text at the cursor. Drag enter, drag move and drop all ask AcceptsDrop, so
 * the cursor feedback matches what a drop would do.
 */
#include "dialogs/data/pgnExprMemo.h"

#include "designer/trees/pgnDataTree.h"
#include "designer/trees/pgnDragData.h"

#include <QDropEvent>

TpgnExprMemo::TpgnExprMemo(QWidget* AParent, TpgnDataTreeForm* ADataTree) : QPlainTextEdit(AParent), FDataTree(ADataTree)
{
    setAcceptDrops(true);
}

bool TpgnExprMemo::AcceptsDrop(const QObject* Source, const QMimeData* Mime) const
{
    auto* widget = qobject_cast<const QWidget*>(Source);
    // A drag from another application has no source widget, so it is refused here.
    return widget && FDataTree->MainDataPanel() && FDataTree->MainDataPanel()->isAncestorOf(widget) &&
           !pgnDataTreeText(Mime).isEmpty();
}

void TpgnExprMemo::InsertName(const QString& Text)
{
    textCursor().insertText(Text);
    setFocus();
}

void TpgnExprMemo::dragEnterEvent(QDragEnterEvent* Event)
{
    if (AcceptsDrop(Event->source(), Event->mimeData()))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TpgnExprMemo::dragMoveEvent(QDragMoveEvent* Event)
{
    if (AcceptsDrop(Event->source(), Event->mimeData()))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TpgnExprMemo::dropEvent(QDropEvent* Event)
{
    if (!AcceptsDrop(Event->source(), Event->mimeData())) {
        Event->ignore();
        return;
    }
    InsertName(pgnDataTreeText(Event->mimeData()));
    Event->acceptProposedAction();
}
