// Finding one byte in a text, sixteen bytes at a time where the processor
// allows: cheaper than a library search per hit when hits are a few bytes
// apart, as "<", ":" and closing quotes are in markup.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zandrel {

// Calls `visit(position)` for every position of `byte` in `text`, in order.
template <class Visit>
void for_each_byte(std::string_view text, char byte, Visit&& visit) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t from = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; from + 16 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        for (; hits != 0; hits &= hits - 1) visit(from + static_cast<std::size_t>(std::countr_zero(hits)));
    }
#endif
    for (; from < size; ++from)
        if (data[from] == byte) visit(from);
}

// The first position of `byte` in `data` from `from` on, or `size` when
// there is none; nothing past `size` is read. For the short distances of
// attribute values, where a library call costs more than the search.
inline std::size_t find_byte(const char* data, std::size_t from, std::size_t size, char byte) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; from + 16 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        if (const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))))
            return from + static_cast<std::size_t>(std::countr_zero(hits));
    }
#endif
    while (from < size && data[from] != byte) ++from;
    return from;
}

}  // namespace zandrel
