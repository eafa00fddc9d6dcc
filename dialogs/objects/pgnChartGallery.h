#pragma once

// The dialog in which a new chart series kind is picked: one tab per gallery page, each a panel
// of the kinds the chart layer offers on that page, drawn as small sample charts.

#include <QDialog>
#include <QListWidget>

class QPushButton;
class QTabWidget;
class QWidget;
namespace rtl {
class ClassInfo;
}

// The kinds of one gallery page. A double click picks a kind and closes the dialog with OK.
class TpgnChartGalleryPanel : public QListWidget
{
public:
    explicit TpgnChartGalleryPanel(QWidget* Parent = nullptr);
    // Fills the panel with the kinds of the page named Tab (none for a page without kinds).
    void CreateGalleryPage(const QString& Tab);
    // The series class of the selected kind, nullptr when none is selected.
    const rtl::ClassInfo* GetSeriesClass() const;
};

class TpgnChartGalleryForm : public QDialog
{
    Q_OBJECT
public:
    explicit TpgnChartGalleryForm(QWidget* AOwner);

    // The panel of the active tab.
    TpgnChartGalleryPanel* GetGallery() const;
    // Selects the kind of that gallery name in the active tab's panel; false when it has none.
    bool SelectKind(const QString& GalleryName);

    QTabWidget* FTabs = nullptr;
    QWidget* ToolBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void reject() override;

private:
    void FormCreate();
};
