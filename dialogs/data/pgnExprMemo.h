#pragma once
// The expression memo of the expression and variables editors: takes drops of names from its
// editor's own data tree (a non-empty text under the data tree's type) in place of its selection.

#include <QPlainTextEdit>

#include <functional>

class TpgnDataTreeForm;

class TpgnExprMemo : public QPlainTextEdit
{
public:
    TpgnExprMemo(QWidget* AParent, TpgnDataTreeForm* ADataTree);

    // Whether a drag from Source carrying Mime would be taken.
    bool AcceptsDrop(const QObject* Source, const QMimeData* Mime) const;
    // Replaces the selection by Text and takes the focus.
    void InsertName(const QString& Text);

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    TpgnDataTreeForm* FDataTree;
};
