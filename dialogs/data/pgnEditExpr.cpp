/*
 * Builds a modal expression editor in which a splitter holds the report's data tree over a memo,
 * with OK and Cancel below. A double click in the tree inserts the tree's field name at the memo's
 * caret. pgnEditExpression wraps the whole round trip: it loads the memo from the caller's string
 * and writes it back only on OK.
 */
#include "dialogs/data/pgnEditExpr.h"

#include "designer/trees/pgnDataTree.h"
#include "dialogs/data/pgnExprMemo.h"
#include "dialogs/pgnDialogUtils.h"
#include "model/pgnClassContracts.h"
#include "model/pgnClassReport.h"
#include "model/pgnRes.h"
#include "platform/ModalDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

TpgnExprEditorForm::TpgnExprEditorForm(QWidget* AOwner, TpgnReport* AReport)
    : QDialog(AOwner), FDataTree(std::make_unique<TpgnDataTreeForm>(this)), FReport(AReport)
{
    setObjectName(QStringLiteral("TpgnExprEditorForm"));
    setWindowTitle(pgnGet(4400));
    resize(640, 546);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    auto* panel = new QWidget(top);
    panel->setObjectName(QStringLiteral("Panel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(panel, 1);
    auto* panel2 = new QWidget(top);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(19);
    FExprL = new QLabel(pgnGet(4401), panel2);
    FExprL->setObjectName(QStringLiteral("ExprL"));
    FExprL->setGeometry(4, 2, 300, 15);
    topLayout->addWidget(panel2);

    // The memo is handed the data tree so it can take names from it; FDataTree already exists here
    // because the member initializer creates it.
    FExprMemo = new TpgnExprMemo(splitter, FDataTree.get());
    FExprMemo->setObjectName(QStringLiteral("ExprMemo"));
    FExprMemo->setMinimumHeight(20);
    splitter->addWidget(top);
    splitter->addWidget(FExprMemo);
    splitter->setStretchFactor(0, 1);
    // The stretch factor is on the top pane, so extra height goes to the tree and the memo keeps
    // its starting 56 pixels.
    splitter->setSizes({450, 56});
    layout->addWidget(splitter, 1);

    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(37);
    FOkB = new QPushButton(pgnGet(1), panel1);
    FOkB->setObjectName(QStringLiteral("OkB"));
    FOkB->setGeometry(4, 8, 75, 25);
    FOkB->setDefault(true);
    FCancelB = new QPushButton(pgnGet(2), panel1);
    FCancelB->setObjectName(QStringLiteral("CancelB"));
    FCancelB->setGeometry(84, 8, 75, 25);
    layout->addWidget(panel1);
    // mrOk or mrCancel becomes the dialog's result code, which ShowModal returns.
    connect(FOkB, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(FCancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // The tree is wired only after the memo exists, since its double-click handler writes into
    // FExprMemo; UpdateItems fills the tree from FReport, which may be null.
    FDataTree->SetReport(FReport);
    panelLayout->addWidget(FDataTree->MainDataPanel());
    FDataTree->OnDblClick = [this] { OnDataTreeDblClick(); };
    FDataTree->HintPanel()->setFixedHeight(60);
    FDataTree->UpdateItems();
    FExprMemo->setFocus();
}

TpgnExprEditorForm::~TpgnExprEditorForm() = default;

int TpgnExprEditorForm::ShowModal()
{
    pgnPlaceDialog(*this);
    return platform::showModal(*this);
}

void TpgnExprEditorForm::OnDataTreeDblClick()
{
    FExprMemo->InsertName(FDataTree->GetFieldName());
}

void TpgnExprEditorForm::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_F1) {
        pgnResources().Help(objectName());
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TpgnExprEditorForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // UpdateSize runs after the base handler so that it sees the new geometry.
    FDataTree->UpdateSize();
}

bool pgnEditExpression(QWidget* Owner, QString& Expr)
{
    // Only a designer owner supplies a report; any other owner, or a designer whose report is not
    // a TpgnReport, gives a tree without one.
    auto* designer = dynamic_cast<TpgnCustomDesigner*>(Owner);
    TpgnExprEditorForm form(Owner, designer ? dynamic_cast<TpgnReport*>(designer->Report()) : nullptr);
    form.ExprMemo()->setPlainText(Expr);
    // Any result but OK, including closing the window, leaves Expr untouched.
    if (form.ShowModal() != mrOk)
        return false;
    Expr = form.ExprMemo()->toPlainText();
    return true;
}
