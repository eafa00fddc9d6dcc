#pragma once

// dynamic_cast<To*>(From*) answered from the object's dynamic type once that type was cast.
//
// The C++ library's cast walks the class tree and compares type names at each step: hundreds of
// instructions, and rebuilding and drawing a page ask it several times per object. Without
// virtual inheritance (none in this library) and with From a base the object holds once, the
// cast's answer, null or a fixed offset, depends on the dynamic type alone, so it is remembered
// per type: a few types each thread meets most, in a small ring.

#include <array>
#include <cstddef>
#include <type_traits>
#include <typeinfo>

namespace rtl {

template <class To, class From> To* rememberedCast(From* from)
{
    static_assert(std::is_polymorphic_v<From> && std::is_polymorphic_v<To>);
    if (!from)
        return nullptr;
    struct Answer
    {
        const std::type_info* Type = nullptr;
        std::ptrdiff_t Offset = 0;
        bool Cast = false;
    };
    thread_local std::array<Answer, 8> answers{};
    thread_local std::size_t next = 0;
    const std::type_info* type = &typeid(*from);
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    Byte* const base = reinterpret_cast<Byte*>(from);
    for (const Answer& a : answers)
        if (a.Type == type)
            return a.Cast ? reinterpret_cast<To*>(base + a.Offset) : nullptr;
    To* to = dynamic_cast<To*>(from);
    answers[next] = {type, to ? reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from) : 0, to != nullptr};
    next = (next + 1) % answers.size();
    return to;
}

} // namespace rtl
