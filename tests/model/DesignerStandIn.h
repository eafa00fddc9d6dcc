#pragma once

// The base of the suites' stand-in designers: every request to redraw, reload or lock does
// nothing, so a suite overrides only the members it watches.

#include "model/pgnClassContracts.h"

namespace modeltest {

class TQuietDesigner : public TpgnCustomDesigner
{
public:
    using TpgnCustomDesigner::TpgnCustomDesigner;
    void Lock() override {}
    void ReloadPages(int) override {}
    void ReloadReport() override {}
    void UpdateDataTree() override {}
    void UpdatePage() override {}
    void UpdateInspector() override {}
    void Done() override {}
    void Init() override {}
};

} // namespace modeltest
