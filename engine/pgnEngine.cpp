#include "engine/pgnEngine.h"

#include "engine/pgnHeaderList.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"

const rtl::ClassInfo& TpgnEngine::staticClassInfo()
{
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TpgnEngine>(QStringLiteral("TpgnEngine"), &TpgnCustomEngine::staticClassInfo()).build();
    return info;
}

TpgnEngine::TpgnEngine(TpgnReport* AReport)
    : TpgnCustomEngine(AReport),
      FReportRoot(AReport),
      FHeaderList(std::make_unique<TpgnHeaderList>()),
      FVHeaderList(std::make_unique<TpgnHeaderList>())
{
    FAggregates = std::make_unique<TpgnAggregateList>(AReport);
}

TpgnEngine::~TpgnEngine()
{
    FHeaderList.reset();
    FVHeaderList.reset();
    FAggregates.reset();
}

bool TpgnEngine::Run()
{
    return false;
}

bool TpgnEngine::Initialize()
{
    return false;
}

void TpgnEngine::Finalize() {}

rtl::Variant TpgnEngine::GetAggregateValue(const QString& Name, const QString& Expression, TpgnBand* Band,
                                           int Flags)
{
    return FAggregates->GetValue(FCurBand, CurVColumn(), Name, Expression, Band, Flags);
}

void TpgnEngine::BreakAllKeep() {}
bool TpgnEngine::RunDialogs() { return true; }
void TpgnEngine::RunReportPages() {}
void TpgnEngine::DoPages() {}
void TpgnEngine::RunPage(TpgnReportPage*) {}
void TpgnEngine::ShowPage() {}
void TpgnEngine::AddPageOutline() {}
void TpgnEngine::AddBandOutline(TpgnBand*) {}
void TpgnEngine::OutlineUp(TpgnBand*) {}
void TpgnEngine::OutlineRoot() {}
void TpgnEngine::NotifyObjects(TpgnBand*) {}
bool TpgnEngine::Terminated() const { return FReportRoot->Terminated(); }
void TpgnEngine::ProcessIdle() {}
