#include "model/pgnProgressWindow.h"

#include <utility>

namespace {

TpgnProgressWindowClass& slot()
{
    static TpgnProgressWindowClass value;
    return value;
}

} // namespace

const TpgnProgressWindowClass& ProgressWindowClassRef()
{
    return slot();
}

void SetProgressWindowClassRef(TpgnProgressWindowClass Value)
{
    slot() = std::move(Value);
}
