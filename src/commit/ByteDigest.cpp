#include "commit/ByteDigest.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qb {

namespace {
std::uint64_t MixWord(std::uint64_t h, std::uint64_t word) {
    return std::rotl((h ^ (word * 0x87c37b91114253d5ULL)), 31) * 0x4cf5ad432745937fULL;
}
} // namespace

std::size_t ByteDigest::AddBlocks(const unsigned char* bytes, std::size_t count) {
    const std::size_t whole = count - count % kBlockBytes;
    for (std::size_t at = 0; at < whole; at += kBlockBytes)
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + at + lane * 8, sizeof word);
            lanes_[lane] = MixWord(lanes_[lane], word);
        }
    return whole;
}

void ByteDigest::Add(std::string_view bytes) {
    length_ += std::ssize(bytes);
    auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t remaining = bytes.size();
    if (remaining <= kGatherBytes - gatheredBytes_) {
        std::memcpy(gathered_.data() + gatheredBytes_, from, remaining);
        gatheredBytes_ += remaining;
        return;
    }
    // The gathered bytes made up to whole blocks and digested, then the new bytes' whole blocks straight
    // from where they are; the rest is gathered.
    const std::size_t fill = (kBlockBytes - gatheredBytes_ % kBlockBytes) % kBlockBytes;
    std::memcpy(gathered_.data() + gatheredBytes_, from, fill);
    AddBlocks(gathered_.data(), gatheredBytes_ + fill);
    from += fill;
    remaining -= fill;
    const std::size_t done = AddBlocks(from, remaining);
    std::memcpy(gathered_.data(), from + done, remaining - done);
    gatheredBytes_ = remaining - done;
}

std::uint64_t ByteDigest::Value() const {
    ByteDigest rest = *this;
    const std::size_t done = rest.AddBlocks(rest.gathered_.data(), rest.gatheredBytes_);
    std::uint64_t h = static_cast<std::uint64_t>(length_);
    for (const std::uint64_t lane : rest.lanes_)
        h = MixWord(h, lane);
    // The bytes of an unfinished block, in words, the last one padded with zeros.
    for (std::size_t at = done; at < rest.gatheredBytes_; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, rest.gathered_.data() + at, std::min<std::size_t>(8, rest.gatheredBytes_ - at));
        h = MixWord(h, word);
    }
    // The 64-bit finalizer of MurmurHash3: every bit of h reaches every bit of the value.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace qb
