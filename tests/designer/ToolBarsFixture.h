#pragma once

// The designer window on a report built in place: a data page, Page1 (A4, margins 10 mm) with a
// master data band at top 100, and whatever objects a test adds before opening. Message boxes are
// recorded; the dialog slots a test may fill get back what they held before.

#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnDsgnIntf.h"
#include "objects/pgnDMPClass.h"
#include "preview/pgnToolButton.h"
#include "tests/designer/DesignerWindowFixture.h"
#include "tests/support/HangGuard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <initializer_list>
#include <utility>
#include <vector>

namespace toolbarstest {

class ToolBarsWindow : public testsupport::DesignerWindowTest
{
protected:
    ToolBarsWindow() : DesignerWindowTest(true)
    {
        report.SetIniFile(dir.filePath(QStringLiteral("settings.ini")));
        auto* data = new TpgnDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        page = new TpgnReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        band = new TpgnMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 100, 718, 100);
        for (const char* name : kSlots) {
            const auto slot = pgnDialogTable().Editors.find(QString::fromLatin1(name));
            keptSlots.emplace_back(QString::fromLatin1(name),
                               slot == pgnDialogTable().Editors.end() ? TpgnDialogSlot() : slot->second);
        }
    }
    ~ToolBarsWindow() override
    {
        form.reset();
        for (const auto& [name, slot] : keptSlots)
            if (slot)
                pgnDialogTable().Editors[name] = slot;
            else
                pgnDialogTable().Editors.erase(name);
    }

    TpgnMemoView* memo(const char* Name, double Left, double Top, double Width, double Height, TpgnComponent* Parent = nullptr)
    {
        auto* m = new TpgnMemoView(Parent ? Parent : band);
        m->SetName(QString::fromLatin1(Name));
        m->SetBounds(Left, Top, Width, Height);
        return m;
    }

    // The report becomes a dot-matrix one: Page1 a dot-matrix page with a band holding the
    // dot-matrix text DMPMemo1 (printer styles Styles) and the plain text Memo2.
    void dotMatrixReport(TpgnDMPFontStyles Styles)
    {
        report.Clear();
        report.SetDotMatrixReport(true);
        auto* data = new TpgnDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        auto* dmp = new TpgnDMPPage(&report);
        dmp->SetName(QStringLiteral("Page1"));
        auto* b = new TpgnMasterData(dmp);
        b->SetName(QStringLiteral("MasterData1"));
        b->SetBounds(0, 34, 700, 34);
        auto* m = new TpgnDMPMemoView(b);
        m->SetName(QStringLiteral("DMPMemo1"));
        m->SetBounds(0, 0, 96, 17);
        m->SetFontStyle(Styles);
        memo("Memo2", 100, 0, 96, 17, b);
        page = dmp;
        band = b;
    }

    TpgnDesignerForm& open()
    {
        form = std::make_unique<TpgnDesignerForm>(nullptr, &report);
        form->FormShow(form.get());
        return *form;
    }

    // The window opened, shown and active, so that clicks, keys and the focus go where Qt sends
    // them.
    TpgnDesignerForm& shown()
    {
        open();
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), testsupport::kHangGuardMs));
        return *form;
    }

    // Gives Control the focus and answers the widget that took it, where Qt delivers the keys.
    static QWidget* focus(QWidget* Control)
    {
        QApplication::setActiveWindow(Control->window());
        Control->setFocus();
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }

    TpgnComponent* find(const char* Name) { return report.FindObject(QString::fromLatin1(Name)); }

    // Selects the named objects in this order, as a click on the surface would.
    void select(std::initializer_list<const char*> Names)
    {
        form->SelectedObjects().clear();
        for (const char* n : Names)
            form->SelectedObjects().push_back(find(n));
        form->OnSelectionChanged(nullptr);
    }

    TpgnToolButton* button(const char* Name) { return form->Button(QString::fromLatin1(Name)); }
    int undoCount() const { return form->UndoBuffer()->UndoCount(); }

    TpgnReport report{nullptr};
    TpgnReportPage* page = nullptr;
    TpgnBand* band = nullptr;
    std::unique_ptr<TpgnDesignerForm> form;

private:
    static constexpr const char* kSlots[] = {"TpgnFontForm", "TpgnHighlightEditorForm", "TpgnOptionsEditor"};
    std::vector<std::pair<QString, TpgnDialogSlot>> keptSlots;
};

} // namespace toolbarstest
