#pragma once
// The system's HLSL compiler, as the run-time shader compiler calls it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct D3DCompileOutput {
    bool succeeded = false;
    std::vector<uint8_t> code;         // the compiled byte code
    std::optional<std::string> errors; // the error blob's whole text, when there is one
};

class D3DCompiler {
public:
    virtual ~D3DCompiler() = default;
    virtual D3DCompileOutput compile(const char* source, size_t size, const char* sourceName,
                                     const char* entryPoint, const char* profile, uint32_t flags1,
                                     uint32_t flags2) const = 0;
};

// Loaded on first use and kept for the life of the process; null where the
// system has no such compiler.
const D3DCompiler* systemD3DCompiler();
