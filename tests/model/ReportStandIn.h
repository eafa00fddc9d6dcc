#pragma once

// The report root for model suites that have no real report: the serializer and the component tree
// know a report by its class name, so this stands in under that name.

#include "model/pgnClass.h"
#include "rtl/StringList.h"

#include <vector>

namespace modeltest {

class TTestReport : public TpgnComponent
{
    RTL_DECLARE_CLASS(TTestReport)
public:
    explicit TTestReport(rtl::Component* AOwner) : TpgnComponent(AOwner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    void Loaded() override
    {
        TpgnComponent::Loaded();
        ++LoadedCalls;
    }
    void AddLoadErrors(const rtl::StringList& Lines) override { LoadErrors.AddStrings(Lines); }
    bool ThreadSafeLoading() const override { return ThreadSafe; }
    bool UseGlobalDataSetList() const override { return UseGlobalList; }
    TpgnDataSet* FindEnabledDataSet(const QString& DSName) override
    {
        for (TpgnDataSet* d : EnabledDataSets)
            if (d->UserName().compare(DSName, Qt::CaseInsensitive) == 0)
                return d;
        return nullptr;
    }
    int LoadedCalls = 0;
    rtl::StringList LoadErrors;
    bool ThreadSafe = false;
    bool UseGlobalList = true;
    std::vector<TpgnDataSet*> EnabledDataSets;

private:
    QString FTitle;
};

inline const rtl::ClassInfo& TTestReport::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTestReport>("TpgnReport", &TpgnComponent::staticClassInfo())
            .string("Title", &TTestReport::Title, &TTestReport::SetTitle)
            .build();
    return info;
}

} // namespace modeltest
