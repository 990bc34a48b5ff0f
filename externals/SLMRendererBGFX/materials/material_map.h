#pragma once
// The render thread's materials, one per key, created and built on their
// first lookup. A material whose build failed stays in the map with its
// result and error text and is never built again; its lookups find none,
// so nothing is ever drawn with a program that does not exist. Built
// materials that nothing draws with are kept for their keys' return, up to
// a bound: a client's overlays can ask for ever new keys.
//
// Threads: lookup and clear belong to the render thread, which alone uses
// the materials they hand out. buildState may be asked from any thread.

#include "material.h"
#include "material_key.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MaterialMap {
public:
    // Makes the material of a type (MaterialType) for a key with that type
    // and its name; null for a type it does not make.
    using Factory = std::function<std::unique_ptr<Material>(uint32_t type, MaterialKey key, std::string name)>;

    explicit MaterialMap(Factory factory);

    // The built material of `type` for `key` (whose type bits are replaced),
    // or null when none could be made or its build failed.
    Material* lookup(int kind, const SLMCustomShader* customShader, uint32_t type, MaterialKey key);

    struct BuildState {
        int result = Material::NotBuilt;
        std::string errorText;
    };
    // The build state of the material of `key` (type bits included); false
    // when the map holds none.
    bool buildState(MaterialKey key, BuildState& state) const;

    // Built materials that no sprite draws with, kept at most.
    static constexpr size_t UnusedKept = 8;
    // Beyond that bound, lets go of the built materials not in `inUse` that
    // were looked up least recently.
    void trim(const std::vector<const Material*>& inUse);

    size_t size() const;
    void clear();

private:
    struct Entry {
        std::unique_ptr<Material> material;
        // Counts lookups: the higher, the more recent.
        uint64_t lookedUp = 0;
    };

    Factory factory_;
    mutable std::mutex mutex_;
    std::map<MaterialKey, Entry> materials_;
    uint64_t lookups_ = 0;
};
