#pragma once

// What the memo, display-format, highlight and system-text dialogs share: the designer window
// that owns them, its expression editor, and the colour box of the highlight editor.

#include "dialogs/pgnDialogUtils.h"
#include "platform/CanvasTypes.h"

#include <QPushButton>
#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QKeyEvent;
class QWidget;
class TpgnCustomDesigner;
class TpgnReport;

// The designer window Owner is, or nullptr.
TpgnCustomDesigner* pgnTextDialogDesigner(QWidget* Owner);
// The designer's report, or nullptr.
TpgnReport* pgnTextDialogReport(QWidget* Owner);
// Asks the designer for an expression starting from Expr (the expression editor); without a
// designer owner the dialog table's expression slot is asked directly. Empty when cancelled.
QString pgnTextDialogExpression(QWidget* Owner, const QString& Expr);

// Draws the memo editor's tool-bar images into the text store's button strip where those cells
// are still empty: expression (11, 3), aggregate (6, 5), formatting (5, 2), word wrap (2, 5).
void pgnDrawTextDialogButtonImages();

// A button showing a colour; clicking it opens the designer's colour pop-up below it, and a
// colour chosen there becomes the box's colour. Colour 0 (no colour) shows as an empty box.
class TpgnColorBox : public QPushButton
{
public:
    explicit TpgnColorBox(QWidget* AOwner = nullptr);

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void DropDown();

    TAlphaColor FColor = 0;
};
