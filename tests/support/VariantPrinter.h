#pragma once

// Readable failures for values: "Integer(5)", "UnicodeString(a)".

#include "rtl/Variant.h"

#include <ostream>

namespace rtl {
inline void PrintTo(const Variant& v, std::ostream* os)
{
    QString text;
    if (v.isArray())
        text = QStringLiteral("<array>");
    else if (!v.isNullOrEmpty())
        text = v.toString();
    *os << v.typeName().toStdString() << "(" << text.toStdString() << ")";
}
} // namespace rtl
