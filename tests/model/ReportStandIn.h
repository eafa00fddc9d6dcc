#pragma once

// A report root for model suites that test the component tree, the serializer and the sections
// below the report: a TpgnReport (so everything that looks for "the report" finds one) whose file
// form is that of a bare component root with one property, Title, and no report data blocks, so
// that those suites can compare exact bytes. Its hooks can be steered by the tests.

#include "model/pgnClass.h"
#include "rtl/StringList.h"

#include <vector>

namespace modeltest {

class TTestReport : public TpgnReport
{
    RTL_DECLARE_CLASS(TTestReport)
public:
    explicit TTestReport(rtl::Component* AOwner) : TpgnReport(AOwner) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    void Loaded() override
    {
        TpgnReport::Loaded();
        ++LoadedCalls;
    }
    // Bare component data and loading: none of the report's blocks, hooks or data page.
    void DefineProperties(rtl::Filer& Filer) override { TpgnComponent::DefineProperties(Filer); }
    void LoadFromStream(QIODevice& Stream) override { TpgnComponent::LoadFromStream(Stream); }
    void SaveToStream(QIODevice& Stream, bool SaveChildren = true, bool SaveDefaultValues = false,
                      bool Streaming = false) override
    {
        TpgnComponent::SaveToStream(Stream, SaveChildren, SaveDefaultValues, Streaming);
    }
    void AddLoadErrors(const rtl::StringList& Lines) override
    {
        TpgnReport::AddLoadErrors(Lines);
        LoadErrors.AddStrings(Lines);
    }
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

// Published: Title only (the file form of a bare root), under the report's class name.
inline const rtl::ClassInfo& TTestReport::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTestReport>("TpgnReport", &TpgnComponent::staticClassInfo())
            .string("Title", &TTestReport::Title, &TTestReport::SetTitle)
            .build();
    return info;
}

} // namespace modeltest
