#pragma once

// A link from one object to a component that some other owner may free.

#include "rtl/Reflection.h"

#include <memory>

namespace rtl {

// Reads nullptr once the component linked to is destroyed, whoever owned it and in whichever thread it
// was freed, without touching it: the link holds the component's life token weakly. The address stays
// known, so a removal notice, which may arrive while the component is being destroyed and its token
// has gone, still finds the link (Refers). Every link between components that may be freed apart is
// one of these: a data set, a text flowed to, a band's child, a subreport's page, a chart's data band.
template <class T> class Link
{
public:
    Link() = default;
    explicit Link(T* Target) { Set(Target); }

    // The component; nullptr when none is set or the one set has been freed.
    T* Get() const { return FLife.expired() ? nullptr : FTarget; }
    void Set(T* Target)
    {
        FTarget = Target;
        FAddress = Target;
        FLife = Target ? FAddress->LifeToken() : std::weak_ptr<const bool>();
    }
    // A component was set and has been freed since.
    bool Freed() const { return FTarget && FLife.expired(); }
    // The component set was C, freed or not: compares addresses only.
    bool Refers(const Component* C) const { return C && C == FAddress; }
    // A removal notice: drops the component when it is C.
    void Forget(const Component* C)
    {
        if (Refers(C))
            Set(nullptr);
    }

private:
    T* FTarget = nullptr;
    const Component* FAddress = nullptr; // FTarget as a component, taken while it lived
    std::weak_ptr<const bool> FLife;
};

} // namespace rtl
