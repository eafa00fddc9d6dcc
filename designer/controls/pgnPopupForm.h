#pragma once

// A small frameless pop-up window holding one list (the surface's field chooser). It closes when
// it loses focus, like any Qt pop-up, and frees itself once closed.

#include <QWidget>

#include <functional>

class QListWidget;

class TpgnPopupForm : public QWidget
{
public:
    static constexpr int ItemHeight = 16;

    explicit TpgnPopupForm(QWidget* AOwner);
    ~TpgnPopupForm() override;

    // The list filling the window; its rows are ItemHeight pixels high.
    QListWidget* ListBox() const { return FListBox; }
    // Called once when the window hides (before it is freed).
    std::function<void()> OnHide;

protected:
    void hideEvent(QHideEvent* Event) override;

private:
    QListWidget* FListBox;
    bool FHidden = false;
};
