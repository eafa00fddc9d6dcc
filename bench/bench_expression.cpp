// Evaluation of compiled expression trees over script variables, the hot path of every statement.
// The "allocs" counter is operator-new allocations per evaluation (variant arrays, nodes, lists):
// numbers and Booleans must make none. Qt's string data comes from malloc and is not counted.

#include "script/kt_iexpression.h"
#include "script/kt_iinterpreter.h"
#include "tests/script/ExpressionTestSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

static std::atomic<long> gAllocations{0};

void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

using rtl::Variant;

namespace {

// A designator over a plain variable, as the compiler makes for a name.
class PlainDesignator : public TktCustomVariable
{
public:
    explicit PlainDesignator(TktCustomVariable* v)
        : TktCustomVariable(QString(), v->Typ(), v->TypeName()), FVar(v)
    {}
    TktCustomVariable* DirectVariable() const override { return FVar; }
    Variant GetValue() override { return FVar->GetValue(); }

private:
    TktCustomVariable* FVar;
};

struct Fixture
{
    TktScript script;
    TktVariable* x;
    TktVariable* f;
    TktVariable* b;
    TktVariable* s;

    Fixture()
    {
        x = add("x", fvtInt, Variant(42));
        f = add("f", fvtFloat, Variant(2.5));
        b = add("b", fvtBool, Variant(false));
        s = add("s", fvtString, Variant("abc"));
    }
    TktVariable* add(const char* name, TktVarType typ, const Variant& v)
    {
        return exprtest::addVariable(script, name, typ, QString(), v);
    }

    // Tokens separated by blanks: operators, integer/real/'text' constants, variable names,
    // "[a,b..c]" sets.
    std::unique_ptr<TktExpression> compile(const QString& text)
    {
        static const QStringList ops = {"+", "-", "*", "/", "div", "mod", "and", "or", "not",
                                        "(", ")", "=", "<", ">",   "<=",  ">=",  "in", "unminus"};
        auto e = std::make_unique<TktExpression>(&script);
        for (const QString& t : text.split(' ', Qt::SkipEmptyParts)) {
            if (ops.contains(t)) {
                e->AddOperator(t);
            } else if (t.startsWith('[')) {
                e->AddSet(exprtest::setOf(t));
            } else if (t[0].isDigit() || t[0] == '\'') {
                e->AddConst(ParserStringToVariant(t));
            } else {
                e->AddDesignator(std::make_unique<PlainDesignator>(script.Find(t)));
            }
        }
        if (!e->Finalize().isEmpty())
            std::abort();
        return e;
    }
};

void run(benchmark::State& state, const char* text)
{
    Fixture fx;
    auto e = fx.compile(text);
    const long before = gAllocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(e->GetValue());
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before),
                                                  benchmark::Counter::kAvgIterations);
}

} // namespace

static void BM_IntegerArithmetic(benchmark::State& state)
{
    run(state, "( x + 3 ) * 2 - x div 4");
}
BENCHMARK(BM_IntegerArithmetic);

static void BM_FloatArithmetic(benchmark::State& state)
{
    run(state, "f * 1.5 + x / 2 - f");
}
BENCHMARK(BM_FloatArithmetic);

static void BM_BooleanShortCut(benchmark::State& state)
{
    run(state, "( x > 10 ) and ( x < 100 ) or b");
}
BENCHMARK(BM_BooleanShortCut);

static void BM_Comparison(benchmark::State& state)
{
    run(state, "x * 2 >= 80");
}
BENCHMARK(BM_Comparison);

// "in" checks a set constructor member by member, without building its array.
static void BM_SetMembership(benchmark::State& state)
{
    run(state, "x in [1,3..5,42]");
}
BENCHMARK(BM_SetMembership);

// Strings allocate their text (not counted): for comparison only.
static void BM_StringConcatenation(benchmark::State& state)
{
    run(state, "s + 'x'");
}
BENCHMARK(BM_StringConcatenation);

BENCHMARK_MAIN();
