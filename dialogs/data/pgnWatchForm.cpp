/*
 * A tool window that keeps a list of watches, each an expression with an enabled flag, and shows
 * them as checkable lines. Every command changes FWatches and then rebuilds the whole list through
 * UpdateWatches, so the vector holds the state and the list widget is redrawn from it, one line
 * per watch in the same order. Values come from CalcWatch, which evaluates only while a script is
 * set and running.
 */
#include "dialogs/data/pgnWatchForm.h"

#include "dialogs/data/pgnDataDialogImages.h"
#include "dialogs/data/pgnEvaluateForm.h"
#include "dialogs/pgnDialogUtils.h"
#include "model/pgnRes.h"
#include "platform/MessageBox.h"
#include "preview/pgnToolButton.h"
#include "rtl/Exception.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

TpgnWatchForm::TpgnWatchForm(QWidget* AOwner) : QWidget(AOwner, Qt::Tool)
{
    setObjectName(QStringLiteral("TpgnWatchForm"));
    setWindowTitle(pgnGet(5900));
    resize(411, 172);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    pgnDrawDataDialogImages();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFixedHeight(30);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 4, 0, 4);
    barLayout->setSpacing(1);
    // Each button's click is wrapped in pgnShowingErrors, as are the list's double click and its
    // check box.
    auto button = [&](const char* Name, int Hint, int Row, int Col, void (TpgnWatchForm::*Click)()) {
        auto* b = new TpgnToolButton(bar);
        b->setObjectName(QString::fromLatin1(Name));
        b->SetHint(pgnGet(Hint));
        b->LoadBitmap(Row, Col);
        b->setFixedSize(23, 22);
        barLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, Click] { pgnShowingErrors([this, Click] { (this->*Click)(); }); });
        return b;
    };
    AddB = button("AddB", 5901, 22, 0, &TpgnWatchForm::AddBClick);
    DeleteB = button("DeleteB", 5902, 5, 1, &TpgnWatchForm::DeleteBClick);
    EditB = button("EditB", 5903, 22, 1, &TpgnWatchForm::EditBClick);
    barLayout->addStretch(1);
    root->addWidget(bar);
    WatchLB = new QListWidget(this);
    WatchLB->setObjectName(QStringLiteral("WatchLB"));
    root->addWidget(WatchLB, 1);
    connect(WatchLB, &QListWidget::itemDoubleClicked, this,
            [this] { pgnShowingErrors([this] { EditBClick(); }); });
    connect(WatchLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* Item) {
        // UpdateWatches sets every line's check state while rebuilding, which also emits
        // itemChanged; this flag keeps those signals from flipping watches.
        if (FUpdating)
            return;
        const int row = WatchLB->row(Item);
        // Only a check state that differs from the stored flag counts, so a change to a line's
        // text does nothing.
        if (row < 0 || row >= static_cast<int>(FWatches.size()) ||
            (Item->checkState() == Qt::Checked) == FWatches[static_cast<size_t>(row)].Enabled)
            return;
        pgnShowingErrors([this, row] {
            // The line is made current first because WatchLBClickCheck flips the selected watch.
            WatchLB->setCurrentRow(row);
            WatchLBClickCheck();
        });
    });
}

QString TpgnWatchForm::CalcWatch(const QString& Expression) const
{
    if (!FScript || !FScriptRunning)
        return QStringLiteral("not accessible");
    return pgnEvaluateText(FScript, Expression);
}

void TpgnWatchForm::UpdateWatches()
{
    // The current row survives the rebuild only if it still exists: after deleting the third of
    // three lines, row 2 is gone and nothing is selected.
    const int current = WatchLB->currentRow();
    FUpdating = true;
    WatchLB->setUpdatesEnabled(false);
    WatchLB->clear();
    for (const Watch& w : FWatches) {
        // A disabled watch is not evaluated at all.
        const QString text = w.Enabled ? w.Expression + QStringLiteral(": ") + CalcWatch(w.Expression)
                                       : w.Expression + QStringLiteral(": disabled");
        auto* item = new QListWidgetItem(text, WatchLB);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(w.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0 && current < WatchLB->count())
        WatchLB->setCurrentRow(current);
    WatchLB->setUpdatesEnabled(true);
    FUpdating = false;
}

QStringList TpgnWatchForm::WatchList() const
{
    QStringList result;
    for (const Watch& w : FWatches)
        result << w.Expression;
    return result;
}

void TpgnWatchForm::SetWatchList(const QStringList& Value)
{
    FWatches.clear();
    for (const QString& e : Value)
        FWatches.push_back({e, false});
    UpdateWatches();
}

int TpgnWatchForm::Selected() const
{
    const int row = WatchLB->currentRow();
    // Gives -1 when no line is current, which every command takes as nothing to do.
    return row >= 0 && row < static_cast<int>(FWatches.size()) ? row : -1;
}

void TpgnWatchForm::AddBClick()
{
    QString expr;
    if (!TpgnEvaluateForm::EditWatch(parentWidget(), expr))
        return;
    // A new watch starts enabled, unlike one loaded through SetWatchList.
    FWatches.push_back({expr, true});
    UpdateWatches();
}

void TpgnWatchForm::EditBClick()
{
    const int i = Selected();
    if (i < 0)
        return;
    QString expr = FWatches[static_cast<size_t>(i)].Expression;
    if (!TpgnEvaluateForm::EditWatch(parentWidget(), expr))
        return;
    FWatches[static_cast<size_t>(i)].Expression = expr;
    UpdateWatches();
}

void TpgnWatchForm::DeleteBClick()
{
    const int i = Selected();
    if (i < 0)
        return;
    FWatches.erase(FWatches.begin() + i);
    UpdateWatches();
}

void TpgnWatchForm::WatchLBClickCheck()
{
    const int i = Selected();
    if (i < 0)
        return;
    FWatches[static_cast<size_t>(i)].Enabled = !FWatches[static_cast<size_t>(i)].Enabled;
    UpdateWatches();
}

void TpgnWatchForm::closeEvent(QCloseEvent* Event)
{
    // FormCloseQuery is always false, so closing the window is always refused.
    if (FormCloseQuery())
        Event->accept();
    else
        Event->ignore();
}

void TpgnWatchForm::keyPressEvent(QKeyEvent* Event)
{
    if (!pgnDialogHelpKey(*this, *Event))
        QWidget::keyPressEvent(Event);
}
