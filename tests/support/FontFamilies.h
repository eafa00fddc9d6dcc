#pragma once

// The font families a test over every installed family takes: all of them up to a bound, the
// families tools/setup.sh installs first, so that a desktop with hundreds of fonts does not make
// such a test run for as long as it has fonts.

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

namespace testsupport {

inline QStringList familiesToTest(QFontDatabase::WritingSystem System = QFontDatabase::Any, qsizetype Most = 40)
{
    static const QStringList installed = {QStringLiteral("DejaVu"),  QStringLiteral("Liberation"),
                                          QStringLiteral("C059"),    QStringLiteral("D050000L"),
                                          QStringLiteral("Nimbus"),  QStringLiteral("P052"),
                                          QStringLiteral("URW"),     QStringLiteral("Z003"),
                                          QStringLiteral("Standard Symbols")};
    const auto ours = [](const QString& Family) {
        return std::any_of(installed.begin(), installed.end(),
                           [&](const QString& Prefix) { return Family.startsWith(Prefix); });
    };
    QStringList first;
    QStringList others;
    for (const QString& family : QFontDatabase::families(System))
        (ours(family) ? first : others) << family;
    first += others;
    return first.mid(0, Most);
}

} // namespace testsupport
