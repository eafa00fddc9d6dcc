#include "platform/PrintDialog.h"

#include <QPrinter>

#include <algorithm>

namespace platform {

QPageRanges offerPageList(QPrinter& Printer, int First, int Last)
{
    QPageRanges pages;
    First = std::max(First, 1);
    pages.addRange(First, std::max(Last, First));
    Printer.setPageRanges(pages);
    return pages;
}

} // namespace platform
