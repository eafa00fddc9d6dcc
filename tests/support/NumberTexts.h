#pragma once

// Everyday texts of numbers between blanks, which wrapped lines must break at their blanks, and the
// faces the tests of that lay them out in.

#include <QFontDatabase>
#include <QStringList>

namespace testsupport {

// Amounts, dates, times, phone numbers, page ranges, numbered items and versions, each with blanks
// between its numbers and every word narrower than 100 pixels at 12 points.
inline const QStringList& numberTexts()
{
    static const QStringList texts = {
        QStringLiteral("Lots 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120"),
        QStringLiteral("Invoices 2024-07: 1,234.56 EUR paid."),
        QStringLiteral("Pages 10-20, 30-40"),
        QStringLiteral("Tel. +49 30 1234567, Fax +49 30 7654321"),
        QStringLiteral("12.05.2026, 13.05.2026"),
        QStringLiteral("9/10, 11/12"),
        QStringLiteral("Amounts 1,234.56; 2,345.67; 3,456.78 and 4.567,89 EUR"),
        QStringLiteral("Items 1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. 12."),
        QStringLiteral("Order 4711/2024 of 03.06.2024, 12:30, net 1.250,00 EUR, VAT 19 % 237,50 EUR"),
        QStringLiteral("Rooms 1.01, 1.02, 2.14, 3.07; floors 1-3"),
        QStringLiteral("Times 08:00-12:00, 13:00-17:30 and 18:00"),
        QStringLiteral("pos. 1: 3 x 12.50 = 37.50, pos. 2: 1 x 9.99 = 9.99"),
        QStringLiteral("Versions 1.2.3, 2.0.1 and 10.4 of 2024/25"),
    };
    return texts;
}

// Those of DejaVu Sans, Liberation Serif and C059 that are installed.
inline QStringList numberTextFaces()
{
    QStringList faces;
    for (const char* family : {"DejaVu Sans", "Liberation Serif", "C059"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            faces << QString::fromLatin1(family);
    return faces;
}

} // namespace testsupport
