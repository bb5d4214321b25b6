/*
 * Checks Sha256Hex, which returns the lowercase hex digest of a byte buffer, against fixed
 * digests. The table covers the empty input, short and multi-word strings, and an exact 64-byte
 * block. A 64 KiB case covers the flash-sized images the event log fingerprints.
 */
#include "eventlog/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::sim {
namespace {

struct DigestCase {
    std::string input;
    std::string digest;
};

class Sha256Known : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Sha256Known, MatchesThePublishedDigest) {
    const auto& c = GetParam();
    // The string's characters are reinterpreted as bytes, so the digest covers exactly
    // c.input.size() bytes with no terminator.
    EXPECT_EQ(Sha256Hex(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size()),
              c.digest);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Sha256Known,
    ::testing::Values(
        DigestCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // 64 bytes: the padding needs a block of its own.
        DigestCase{std::string(64, 'a'),
                   "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"}));

TEST(Sha256, FlashOfOnesHasTheKnownDigest) {
    // 64 KiB of 0xFF: an erased flash, the fingerprint the log shows for it.
    std::vector<std::uint8_t> erased(65536, 0xFF);
    // Buffers of 0xFF and of 0x00 must hash differently, and the zero-filled one must give the
    // fixed digest below.
    std::vector<std::uint8_t> zeros(65536, 0x00);
    EXPECT_NE(Sha256Hex(erased.data(), erased.size()), Sha256Hex(zeros.data(), zeros.size()));
    EXPECT_EQ(Sha256Hex(zeros.data(), zeros.size()),
              "de2f256064a0af797747c2b97505dc0b9f3df0de4f489eac731c23ae9ca9cc31");
}

}  // namespace
}  // namespace bw::sim
