/*
 * Turns an index entry into its fixed bytes and back. There are five 32-bit fields, a 16-bit mark
 * and a blank-padded name, each integer stored little-endian at a fixed offset. Writers encode
 * into a buffer they own. Readers decode into a reused entry. Two byte-level tests answer
 * questions about an entry without decoding it.
 */
#include "records/RecordIndex.h"

#include <cstring>

namespace qb {

namespace {
// Builds the value low byte first: bytes 01 02 give 0x0201. The unsigned char cast keeps a byte
// above 0x7F from sign-extending into the higher bits. The caller must supply at least at+bytes
// bytes.
std::uint32_t GetLE(std::string_view in, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    return v;
}

// Writes the low `bytes` bytes of v, low first; for 2, any higher bits of v are dropped.
void PutLE(char* out, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
} // namespace

std::string NdxRec::Encode() const {
    std::string out(kBytes, '\0');
    EncodeTo(out.data());
    return out;
}

void NdxRec::EncodeTo(char* out) const {
    // Stored in two's complement: the casts keep the bits.
    PutLE(out, kRecNumAt, static_cast<std::uint32_t>(lRecNum), 4);
    PutLE(out, kOffsetAt, static_cast<std::uint32_t>(lOffset), 4);
    PutLE(out, kLengthAt, static_cast<std::uint32_t>(lLength), 4);
    PutLE(out, kFirstLineAt, static_cast<std::uint32_t>(lFirstLine), 4);
    PutLE(out, kLastLineAt, static_cast<std::uint32_t>(lLastLine), 4);
    // iKept -1 becomes 0xFFFF and is stored as FF FF.
    PutLE(out, kKeptAt, static_cast<std::uint16_t>(iKept), 2);
    // A name longer than 255 bytes is cut; a shorter one is padded with blanks. Either way the
    // entry fills all 277 bytes.
    const std::size_t name = sKeepFile.size() < kKeepFileBytes ? sKeepFile.size() : kKeepFileBytes;
    std::memcpy(out + kKeepFileAt, sKeepFile.data(), name);
    std::memset(out + kKeepFileAt + name, ' ', kKeepFileBytes - name);
}

NdxRec NdxRec::Decode(std::string_view bytes) {
    NdxRec r;
    DecodeTo(bytes, r);
    return r;
}

void NdxRec::DecodeTo(std::string_view bytes, NdxRec& into) {
    // A short input is copied into a zeroed buffer, so missing fields decode as 0. A missing name
    // comes back as NUL bytes, not blanks. For example, 20 bytes give iKept 0 and 255 NULs.
    if (bytes.size() < kBytes) {
        char padded[kBytes] = {};
        std::memcpy(padded, bytes.data(), bytes.size());
        DecodeTo(std::string_view(padded, kBytes), into);
        return;
    }
    // The fields are stored in two's complement: these casts read the stored bits back, they cut nothing.
    into.lRecNum = static_cast<std::int32_t>(GetLE(bytes, kRecNumAt, 4));
    into.lOffset = static_cast<std::int32_t>(GetLE(bytes, kOffsetAt, 4));
    into.lLength = static_cast<std::int32_t>(GetLE(bytes, kLengthAt, 4));
    into.lFirstLine = static_cast<std::int32_t>(GetLE(bytes, kFirstLineAt, 4));
    into.lLastLine = static_cast<std::int32_t>(GetLE(bytes, kLastLineAt, 4));
    // The int16 cast restores the sign: 0xFFFF reads back as -1.
    into.iKept = static_cast<std::int16_t>(GetLE(bytes, kKeptAt, 2));
    into.sKeepFile.assign(bytes.substr(kKeepFileAt, kKeepFileBytes));
}

bool NdxRec::KeptIn(std::string_view bytes) {
    // Both mark bytes must be present (22 bytes at least); a shorter entry counts as not kept.
    return bytes.size() >= kKeepFileAt && (bytes[kKeptAt] != 0 || bytes[kKeptAt + 1] != 0);
}

bool NdxRec::KeepFileNamedIn(std::string_view bytes) {
    // Any byte other than a blank counts, so a zero-filled name reads as named.
    return bytes.size() > kKeepFileAt &&
           bytes.substr(kKeepFileAt, kKeepFileBytes).find_first_not_of(' ') != std::string_view::npos;
}

std::string NdxRec::KeepFileName() const {
    const std::size_t end = sKeepFile.find_last_not_of(' ');
    // An all-blank name gives an empty string.
    return end == std::string::npos ? std::string() : sKeepFile.substr(0, end + 1);
}

void NdxRec::SetKeepFileName(std::string_view name) {
    sKeepFile.assign(name.substr(0, kKeepFileBytes));
    // The name is cut first and then padded, so the stored name always has the full field length.
    sKeepFile.resize(kKeepFileBytes, ' ');
}

NdxRec& gNdxRec() {
    static NdxRec rec;
    return rec;
}

} // namespace qb
