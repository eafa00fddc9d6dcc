#pragma once

// What printing and exporting prepared pages share with their callers.

#include "model/pgnClassContracts.h"
#include "rtl/Exception.h"

// Raised inside an export's object loop to stop it; the export then ends quietly as a success.
class EExportTerminated : public rtl::Exception
{
public:
    EExportTerminated() : rtl::Exception(QString(), QStringLiteral("EExportTerminated")) {}
};

// The export filter that prints dot-matrix reports; empty unless a host installs one. Not owned.
TpgnCustomExportFilter*& DotMatrixExportFilterRef();

// How many pieces of W2 x H2 cover W1 x H1 (millimetres), per axis; a remainder under 11 mm is
// dropped. With Rotated the pieces are turned, which is chosen only when it needs fewer pieces.
// A size that is not positive counts as one piece along its axis.
struct TpgnSplitResult
{
    int Columns = 1;
    int Rows = 1;
    bool Rotated = false;
};
TpgnSplitResult SplitPage(double W1, double H1, double W2, double H2);
