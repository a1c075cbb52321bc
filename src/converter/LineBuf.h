#pragma once
// One line of text being built, in room of fixed size that needs no allocation: the lines of
// the MIDI text format are short (names and numbers of bounded width). Room beyond the line
// lets the writer move it in whole words.
#include <cstddef>
#include <cstring>
#include <string_view>

namespace scorvex {

class LineBuf {
public:
    static constexpr size_t CAPACITY = 1024;   // far beyond any line the writer makes
    static constexpr size_t SLACK = 32;        // readable room behind the line

    void clear() { n_ = 0; }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const char *data() const { return b_; }
    char &operator[](size_t i) { return b_[i]; }
    char operator[](size_t i) const { return b_[i]; }
    operator std::string_view() const { return {b_, n_}; }

    LineBuf &operator+=(char c)
    {
        if (n_ < CAPACITY)
            b_[n_++] = c;
        return *this;
    }
    LineBuf &operator+=(std::string_view s)
    {
        append(s);
        return *this;
    }
    // A literal: a copy of a size known when compiled, which needs no loop.
    template <size_t N>
    LineBuf &operator+=(const char (&literal)[N])
    {
        static_assert(N - 1 <= SLACK);
        std::memcpy(extend(N - 1), literal, N - 1);
        return *this;
    }
    void append(std::string_view s)
    {
        const size_t k = s.size() < CAPACITY - n_ ? s.size() : CAPACITY - n_;
        // Short pieces (most are) copied in place; a call costs more than the copy.
        if (k <= 16) {
            for (size_t i = 0; i < k; ++i)
                b_[n_ + i] = s[i];
        } else {
            std::memcpy(b_ + n_, s.data(), k);
        }
        n_ += k;
    }
    void append(size_t k, char c)
    {
        if (k > CAPACITY - n_)
            k = CAPACITY - n_;
        std::memset(b_ + n_, c, k);
        n_ += k;
    }

    // Room for k more characters (k at most 24) at the end; where they go. A full line keeps
    // its length and lets them fall into the room behind it.
    char *extend(size_t k)
    {
        char *p = b_ + n_;
        n_ = n_ + k < CAPACITY ? n_ + k : CAPACITY;
        return p;
    }

    // `len` characters (at most N, N at most 24) from `src`, which has N readable characters:
    // a copy of fixed size that needs no call.
    template <size_t N>
    void appendFixed(const char *src, size_t len)
    {
        static_assert(N <= 24);
        std::memcpy(extend(len), src, N);
    }

private:
    char b_[CAPACITY + SLACK];
    size_t n_ = 0;
};

} // namespace scorvex
