/*
 * Finds the aggregate calls in a report page's text objects and keeps one accumulator item for
 * each call. AddItems walks the data bands with their footers, group footers and vertical bands,
 * and then the page footer, column footer and report summary. It scans each text's delimited
 * expressions, following report variables, and makes an item per SUM, AVG, MIN, MAX or COUNT call.
 * Each item records the data band that feeds it and the band that holds it. During a run, AddValue
 * feeds a band's rows, DeleteValue undoes one step, Reset empties the items a band holds,
 * StartKeep and EndKeep hold page-footer rows apart, and GetValue looks an item up by its call
 * text or its parameters. An item keeps a count and a value, the previous pair for the one-step
 * undo, a held pair while keeping, and per-column arrays once a positive column is fed.
 */
#include "engine/pgnAggregate.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnClassReport.h"
#include "model/pgnUtils.h"
#include "model/pgnVariables.h"
#include "rtl/Format.h"

#include <algorithm>

using rtl::Variant;

namespace {

// Slots made on a column array's first use; wider columns grow it.
constexpr size_t InitialColumnSlots = 1001;

// Control characters, spaces, digits and these operator signs end a word, so in "a+SUM(x)" the '+'
// ends "a"; brackets and quotes are handled separately by the scanner.
bool IsSeparator(QChar c)
{
    if (c.unicode() <= 32)
        return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    return QStringView(u"!#$%&*+,-./=[]^|").contains(c);
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// The position of the bracket that closes the one at Open, nested pairs and quoted texts
// skipped; -1 when it never closes.
qsizetype MatchClose(const QString& s, qsizetype Open, QChar OpenChar, QChar CloseChar)
{
    // The bracket at Open raises depth to 1, so for "(a(b)c)" with Open 0 the result is 6.
    int depth = 0;
    // A null QChar means outside quotes; only the same mark closes a quote, so an apostrophe
    // inside double quotes is plain text.
    QChar quote;
    for (qsizetype i = Open; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == OpenChar) {
            ++depth;
        } else if (c == CloseChar) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

// The parameters of a call, split at the commas outside brackets and quotes, each trimmed.
std::vector<QString> SplitParams(const QString& s)
{
    // For "x, f(a,b), 'c,d'" the parameters are "x", "f(a,b)" and "'c,d'"; an empty text still
    // gives one empty parameter.
    std::vector<QString> result;
    QString param;
    QChar quote;
    int depth = 0;
    for (const QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            result.push_back(param.trimmed());
            param.clear();
            // The continue keeps the comma out of the next parameter.
            continue;
        }
        param += c;
    }
    result.push_back(param.trimmed());
    return result;
}

bool IsAggregateName(const QString& Name)
{
    return Name == QLatin1String("SUM") || Name == QLatin1String("MIN") || Name == QLatin1String("MAX") ||
           Name == QLatin1String("AVG") || Name == QLatin1String("COUNT");
}

TpgnAggregateFunction FunctionOf(const QString& UpperName)
{
    if (UpperName == QLatin1String("SUM"))
        return agSum;
    if (UpperName == QLatin1String("AVG"))
        return agAvg;
    if (UpperName == QLatin1String("MIN"))
        return agMin;
    if (UpperName == QLatin1String("MAX"))
        return agMax;
    // Any other name falls through to COUNT; the scanner passes only the five names, but GetValue
    // can pass any name.
    return agCount;
}

// The bands whose calls add up what rows were shown before them.
bool IsTotalBand(const TpgnComponent* Band)
{
    return dynamic_cast<const TpgnReportSummary*>(Band) || dynamic_cast<const TpgnPageFooter*>(Band) ||
           dynamic_cast<const TpgnFooter*>(Band) || dynamic_cast<const TpgnGroupFooter*>(Band);
}

} // namespace

// ---- TpgnAggregateItem ----

void TpgnAggregateItem::Combine(Variant& Value, const Variant& v) const
{
    // The first value is taken as it is; a later null changes nothing. For COUNT every v is null,
    // so only the count matters.
    if (Value.isNull()) {
        Value = v;
        return;
    }
    if (v.isNull())
        return;
    switch (FAggregateFunction) {
    case agMin:
        if (rtl::varLess(v, Value))
            Value = v;
        break;
    case agMax:
        if (rtl::varGreater(v, Value))
            Value = v;
        break;
    default: Value = rtl::varAdd(Value, v); break;
    }
}

void TpgnAggregateItem::Accumulate(int& Count, Variant& Value, const Variant& v) const
{
    // AVG counts only non-null rows, so rows 4, null and 8 give sum 12 over count 2, which is 6;
    // the other functions count every row.
    if (!(FAggregateFunction == agAvg && v.isNull()))
        ++Count;
    Combine(Value, v);
}

void TpgnAggregateItem::Calc()
{
    // With no feeding band, or with an invisible band and flag 1 unset, the row is ignored.
    if (!FBand || !(FBand->Visible() || FCountInvisibleBands))
        return;
    FReport->SetCurObject(FMemoName);
    Variant v;
    // COUNT evaluates nothing, so v stays null.
    if (FAggregateFunction != agCount) {
        v = FReport->Calc(FExpression);
        // Booleans become 1 or 0, so SUM of a condition counts the rows where it is true.
        if (v.isBool())
            v = v.boolValue() ? 1 : 0;
    }
    // A column of 0 or below uses the single accumulator.
    if (FVColumn > 0) {
        const size_t column = static_cast<size_t>(FVColumn);
        if (FItemsArray.size() <= column) {
            // The first use makes 1001 slots; column 1500 makes 1501 slots.
            const size_t size = std::max(InitialColumnSlots, column + 1);
            FItemsArray.resize(size);
            FItemsCountArray.resize(size, 0);
        }
        Accumulate(FItemsCountArray[column], FItemsArray[column], v);
    } else if (FKeeping) {
        Accumulate(FTempItemsCount, FTempItemsValue, v);
    } else {
        // The pair saved here is what DeleteValue restores, so only the most recent row can be
        // undone.
        FLastCount = FItemsCount;
        FLastValue = FItemsValue;
        Accumulate(FItemsCount, FItemsValue, v);
    }
}

Variant TpgnAggregateItem::Value() const
{
    Variant value;
    int count = 0;
    // Once the arrays exist, only a column inside them yields a value; any other column reads as
    // empty, and the result is then 0.
    if (!FItemsArray.empty()) {
        if (FVColumn >= 0 && static_cast<size_t>(FVColumn) < FItemsArray.size()) {
            value = FItemsArray[static_cast<size_t>(FVColumn)];
            count = FItemsCountArray[static_cast<size_t>(FVColumn)];
        }
    } else {
        value = FItemsValue;
        count = FItemsCount;
    }
    Variant result;
    switch (FAggregateFunction) {
    case agAvg:
        // No values leave the sum empty: the average is then empty too, never a division by 0.
        if (!value.isNull() && count != 0)
            result = rtl::varDiv(value, Variant(count));
        break;
    case agCount: result = count; break;
    default: result = value; break;
    }
    // A null result becomes 0, so MIN over no rows gives 0.
    return result.isNull() ? Variant(0) : result;
}

void TpgnAggregateItem::Reset()
{
    // A running total (flag 2) survives a reset once it has counted a row; before its first row it
    // resets like any other item.
    if (FDontReset && FItemsCount != 0)
        return;
    FItemsCount = 0;
    FItemsValue = Variant();
    FItemsArray.clear();
    FItemsCountArray.clear();
}

void TpgnAggregateItem::DeleteValue()
{
    // Calling this twice restores the same saved pair again, not an earlier one.
    FItemsCount = FLastCount;
    FItemsValue = FLastValue;
}

void TpgnAggregateItem::StartKeep()
{
    // A second StartKeep while keeping leaves the rows already held untouched.
    if (!FIsPageFooter || FKeeping)
        return;
    FKeeping = true;
    FTempItemsCount = 0;
    FTempItemsValue = Variant();
}

void TpgnAggregateItem::EndKeep()
{
    if (!FIsPageFooter || !FKeeping)
        return;
    FKeeping = false;
    // The held rows are merged by the function's rules; for MAX, a value of 5 and a held 9 give 9.
    FItemsCount += FTempItemsCount;
    Combine(FItemsValue, FTempItemsValue);
}

// ---- TpgnAggregateList: finding the calls ----

void TpgnAggregateList::AddItems(TpgnReportPage* Page)
{
    if (!Page)
        return;
    EnumDataBands(Page->SubBands());
    EnumDataBands(Page->VSubBands());
    // A page with no bands has no feeder for its page footer, column footer or summary, so those
    // are not searched.
    if (Page->SubBands().empty())
        return;
    // When the first band is not a data band, first is nullptr, and calls there that name no band
    // get no feeder, so Calc ignores them.
    auto* first = dynamic_cast<TpgnDataBand*>(Page->SubBands().front().Get());
    for (const rtl::ClassInfo* cls :
         {&TpgnPageFooter::staticClassInfo(), &TpgnColumnFooter::staticClassInfo(),
          &TpgnReportSummary::staticClassInfo()})
        if (TpgnBand* band = Page->FindBand(*cls))
            SearchBand(band, first);
}

void TpgnAggregateList::EnumDataBands(const TpgnBandLinks& List)
{
    // The report's start events and its dialogs may have freed bands of the tree since it was made.
    for (const rtl::Link<TpgnBand>& band : List) {
        auto* data = dynamic_cast<TpgnDataBand*>(band.Get());
        if (!data)
            continue;
        if (data->Footer())
            SearchBand(data->Footer(), data);
        // A footer of any band under the data band's group is fed by this data band.
        if (TpgnBand* group = data->Group())
            for (const rtl::Link<TpgnBand>& link : group->SubBands())
                if (TpgnBand* header = link.Get(); header && header->Footer())
                    SearchBand(header->Footer(), data);
        // A vertical data band's own texts are fed by the band itself.
        if (data->Vertical())
            SearchBand(data, data);
        EnumDataBands(data->SubBands());
    }
}

void TpgnAggregateList::SearchBand(TpgnBand* Band, TpgnDataBand* DataBand)
{
    // Child chains cannot loop (the band refuses such a child); the bound only guards the walk.
    for (int depth = 0; Band && depth < 10000; Band = Band->Child(), ++depth) {
        for (TpgnComponent* c : Band->Objects())
            if (auto* memo = dynamic_cast<TpgnCustomMemoView*>(c))
                SearchMemo(memo, DataBand);
    }
}

void TpgnAggregateList::SearchMemo(TpgnCustomMemoView* Memo, TpgnDataBand* DataBand)
{
    if (!Memo->AllowExpressions())
        return;
    const QString& delimiters = Memo->ExpressionDelimiters();
    // The delimiters hold the opening and closing marks around a comma; with no comma, or an empty
    // opening mark, the text is not searched.
    const qsizetype comma = delimiters.indexOf(QLatin1Char(','));
    if (comma <= 0)
        return;
    const QString open = delimiters.left(comma);
    const QString close = delimiters.mid(comma + 1);
    const QString s = Memo->Text();
    qsizetype start = s.indexOf(open);
    while (start >= 0) {
        int i = static_cast<int>(start);
        int j = 0;
        const QString expr = pgnGetBrackedVariableW(s, open, close, i, j);
        // Equal positions mean no further expression was found; otherwise the next search starts
        // after j.
        if (i == j)
            break;
        // Each expression starts with an empty variable path.
        std::vector<QString> variables;
        ScanText(expr, Memo, DataBand, variables);
        start = s.indexOf(open, j + 1);
    }
}

void TpgnAggregateList::ScanText(const QString& Text, TpgnCustomMemoView* Memo, TpgnDataBand* DataBand,
                                 std::vector<QString>& Variables)
{
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Text.at(i);
        if (IsSeparator(c)) {
            ++i;
        } else if (IsQuote(c)) {
            // A quoted text is skipped whole; an unclosed quote ends the scan.
            const qsizetype k = Text.indexOf(c, i + 1);
            i = k < 0 ? n : k + 1;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('<')) {
            // Round and angle brackets are scanned recursively, so the call in "f(SUM(x))" is
            // found; an unclosed bracket runs to the end of the text.
            const qsizetype k =
                MatchClose(Text, i, c, c == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char('>'));
            const qsizetype end = k < 0 ? n : k;
            ScanText(Text.mid(i + 1, end - i - 1), Memo, DataBand, Variables);
            i = end + 1;
        } else {
            qsizetype k = i;
            while (k < n && !IsSeparator(Text.at(k)) && Text.at(k) != QLatin1Char('('))
                ++k;
            const QString word = Text.mid(i, k - i);
            // Only a name directly followed by '(' counts as a call: in "SUM (x)" the space ends
            // the word, and the word is then looked up as a variable.
            if (k < n && Text.at(k) == QLatin1Char('(') && IsAggregateName(word.toUpper())) {
                const qsizetype e = MatchClose(Text, k, QLatin1Char('('), QLatin1Char(')'));
                if (e >= 0) {
                    // The item's call text runs from the name to its closing bracket, for example
                    // "Sum(Price, DataBand1, 1)".
                    AddItem(Text.mid(i, e - i + 1), Memo, DataBand);
                    i = e + 1;
                    continue;
                }
            } else if (FReport && FReport->Variables()) {
                // A variable is scanned once per path, so variables that name each other end.
                const bool scanning = std::any_of(Variables.begin(), Variables.end(), [&](const QString& v) {
                    return v.compare(word, Qt::CaseInsensitive) == 0;
                });
                // If A's value is "B+1" and B's is "A*2", the scan of A reaches B, and the A
                // inside B is skipped because A is already on the path.
                const int index = scanning ? -1 : FReport->Variables()->IndexOf(word);
                if (index >= 0) {
                    const Variant& value = FReport->Variables()->Items(index)->Value();
                    if (!value.isNullOrEmpty() && !value.isArray()) {
                        Variables.push_back(word);
                        ScanText(value.toString(), Memo, DataBand, Variables);
                        Variables.pop_back();
                    }
                }
            }
            i = k;
        }
    }
}

void TpgnAggregateList::AddItem(const QString& Call, TpgnCustomMemoView* Memo, TpgnDataBand* DataBand)
{
    const qsizetype open = Call.indexOf(QLatin1Char('('));
    const QString name = Call.left(open).trimmed().toUpper();
    // The size minus open minus 2 drops the closing bracket.
    std::vector<QString> params = SplitParams(Call.mid(open + 1, Call.size() - open - 2));
    // Padding to three entries makes any missing parameter read as empty.
    params.resize(std::max<size_t>(params.size(), 3));

    const TpgnAggregateFunction function = FunctionOf(name);
    const bool count = function == agCount;
    // COUNT takes (band, flags) and the other functions take (expression, band, flags): "SUM(x)"
    // has no band, so the DataBand passed in feeds it.
    const QString expression = count ? QString() : params[0];
    const QString& bandName = count ? params[0] : params[1];
    const QString& flagsText = count ? params[1] : params[2];
    TpgnDataBand* band = nullptr;
    if (!bandName.isEmpty() && FReport)
        band = dynamic_cast<TpgnDataBand*>(FReport->FindObject(bandName));
    // Raises for a flags text that is no number, before anything is added.
    const int flags = flagsText.isEmpty() ? 0 : rtl::StrToInt(flagsText);

    auto item = std::make_unique<TpgnAggregateItem>(FReport);
    item->SetAggregateFunction(function);
    item->SetExpression(expression);
    item->SetBand(band ? band : DataBand);
    item->SetCountInvisibleBands((flags & 1) != 0);
    item->SetDontReset((flags & 2) != 0);
    item->SetOriginalName(Call.trimmed());
    item->SetMemoName(Memo->Name());
    // The holding band is the key that Reset and GetValue match on.
    auto* parent = dynamic_cast<TpgnBand*>(Memo->Parent());
    // A text copied into a vertical band keeps adding up for the total band it came from.
    if (parent && parent->Vertical() && IsTotalBand(Memo->OriginalBand()))
        parent = static_cast<TpgnBand*>(Memo->OriginalBand());
    item->SetParentBand(parent);
    // Only page-footer items respond to StartKeep and EndKeep.
    item->SetIsPageFooter(dynamic_cast<TpgnPageFooter*>(parent) != nullptr);
    item->Reset();
    FList.push_back(std::move(item));
}

// ---- TpgnAggregateList: running ----

void TpgnAggregateList::AddValue(TpgnBand* Band, int VColumn)
{
    for (const auto& item : FList)
        if (item->Band() == Band) {
            // The column is set before Calc, so the row lands in that column's slot.
            item->SetVColumn(VColumn);
            item->Calc();
        }
}

void TpgnAggregateList::DeleteValue(TpgnBand* Band)
{
    for (const auto& item : FList)
        if (item->Band() == Band)
            item->DeleteValue();
}

void TpgnAggregateList::Reset(TpgnBand* ParentBand)
{
    for (const auto& item : FList)
        if (item->ParentBand() == ParentBand)
            item->Reset();
}

void TpgnAggregateList::StartKeep()
{
    for (const auto& item : FList)
        item->StartKeep();
}

void TpgnAggregateList::EndKeep()
{
    for (const auto& item : FList)
        item->EndKeep();
}

void TpgnAggregateList::ClearValues()
{
    for (const auto& item : FList) {
        const bool dontReset = item->DontReset();
        // Clearing the flag for the moment forces running totals to empty too; the flag is
        // restored afterwards.
        item->SetDontReset(false);
        item->Reset();
        item->SetDontReset(dontReset);
    }
}

Variant TpgnAggregateList::GetValue(TpgnBand* ParentBand, const QString& ComplexName, int VColumn)
{
    const QString name = ComplexName.trimmed();
    // The first match wins; identical calls held by the same band all read the first item's value.
    for (const auto& item : FList)
        if (item->ParentBand() == ParentBand &&
            item->OriginalName().compare(name, Qt::CaseInsensitive) == 0) {
            item->SetVColumn(VColumn);
            return item->Value();
        }
    return Variant();
}

Variant TpgnAggregateList::GetValue(TpgnBand* ParentBand, int VColumn, const QString& Name,
                                    const QString& Expression, TpgnBand* Band, int Flags)
{
    const TpgnAggregateFunction function = FunctionOf(Name.trimmed().toUpper());
    const QString expression = Expression.trimmed();
    for (const auto& item : FList)
        if (item->ParentBand() == ParentBand && item->AggregateFunction() == function &&
            item->Expression().compare(expression, Qt::CaseInsensitive) == 0 &&
            (Band == nullptr || item->Band() == Band) && item->CountInvisibleBands() == ((Flags & 1) != 0) &&
            item->DontReset() == ((Flags & 2) != 0)) {
            item->SetVColumn(VColumn);
            return item->Value();
        }
    return Variant();
}
