// Finding one byte in a text, sixteen bytes at a time where the processor
// allows: cheaper than a library search per hit when hits are a few bytes
// apart, as "<", ":" and closing quotes are in markup.
#pragma once

#include <algorithm>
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

// Calls `visit(position)` for every position of `byte` in `text` whose next
// byte is one of `followers` (one to four bytes), in order: a sieve for
// patterns that start with `byte`, which passes over most of its
// occurrences sixteen at a time.
template <class Visit>
void for_each_byte_followed_by(std::string_view text, char byte, std::string_view followers, Visit&& visit) {
    const char* data = text.data();
    const std::size_t size = text.size();
    auto is_follower = [&](char c) { return followers.find(c) != std::string_view::npos; };
    std::size_t from = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    __m128i next_wanted[4];
    for (std::size_t i = 0; i < 4; ++i) next_wanted[i] = _mm_set1_epi8(followers[std::min(i, followers.size() - 1)]);
    // each block is compared with the block one byte later, which must lie
    // within the text
    for (; from + 17 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1));
        const __m128i followed = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(next, next_wanted[0]), _mm_cmpeq_epi8(next, next_wanted[1])),
            _mm_or_si128(_mm_cmpeq_epi8(next, next_wanted[2]), _mm_cmpeq_epi8(next, next_wanted[3])));
        auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(block, wanted), followed)));
        for (; hits != 0; hits &= hits - 1) visit(from + static_cast<std::size_t>(std::countr_zero(hits)));
    }
#endif
    for (; from + 1 < size; ++from)
        if (data[from] == byte && is_follower(data[from + 1])) visit(from);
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
