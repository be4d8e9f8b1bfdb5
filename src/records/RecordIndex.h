#pragma once
// The record index (.NDX): fixed 277-byte entries, one per record of a processed record file.
#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

struct NdxRec {
    static constexpr std::size_t kBytes = 277;
    static constexpr std::size_t kKeepFileBytes = 255;
    // Where each field starts within an entry's bytes.
    static constexpr std::size_t kRecNumAt = 0;
    static constexpr std::size_t kOffsetAt = 4;
    static constexpr std::size_t kLengthAt = 8;
    static constexpr std::size_t kFirstLineAt = 12;
    static constexpr std::size_t kLastLineAt = 16;
    static constexpr std::size_t kKeptAt = 20;     // iKept; the keep mark's two fields end the entry
    static constexpr std::size_t kKeepFileAt = 22; // sKeepFile

    std::int32_t lRecNum = 0;                                 // record number k
    std::int32_t lOffset = 0;                                 // 0-based byte offset of the label line
    std::int32_t lLength = 0;                                 // byte length of the record
    std::int32_t lFirstLine = 0;                              // 1-based line number of the label line
    std::int32_t lLastLine = 0;                               // 1-based line number of the record's last line
    std::int16_t iKept = 0;                                   // the sifter's kept mark (1 = kept)
    std::string sKeepFile = std::string(kKeepFileBytes, ' '); // blank-padded keep-file name

    // The 277 bytes on disk: little-endian integers, the name padded or cut to 255 bytes.
    std::string Encode() const;
    // The same bytes into out, which holds kBytes (writers encode without allocating).
    void EncodeTo(char* out) const;
    // From 277 bytes (fewer are zero-filled).
    static NdxRec Decode(std::string_view bytes);
    // The same into into, reusing its name's storage: a reader going through many entries allocates once.
    static void DecodeTo(std::string_view bytes, NdxRec& into);
    // Whether an entry's stored iKept is not 0, read from its bytes without decoding it.
    static bool KeptIn(std::string_view bytes);
    // Whether an entry's stored keep-file name holds anything but blanks, read the same way.
    static bool KeepFileNamedIn(std::string_view bytes);
    // The keep-file name without its padding.
    std::string KeepFileName() const;
    void SetKeepFileName(std::string_view name);
};

// The sifter's entry buffer: the entry of the record it shows, shared by its windows.
NdxRec& gNdxRec();

} // namespace qb
