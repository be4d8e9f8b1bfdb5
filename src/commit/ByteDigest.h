#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qb {

// A 64-bit digest of a stream of bytes, taken as they are written: the same bytes give the same digest
// however they are cut into pieces. The pieces (a line, a line end) are gathered and digested a few thousand
// bytes at a time, in blocks of 32 bytes over four lanes of 8 bytes each that do not wait for each other, so
// the digest is as fast as a keep-write's copy.
class ByteDigest {
public:
    void Add(std::string_view bytes);
    std::uint64_t Value() const;
    std::int64_t Length() const { return length_; }

private:
    static constexpr std::size_t kLanes = 4;
    static constexpr std::size_t kBlockBytes = kLanes * 8;
    static constexpr std::size_t kGatherBytes = 128 * kBlockBytes;
    // Digests the whole blocks of bytes and returns how many bytes that was.
    std::size_t AddBlocks(const unsigned char* bytes, std::size_t count);
    std::uint64_t lanes_[kLanes] = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
                                    0x27d4eb2f165667c5ULL};
    std::int64_t length_ = 0;
    std::array<unsigned char, kGatherBytes> gathered_{};
    std::size_t gatheredBytes_ = 0;
};

} // namespace qb
