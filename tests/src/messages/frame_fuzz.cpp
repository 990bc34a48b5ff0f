// A mutation fuzzer for what a client's bytes meet first: the frame cutter and
// every message's decoder, then the encoder of what was decoded. It starts
// from a valid frame of every message id, mutates them (bits, bytes, numbers
// at the edges of their ranges, lengths, splices, cuts) and feeds the result
// in pieces of random size, as a socket would deliver it. Run in the
// sanitizer build, a memory error or undefined behaviour ends it; the input
// that did is written to "frame-fuzz-failure.bin" first.
//
//   frame_fuzz [seconds [seed]]

#include "golden_frames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using quorvel::network::buffer;

bytes current_input;

#if defined(__SANITIZE_ADDRESS__)
void save_current_input()
{
    std::ofstream("frame-fuzz-failure.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(current_input.data()), std::streamsize(current_input.size()));
}
#endif

class mutator {
public:
    explicit mutator(uint64_t seed) : random_(seed) {}

    bytes mutated(const std::vector<bytes>& corpus)
    {
        bytes data = pick(corpus);
        const int steps = 1 + below(8);
        for (int i = 0; i < steps; ++i)
            mutate(data, corpus);
        return data;
    }

    // Sizes of the pieces the bytes arrive in.
    size_t piece(size_t left) { return below(4) == 0 ? left : std::min(left, size_t(1 + below(64))); }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    size_t at(const bytes& data) { return std::uniform_int_distribution<size_t>(0, data.size() - 1)(random_); }
    const bytes& pick(const std::vector<bytes>& corpus) { return corpus[size_t(below(int(corpus.size())))]; }

    void store_u32(bytes& data, size_t offset, uint32_t value)
    {
        for (size_t i = 0; i < 4 && offset + i < data.size(); ++i)
            data[offset + i] = uint8_t(value >> (8 * i));
    }

    uint32_t edge_value(const bytes& data)
    {
        static const uint32_t edges[] = {0,          1,          2,          3,          4,          7,
                                         8,          9,          0x7F,       0x80,       0xFF,       0x100,
                                         0xFFFF,     0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
        if (below(3) == 0)
            return uint32_t(data.size()) + uint32_t(below(17)) - 8;
        return edges[below(int(std::size(edges)))];
    }

    void mutate(bytes& data, const std::vector<bytes>& corpus)
    {
        if (data.empty()) {
            data = pick(corpus);
            return;
        }
        switch (below(9)) {
        case 0:
            data[at(data)] ^= uint8_t(1u << below(8));
            break;
        case 1:
            data[at(data)] = uint8_t(below(256));
            break;
        case 2: // a count, a length or the frame's own length field
            store_u32(data, below(3) == 0 ? 4 : at(data), edge_value(data));
            break;
        case 3:
            data.insert(data.begin() + std::ptrdiff_t(at(data)), size_t(1 + below(16)), uint8_t(below(256)));
            break;
        case 4: {
            const size_t from = at(data);
            data.erase(data.begin() + std::ptrdiff_t(from),
                       data.begin() + std::ptrdiff_t(std::min(data.size(), from + size_t(1 + below(16)))));
            break;
        }
        case 5:
            data.resize(at(data));
            break;
        case 6: { // another frame behind, or in place of the tail
            const bytes& other = pick(corpus);
            data.resize(below(2) == 0 ? data.size() : at(data));
            data.insert(data.end(), other.begin(), other.end());
            break;
        }
        case 7: // the id of another message over a payload
            store_u32(data, 0, uint32_t(10 * (1 + below(23))));
            break;
        default:
            data[at(data)] = uint8_t(below(2) == 0 ? 0 : 0xFF);
            break;
        }
    }

    std::mt19937_64 random_;
};

// Decodes a frame as the link does, and encodes what was decoded again.
void decode(connection& link, const bytes& frame)
{
    if (frame.size() < quorvel::network::connection::header_bytes)
        return;
    buffer in(const_cast<uint8_t*>(frame.data()), frame.size(), nullptr, frame.size(), 0);
    uint32_t id = 0;
    in.read_u32(id);
    in.position = quorvel::network::connection::header_bytes;
    ::message* message = link.message_for_id(id);
    if (!message || message->deserialize(id, in) != quorvel::network::result::ok)
        return;
    bytes written;
    buffer out = buffer::for_vector(written);
    message->serialize(out);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10)
                                   : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("frame_fuzz: %g s from seed %llu\n", seconds, static_cast<unsigned long long>(seed));
    std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(save_current_input);
#endif

    std::vector<bytes> corpus;
    for (const golden_frame& frame : golden_frames())
        corpus.push_back(frame.whole());
    mutator mutate(seed);
    connection link;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    uint64_t inputs = 0, frames = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (int batch = 0; batch < 256; ++batch, ++inputs) {
            current_input = mutate.mutated(corpus);
            bytes received;
            std::vector<bytes> cut;
            for (size_t offset = 0; offset < current_input.size();) {
                const size_t count = mutate.piece(current_input.size() - offset);
                received.insert(received.end(), current_input.begin() + std::ptrdiff_t(offset),
                                current_input.begin() + std::ptrdiff_t(offset + count));
                offset += count;
                const bool in_step = quorvel::network::connection::extract_frames(received, cut);
                for (const bytes& frame : cut)
                    decode(link, frame);
                frames += cut.size();
                cut.clear();
                if (!in_step)
                    break;
            }
        }
    }
    std::printf("frame_fuzz: %llu inputs, %llu frames decoded\n", static_cast<unsigned long long>(inputs),
                static_cast<unsigned long long>(frames));
    return 0;
}
