// Printing and exporting prepared pages.

#include "engine/pgnPreviewPages.h"

bool TpgnPreviewPages::Print()
{
    return false;
}

bool TpgnPreviewPages::Export(TpgnCustomExportFilter* Filter)
{
    (void)Filter;
    return false;
}
