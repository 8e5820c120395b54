// Emscripten 3.1.6's C++ library predates std::bit_cast; its compiler has the
// builtin the later libraries implement it with. Included before every file of
// the web build, and nothing where the library has it.
#pragma once

#include <version>

#ifndef __cpp_lib_bit_cast
#include <type_traits>

namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
