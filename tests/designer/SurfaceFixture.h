#pragma once

// A design surface on a report page, with the lists the designer would hand it, for the surface's
// suites. Objects are added with add() and the flat list is rebuilt from the page with reload().

#include "designer/surface/pgnDesgnWorkspace.h"
#include "tests/support/QtPrinters.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"

#include <QStringList>
#include <QWidget>

#include <ostream>

namespace testsupport {

struct SurfaceFixture
{
    SurfaceFixture()
    {
        pgnModelInitialize();
        page = new TpgnReportPage(&report);
        host.resize(900, 1200);
        ws = new TpgnDesignerWorkspace(&host);
        ws->SetPage(page);
        ws->SetObjects(&objects);
        ws->SetSelectedObjects(&selection);
        ws->SetOnModify([this](TpgnDesignerWorkspace*) { ++modified; });
        ws->SetOnSelectionChanged([this](TpgnDesignerWorkspace*) { ++selectionChanges; });
        ws->SetOnNotifyPosition([this](const TpgnRect& R) { positions.push_back(R); });
    }

    // An object of class T on Parent (the page when nullptr), named and placed.
    template <class T>
    T* add(const QString& Name, double Left, double Top, double Width, double Height, TpgnComponent* Parent = nullptr)
    {
        auto* c = new T(Parent ? Parent : static_cast<TpgnComponent*>(page));
        c->SetName(Name);
        c->SetBounds(Left, Top, Width, Height);
        return c;
    }

    // The page's objects, flattened, as the designer lists them.
    void reload() { objects = page->AllObjects(); }

    void select(std::initializer_list<TpgnComponent*> Items)
    {
        selection.assign(Items.begin(), Items.end());
    }

    TpgnReport report{nullptr};
    TpgnReportPage* page = nullptr;
    TpgnObjectList objects;
    TpgnObjectList selection;
    int modified = 0;
    int selectionChanges = 0;
    std::vector<TpgnRect> positions;
    QWidget host;
    TpgnDesignerWorkspace* ws = nullptr;
};

} // namespace testsupport
