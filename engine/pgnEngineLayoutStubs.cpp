// Placeholders for the page layout and band output until their bodies arrive.
#include "engine/pgnEngine.h"

#include "engine/pgnHeaderList.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassPage.h"

// Returns the stored FPageHeight unchanged; CheckBandColumns compares a band's MaxY against this
// value less FooterHeight to decide whether a column row still fits.
double TpgnEngine::GetPageHeight() { return FPageHeight; }
void TpgnEngine::EndPage() {}
void TpgnEngine::NewColumn() {}
void TpgnEngine::NewPage() {}
void TpgnEngine::ShowBand(TpgnBand*) {}
void TpgnEngine::ShowBand(const rtl::ClassInfo&) {}
double TpgnEngine::HeaderHeight() { return 0; }
// Reports zero, so CheckBandColumns measures rows against the full page height.
double TpgnEngine::FooterHeight() { return 0; }
double TpgnEngine::FreeSpace() { return 0; }
void TpgnEngine::InitPage() {}
void TpgnEngine::AddPage() {}
void TpgnEngine::AddColumn() {}
void TpgnEngine::EndColumn() {}
// Returns nullptr for every class, so a caller never gets a band from it.
TpgnBand* TpgnEngine::FindBand(const rtl::ClassInfo&) const { return nullptr; }
void TpgnEngine::DoShow(TpgnBand*) {}
void TpgnEngine::Stretch(TpgnBand*) {}
void TpgnEngine::UnStretch(TpgnBand*) {}
void TpgnEngine::CheckSuppress(TpgnBand*) {}
void TpgnEngine::DrawSplit(TpgnBand*) {}
void TpgnEngine::AddToHeaderList(TpgnBand*) {}
void TpgnEngine::AddToVHeaderList(TpgnBand*) {}
void TpgnEngine::RemoveFromHeaderList(TpgnBand*) {}
void TpgnEngine::RemoveFromVHeaderList(TpgnBand*) {}
void TpgnEngine::ShiftObjects(TpgnReportComponent*, double) {}
