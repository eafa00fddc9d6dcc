// Templates cut short: a template that reads without errors is cut at places of every kind (inside
// the prologue, right after it, inside a tag's name, inside an attribute value, right after a tag,
// before the root's end tag, inside that end tag) and each cut is read through the report.
//
// Oracle: no cut reads without an error (a cut that read cleanly would be saved over its file in
// place of the whole template), and nothing crashes.

#include "fuzz/FuzzSupport.h"
#include "fuzz/TemplateLoading.h"
#include "model/pgnXML.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QBuffer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// At most this many cuts of each kind, spread over the template: every input stays quick.
constexpr size_t kCutsPerKind = 6;

using fuzztemplates::load;

// Just past the root element's last tag, or -1 when Input is no whole document.
qsizetype rootEnd(const QByteArray& Input)
{
    QByteArray data = Input;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    try {
        TpgnXMLReader reader(buffer);
        reader.ReadHeader();
        TpgnXMLItem root;
        reader.ReadRootItem(&root);
        if (reader.Unclosed() || root.Name().isEmpty())
            return -1;
        return reader.Position();
    } catch (const rtl::Exception&) {
        return -1;
    }
}

// Up to kCutsPerKind of Positions, the first and the last among them.
void spread(const std::vector<qsizetype>& Positions, std::vector<qsizetype>& Cuts)
{
    const size_t n = Positions.size();
    if (n <= kCutsPerKind) {
        Cuts.insert(Cuts.end(), Positions.begin(), Positions.end());
        return;
    }
    for (size_t i = 0; i < kCutsPerKind; ++i)
        Cuts.push_back(Positions[i * (n - 1) / (kCutsPerKind - 1)]);
}

// The lengths to cut the template to, every one below End (the root's end).
std::vector<qsizetype> cutsOf(const QByteArray& Input, qsizetype End)
{
    std::vector<qsizetype> cuts;
    const qsizetype prologueEnd = Input.indexOf('>') + 1;
    if (prologueEnd <= 0 || prologueEnd >= End)
        return cuts;
    // Inside the prologue, right after it, and just before the root's first "<".
    for (qsizetype at : {qsizetype(1), prologueEnd / 2, prologueEnd - 1, prologueEnd})
        cuts.push_back(at);
    const qsizetype rootStart = Input.indexOf('<', prologueEnd);
    if (rootStart > prologueEnd)
        cuts.push_back(rootStart);
    std::vector<qsizetype> inName, inValue, afterTag;
    for (qsizetype i = prologueEnd; i < End; ++i) {
        const char c = Input[i];
        if (c == '<')
            inName.push_back(i + 1);
        else if (c == '"' && i > 0 && Input[i - 1] == '=')
            inValue.push_back(i + 2); // one character into the value
        else if (c == '>' && i + 1 < End)
            afterTag.push_back(i + 1);
    }
    spread(inName, cuts);
    spread(inValue, cuts);
    spread(afterTag, cuts);
    // Before the root's end tag and inside it.
    const qsizetype lastTag = Input.lastIndexOf('<', End - 1);
    if (lastTag > prologueEnd) {
        cuts.push_back(lastTag);
        cuts.push_back(End - 1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [End](qsizetype At) { return At <= 0 || At >= End; }),
               cuts.end());
    return cuts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QApplication>();
    fuzztemplates::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    const qsizetype end = rootEnd(input);
    // Only a template that reads whole without errors has cuts that must fail.
    if (end < 0 || load(input)->Errors().Count() > 0)
        return 0;
    const std::vector<qsizetype> cuts = cutsOf(input, end);
    if (std::getenv("PGN_FUZZ_VERBOSE"))
        std::fprintf(stderr, "%zu cuts\n", cuts.size());
    for (qsizetype at : cuts) {
        const QByteArray cut = input.left(at);
        fuzzsupport::check(load(cut)->Errors().Count() > 0, "a template cut short reads without an error",
                           QStringLiteral("cut at byte %1 of %2:\n").arg(at).arg(input.size()) +
                               QString::fromUtf8(cut.right(300)));
    }
    return 0;
}
