#pragma once

// The designer window on a report built in place: a data page, Page1 (A4, margins 10 mm) with a
// master data band at top 100, and whatever objects a test adds before opening. Message boxes are
// recorded; dialog slots a test fills are emptied again afterwards.

#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnDsgnIntf.h"
#include "objects/pgnDMPClass.h"
#include "preview/pgnToolButton.h"
#include "tests/designer/DesignerWindowFixture.h"

#include <initializer_list>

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
    }
    ~ToolBarsWindow() override
    {
        form.reset();
        for (const char* slot : {"TpgnFontForm", "TpgnHighlightEditorForm", "TpgnOptionsEditor"})
            pgnDialogTable().Editors.erase(QString::fromLatin1(slot));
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
};

} // namespace toolbarstest
