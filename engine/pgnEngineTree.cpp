#include "engine/pgnEngine.h"

#include "engine/pgnHeaderList.h"
#include "model/pgnClass.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"

void TpgnEngine::PreparePage(TpgnReportPage*, rtl::StringList&, bool) {}
void TpgnEngine::PrepareShiftTree(TpgnBand*) {}
bool TpgnEngine::CanShow(TpgnComponent*, bool) { return false; }
void TpgnEngine::ShowBandTree(TpgnComponent*) {}
void TpgnEngine::ShowNullBand() {}
void TpgnEngine::ConnectGroups(std::vector<TpgnBand*>&, rtl::StringList&) {}
void TpgnEngine::ConnectHeaders(std::vector<TpgnBand*>&, rtl::StringList&) {}
void TpgnEngine::MakeTree(TpgnComponent*, std::vector<TpgnBand*>&, size_t, bool) {}
void TpgnEngine::InitGroups(TpgnDataBand*, TpgnBand*, int, bool) {}
void TpgnEngine::CheckGroups(TpgnDataBand*, TpgnBand*, int, double) {}
void TpgnEngine::ShowGroupFooters(TpgnBand*, int, TpgnDataBand*) {}
void TpgnEngine::CheckDrill(TpgnDataBand*, TpgnBand*) {}
void TpgnEngine::CheckBandColumns(TpgnDataBand*, int, double) {}
void TpgnEngine::ResetSuppressValues(TpgnBand*) {}
void TpgnEngine::StartKeep(TpgnBand*, int) {}
void TpgnEngine::EndKeep(TpgnBand*) {}
void TpgnEngine::DoSubReports(TpgnBand*) {}
void TpgnEngine::CheckSubReports(TpgnBand*) {}
void TpgnEngine::ShowVBands(TpgnBand*) {}
void TpgnEngine::AddVBand(TpgnBand*) {}
void TpgnEngine::RenderVBand(TpgnBand*) {}
