#pragma once
// The render thread's materials, one per key, created and built on their
// first lookup. A material whose build failed stays in the map with its
// result and error text and is never built again; its lookups find none,
// so nothing is ever drawn with a program that does not exist.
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

    size_t size() const;
    void clear();

private:
    Factory factory_;
    mutable std::mutex mutex_;
    std::map<MaterialKey, std::unique_ptr<Material>> materials_;
};
