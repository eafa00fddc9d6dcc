/*
 * Holds the installed progress-window class in a function-local static, built empty on first use;
 * SetProgressWindowClassRef replaces it by move.
 */
#include "model/pgnProgressWindow.h"

#include <utility>

namespace {

TpgnProgressWindowClass& progressWindowSlot()
{
    static TpgnProgressWindowClass value;
    return value;
}

} // namespace

const TpgnProgressWindowClass& ProgressWindowClassRef()
{
    return progressWindowSlot();
}

void SetProgressWindowClassRef(TpgnProgressWindowClass Value)
{
    progressWindowSlot() = std::move(Value);
}
