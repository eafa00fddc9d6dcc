#pragma once

// The watch window: a tool window listing watch expressions with their current values. Each line
// has a check box showing its watch's enabled flag; ticking or clearing it flips the flag.

#include "model/pgnDsgnIntf.h"

#include <QString>
#include <QWidget>

#include <vector>

class QListWidget;
class QListWidgetItem;
class TktScript;
class TpgnToolButton;

class TpgnWatchForm : public QWidget, public IpgnWatchWindow
{
public:
    struct Watch
    {
        QString Expression;
        bool Enabled = true;
    };

    explicit TpgnWatchForm(QWidget* AOwner);

    // ---- IpgnWatchWindow ----
    QWidget* Widget() override { return this; }
    void SetScript(TktScript* Value) override { FScript = Value; }
    void SetScriptRunning(bool Value) override { FScriptRunning = Value; }
    void UpdateWatches() override;
    QStringList WatchList() const override;
    void SetWatchList(const QStringList& Value) override;

    TktScript* Script() const { return FScript; }
    bool ScriptRunning() const { return FScriptRunning; }
    const std::vector<Watch>& Watches() const { return FWatches; }

    // The value of one expression: "not accessible" unless a script runs under the designer.
    QString CalcWatch(const QString& Expression) const;

    // ---- commands on the selected line ----
    void AddBClick();
    void DeleteBClick();
    void EditBClick();
    void WatchLBClickCheck();
    // Always false: the designer shows and hides the window itself.
    bool FormCloseQuery() const { return false; }

    TpgnToolButton* AddB;
    TpgnToolButton* DeleteB;
    TpgnToolButton* EditB;
    QListWidget* WatchLB;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    int Selected() const;

    std::vector<Watch> FWatches;
    TktScript* FScript = nullptr;
    bool FScriptRunning = false;
    bool FUpdating = false;
};
