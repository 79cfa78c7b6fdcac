#pragma once
// Joining independently deflated pieces into one deflate stream.
//
// libdeflate compresses only whole streams: its output always ends with a
// block marked final, so two outputs cannot simply follow each other. A
// decoder stops at that mark and nothing else ties a block to its stream;
// clearing the final bit of the last block and ending the piece on a byte
// boundary with an empty stored block (the four bytes 00 00 FF FF, exactly
// what zlib's sync flush writes) lets the next piece start where this one
// ends. The last block is found by walking the stream block by block, which
// means decoding every Huffman symbol (not producing any output): a few
// percent of the time it took to compress.
//
// The pieces share no history (a match never reaches into the piece before),
// which costs a little compression at each join and nothing else.
#include "zipcore/write/ByteBuffer.h"

#include <cstddef>
#include <cstdint>

namespace kavo::zipwrite {

// Bit offsets, counted from bit 0 of byte 0 (deflate packs bits LSB first).
struct FinalBlock {
    uint64_t headerBit = 0; // where the last block's 3-bit header starts
    uint64_t endBit = 0;    // just after its end-of-block code (or stored data)
};

// Walks a raw deflate stream to its final block. False when the bytes are not
// one complete, well-formed stream that ends in its last byte.
bool findFinalBlock(const uint8_t *data, size_t size, FinalBlock &block);

// Turns the complete raw deflate stream in `stream` into a non-final piece that
// ends on a byte boundary. False (and `stream` unchanged) when it is not a
// well-formed stream.
bool makeJoinable(ByteBuffer &stream);

} // namespace kavo::zipwrite
