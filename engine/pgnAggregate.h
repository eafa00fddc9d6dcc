#pragma once

// Accumulators for the SUM, AVG, MIN, MAX and COUNT calls that text objects make in footers and
// summaries: the list finds the calls on a report page, the engine feeds the rows of their data
// bands, and the report's function handler asks for the values.

#include "model/pgnClassBand.h"
#include "rtl/Variant.h"

#include <QString>

#include <memory>
#include <vector>

class TpgnBand;
class TpgnComponent;
class TpgnCustomMemoView;
class TpgnDataBand;
class TpgnReport;
class TpgnReportPage;

enum TpgnAggregateFunction
{
    agSum,
    agAvg,
    agMin,
    agMax,
    agCount
};

// One accumulator, made for one call found in one text object.
class TpgnAggregateItem
{
public:
    explicit TpgnAggregateItem(TpgnReport* AReport) : FReport(AReport) {}

    // Accumulates one row of Band (only when Band is visible, or invisible bands count).
    void Calc();
    // Rolls the last accumulation back (one step only).
    void DeleteValue();
    // Empties the accumulator; a running total keeps its value once it has counted a row.
    void Reset();
    // Page-footer items only: rows that arrive while keeping are held apart until EndKeep.
    void StartKeep();
    void EndKeep();
    // The accumulated value (in the column VColumn while the column arrays are in use); 0 when
    // there is none.
    rtl::Variant Value() const;

    TpgnAggregateFunction AggregateFunction() const { return FAggregateFunction; }
    void SetAggregateFunction(TpgnAggregateFunction Value) { FAggregateFunction = Value; }
    TpgnDataBand* Band() const { return FBand; }
    void SetBand(TpgnDataBand* Value) { FBand = Value; }
    bool CountInvisibleBands() const { return FCountInvisibleBands; }
    void SetCountInvisibleBands(bool Value) { FCountInvisibleBands = Value; }
    bool DontReset() const { return FDontReset; }
    void SetDontReset(bool Value) { FDontReset = Value; }
    const QString& Expression() const { return FExpression; }
    void SetExpression(const QString& Value) { FExpression = Value; }
    bool IsPageFooter() const { return FIsPageFooter; }
    void SetIsPageFooter(bool Value) { FIsPageFooter = Value; }
    const QString& OriginalName() const { return FOriginalName; }
    void SetOriginalName(const QString& Value) { FOriginalName = Value; }
    const QString& MemoName() const { return FMemoName; }
    void SetMemoName(const QString& Value) { FMemoName = Value; }
    TpgnBand* ParentBand() const { return FParentBand; }
    void SetParentBand(TpgnBand* Value) { FParentBand = Value; }
    TpgnReport* Report() const { return FReport; }
    int VColumn() const { return FVColumn; }
    void SetVColumn(int Value) { FVColumn = Value; }

    int ItemsCount() const { return FItemsCount; }
    const rtl::Variant& ItemsValue() const { return FItemsValue; }
    int LastCount() const { return FLastCount; }
    const rtl::Variant& LastValue() const { return FLastValue; }
    bool Keeping() const { return FKeeping; }
    int TempItemsCount() const { return FTempItemsCount; }
    const rtl::Variant& TempItemsValue() const { return FTempItemsValue; }
    // The number of column slots in use (0 while the arrays are not in use).
    int ColumnSlots() const { return static_cast<int>(FItemsArray.size()); }

private:
    // Adds v to one accumulator by the function's rules.
    void Accumulate(int& Count, rtl::Variant& Value, const rtl::Variant& v) const;
    // Combines a second accumulated value into Value by the function's rules.
    void Combine(rtl::Variant& Value, const rtl::Variant& v) const;

    TpgnAggregateFunction FAggregateFunction = agSum;
    TpgnDataBand* FBand = nullptr;
    bool FCountInvisibleBands = false;
    bool FDontReset = false;
    QString FExpression;
    bool FIsPageFooter = false;
    QString FOriginalName;
    QString FMemoName;
    TpgnBand* FParentBand = nullptr;
    TpgnReport* FReport = nullptr;

    int FItemsCount = 0;
    rtl::Variant FItemsValue;
    int FLastCount = 0;
    rtl::Variant FLastValue;
    bool FKeeping = false;
    int FTempItemsCount = 0;
    rtl::Variant FTempItemsValue;
    // Per vertical column; created with 1001 slots on first use and grown for any wider column.
    int FVColumn = 0;
    std::vector<rtl::Variant> FItemsArray;
    std::vector<int> FItemsCountArray;
};

// The accumulators of a report's aggregate calls.
class TpgnAggregateList
{
public:
    explicit TpgnAggregateList(TpgnReport* AReport) : FReport(AReport) {}

    // Frees all items.
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    TpgnAggregateItem* GetItem(int Index) const { return FList.at(static_cast<size_t>(Index)).get(); }
    TpgnAggregateItem* Items(int Index) const { return GetItem(Index); }

    // Makes one item for every aggregate call in the footers, group footers, page footer, column
    // footer and report summary of Page and in its vertical data bands (the engine's band tree of
    // the page must be built).
    void AddItems(TpgnReportPage* Page);
    // Every item fed by Band takes VColumn and accumulates one row.
    void AddValue(TpgnBand* Band, int VColumn = 0);
    // Every item fed by Band rolls back its last row.
    void DeleteValue(TpgnBand* Band);
    // Every item held by ParentBand resets.
    void Reset(TpgnBand* ParentBand);
    void StartKeep();
    void EndKeep();
    // Every item resets fully, running totals included.
    void ClearValues();
    // The value of the first item of ParentBand whose call text equals ComplexName (trimmed,
    // ignoring case); Null when there is none.
    rtl::Variant GetValue(TpgnBand* ParentBand, const QString& ComplexName, int VColumn = 0);
    // The value of the first item of ParentBand with that function (SUM, AVG, MIN, MAX, any other
    // name COUNT), expression (trimmed, ignoring case), band (any when Band is nullptr) and flags
    // (1 counts invisible bands, 2 a running total); Null when there is none.
    rtl::Variant GetValue(TpgnBand* ParentBand, int VColumn, const QString& Name, const QString& Expression,
                          TpgnBand* Band, int Flags);

    TpgnReport* Report() const { return FReport; }

private:
    void EnumDataBands(const TpgnBandLinks& List);
    // Every text object of Band and of its child bands, with DataBand feeding the calls found.
    void SearchBand(TpgnBand* Band, TpgnDataBand* DataBand);
    void SearchMemo(TpgnCustomMemoView* Memo, TpgnDataBand* DataBand);
    // Scans an expression text for calls; Variables holds the report variables being scanned.
    void ScanText(const QString& Text, TpgnCustomMemoView* Memo, TpgnDataBand* DataBand,
                  std::vector<QString>& Variables);
    void AddItem(const QString& Call, TpgnCustomMemoView* Memo, TpgnDataBand* DataBand);

    TpgnReport* FReport = nullptr;
    std::vector<std::unique_ptr<TpgnAggregateItem>> FList;
};
