#include "platform/FileText.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qb {

namespace {

// Windows-1252 bytes 0x80..0x9F as code points (0 where the code page has none); 0xA0..0xFF are Latin-1.
constexpr std::array<char32_t, 32> kCp1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

const unsigned char* Unsigned(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

char32_t ShownCode(const FileChar& c) {
    return c.code == 0 ? kNoCharacter : c.code;
}

std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The Windows-1252 byte of a character above 127; "" when the code page has none.
std::string Cp1252Of(char32_t c) {
    if (c >= 0xA0 && c <= 0xFF)
        return std::string(1, static_cast<char>(c));
    const auto it = std::find(kCp1252.begin(), kCp1252.end(), c);
    if (c == 0 || it == kCp1252.end())
        return {};
    return std::string(1, static_cast<char>(0x80 + (it - kCp1252.begin())));
}

// The match of text whose character `a` begins at byte q, decoded from the bytes around q (from the block the
// search holds when they lie in it); none when the bytes there do not show the text.
ShownMatch MatchAround(const std::u32string& text, std::size_t a, std::int64_t q, std::string_view block,
                       std::int64_t blockFrom, const FileBytes& file) {
    const auto n = static_cast<std::int64_t>(text.size());
    const auto before = static_cast<std::int64_t>(a);
    // Up to 4 bytes a character, and 3 more before the first to find where the characters begin.
    const std::int64_t w0 = std::max<std::int64_t>(0, q - 4 * before - 3);
    const std::int64_t w1 = q + 4 * (n - before) + 4;
    std::string read;
    std::string_view window;
    if (w0 >= blockFrom && w1 <= blockFrom + static_cast<std::int64_t>(block.size())) {
        window = block.substr(static_cast<std::size_t>(w0 - blockFrom), static_cast<std::size_t>(w1 - w0));
    } else {
        read = file.read(w0, w1 - w0);
        window = read;
    }
    const auto* u = Unsigned(window);
    const std::size_t size = window.size();
    const auto p = static_cast<std::size_t>(q - w0);
    if (p >= size || ShownCharStart(window, p) != p)
        return {};
    std::size_t end = p;
    for (std::size_t i = a; i < text.size(); ++i) {
        if (end >= size)
            return {};
        const FileChar c = ReadFileChar(u + end, size - end);
        if (ShownCode(c) != text[i])
            return {};
        end += c.bytes;
    }
    std::size_t start = p;
    for (std::size_t i = a; i-- > 0;) {
        if (start == 0)
            return {};
        const std::size_t s = ShownCharStart(window, start - 1);
        const FileChar c = ReadFileChar(u + s, size - s);
        if (s + c.bytes != start || ShownCode(c) != text[i])
            return {};
        start = s;
    }
    return {w0 + static_cast<std::int64_t>(start), static_cast<std::int64_t>(end - start)};
}

} // namespace

std::size_t DecodeUtf8(const unsigned char* p, std::size_t left, char32_t& c) {
    const unsigned char b0 = p[0];
    std::size_t n;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

FileChar ReadFileChar(const unsigned char* p, std::size_t left) {
    const unsigned char b = p[0];
    if (b < 0x80)
        return {b, 1};
    char32_t c = 0;
    if (const std::size_t n = DecodeUtf8(p, left, c))
        return {c, n};
    return {b < 0xA0 ? kCp1252[b - 0x80] : b, 1};
}

namespace {

// The one decoding loop: the text's UTF-16 units written from the bytes, and unitStarts (when given) the
// offset in bytes where each unit's character begins.
QString Decode(std::string_view bytes, OtherBytes others, std::vector<std::size_t>* unitStarts) {
    // No character takes more UTF-16 units than it takes bytes, so the text is written in place.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* const first = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = first;
    const auto* u = Unsigned(bytes);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t at = i;
        char32_t code = u[i];
        if (code < 0x80) {
            ++i;
        } else if (others == OtherBytes::Escaped) {
            const std::size_t n = DecodeUtf8(u + i, bytes.size() - i, code);
            code = n ? code : kEscapedByte + u[i];
            i += n ? n : 1;
        } else {
            const FileChar c = ReadFileChar(u + i, bytes.size() - i);
            code = ShownCode(c);
            i += c.bytes;
        }
        if (code > 0xFFFF) {
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
            if (unitStarts)
                unitStarts->insert(unitStarts->end(), 2, at);
        } else {
            *out++ = static_cast<char16_t>(code);
            if (unitStarts)
                unitStarts->push_back(at);
        }
    }
    text.truncate(out - first);
    return text;
}

} // namespace

QString DecodedText(std::string_view bytes, OtherBytes others) {
    return Decode(bytes, others, nullptr);
}

QString ShownText(std::string_view bytes) {
    return Decode(bytes, OtherBytes::Windows1252, nullptr);
}

QString ShownText(std::string_view bytes, std::vector<std::size_t>& unitStarts) {
    unitStarts.clear();
    unitStarts.reserve(bytes.size() + 1);
    QString text = Decode(bytes, OtherBytes::Windows1252, &unitStarts);
    unitStarts.push_back(bytes.size());
    return text;
}

std::size_t ShownCharStart(std::string_view bytes, std::size_t at) {
    const auto* u = Unsigned(bytes);
    if (at >= bytes.size() || !IsContinuation(u[at]))
        return at;
    // A byte that is not a continuation byte ends the look back: no sequence reaches over it.
    for (std::size_t k = 1; k <= 3 && k <= at; ++k) {
        const unsigned char b = u[at - k];
        if (IsContinuation(b))
            continue;
        char32_t c = 0;
        return DecodeUtf8(u + at - k, bytes.size() - (at - k), c) > k ? at - k : at;
    }
    return at;
}

std::size_t WholeCharsLength(std::string_view bytes) {
    const auto* u = Unsigned(bytes);
    const std::size_t size = bytes.size();
    for (std::size_t k = 1; k <= 3 && k <= size; ++k) {
        const unsigned char b = u[size - k];
        if (IsContinuation(b))
            continue;
        if (b < 0xC2 || b > 0xF4)
            return size;
        const std::size_t needed = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (k >= needed)
            return size;
        // Cut when the bytes there begin a valid sequence: completed with the lowest or the highest
        // continuation byte, one of the two passes the lead byte's own limits.
        for (const unsigned char fill : std::array<unsigned char, 2>{0x80, 0xBF}) {
            std::array<unsigned char, 4> whole{fill, fill, fill, fill};
            std::copy(u + size - k, u + size, whole.begin());
            char32_t c = 0;
            if (DecodeUtf8(whole.data(), needed, c) == needed)
                return size - k;
        }
        return size;
    }
    return size;
}

ShownMatch FindShownText(const QString& text, std::int64_t from, const FileBytes& file) {
    const std::u32string s = text.toStdU32String();
    if (s.empty())
        return {};
    // The longest run of ASCII: those bytes are fixed, whatever form the other characters take.
    std::size_t runAt = 0, runLength = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i;
        while (j < s.size() && s[j] < 0x80)
            ++j;
        if (j - i > runLength)
            runAt = i, runLength = j - i;
        i = j + 1;
    }
    std::string run;
    for (std::size_t i = runAt; i < runAt + runLength; ++i)
        run += static_cast<char>(s[i]);
    // A text of ASCII only is its own bytes.
    if (runLength == s.size()) {
        ShownMatch match;
        file.findEach(run, from, [&](std::int64_t q, std::string_view, std::int64_t) {
            match = {q, static_cast<std::int64_t>(run.size())};
            return true;
        });
        return match;
    }
    struct Anchor {
        std::string bytes;
        std::size_t index; // the character of the text where the anchor's bytes begin
    };
    // A run of one or two letters is found all over a file: a character beyond ASCII is then rarer, the
    // longer its UTF-8 the rarer, in both its forms.
    std::vector<Anchor> anchors;
    if (runLength >= 3) {
        anchors.push_back({run, runAt});
    } else {
        std::size_t at = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (Utf8Of(s[i]).size() > Utf8Of(s[at]).size())
                at = i;
        anchors.push_back({Utf8Of(s[at]), at});
        if (std::string b = Cp1252Of(s[at]); !b.empty())
            anchors.push_back({b, at});
    }
    ShownMatch best;
    for (const Anchor& anchor : anchors) {
        // The text begins at most 4 bytes a character before its anchor: past that no later anchor can
        // give an earlier match.
        const auto lead = static_cast<std::int64_t>(4 * anchor.index);
        file.findEach(anchor.bytes, from,
                      [&](std::int64_t q, std::string_view block, std::int64_t blockFrom) {
                          if (best.found() && q - lead > best.at)
                              return true;
                          const ShownMatch m = MatchAround(s, anchor.index, q, block, blockFrom, file);
                          if (m.found() && m.at >= from && (!best.found() || m.at < best.at))
                              best = m;
                          return false;
                      });
    }
    return best;
}

} // namespace qb
