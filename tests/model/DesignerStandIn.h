#pragma once

// The base of the suites' stand-in designers: every request to redraw, reload or lock does
// nothing, so a suite overrides only the members it watches.

#include "model/pgnClassContracts.h"
#include "rtl/StringList.h"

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

// A designer that only holds a report and a selection: for windows that ask a designer for them.
class TIdleDesigner : public TQuietDesigner
{
public:
    using TQuietDesigner::TQuietDesigner;
    rtl::StringList* GetCode() override { return &Code; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString&) override { return QString(); }
    rtl::StringList Code;
};

} // namespace modeltest
