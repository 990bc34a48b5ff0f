/*
 * Caches materials by key under a mutex. Each is made through the factory on its first lookup and
 * built once, and trim evicts the least recently looked-up unused ones. Failed builds stay cached
 * so they are not retried.
 */
#include "material_map.h"

#include "process/support/log.h"

#include <algorithm>
#include <utility>

MaterialMap::MaterialMap(Factory factory) : factory_(std::move(factory))
{
}

Material* MaterialMap::lookup(int kind, const SLMCustomShader* customShader, uint32_t type, MaterialKey key)
{
    // The type goes into bits 28-31, so the map's keys and buildState's key include it.
    key = withMaterialType(key, type);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = materials_.find(key);
    if (found == materials_.end()) {
        std::unique_ptr<Material> made = factory_ ? factory_(type, key, materialName(type, key)) : nullptr;
        if (!made)
            return nullptr;
        found = materials_.emplace(key, Entry{std::move(made)}).first;
    }
    // A rising counter records recency for trim.
    found->second.lookedUp = ++lookups_;
    Material& material = *found->second.material;
    if (material.needsBuild) {
        material.buildResult = material.build(kind, customShader);
        // needsBuild is cleared whatever the result, so a failed build is not repeated; later
        // lookups of that key return null.
        material.needsBuild = false;
        if (material.buildResult > 0 && debug_logging)
            log_entry(log_level::error).append(L"Failed to compile material: ").append(materialKeyText(key));
    }
    return material.buildResult > 0 ? nullptr : &material;
}

bool MaterialMap::buildState(MaterialKey key, BuildState& state) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = materials_.find(key);
    if (found == materials_.end())
        return false;
    state.result = found->second.material->buildResult;
    state.errorText = found->second.material->errorText;
    return true;
}

void MaterialMap::trim(const std::vector<const Material*>& inUse)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (materials_.size() <= UnusedKept)
        return;
    std::vector<std::map<MaterialKey, Entry>::iterator> unused;
    for (auto each = materials_.begin(); each != materials_.end(); ++each) {
        const Material* material = each->second.material.get();
        // Only built or not-yet-built materials count as unused; failed ones are never evicted
        // here.
        if (material->buildResult <= Material::Built &&
            std::find(inUse.begin(), inUse.end(), material) == inUse.end())
            unused.push_back(each);
    }
    if (unused.size() <= UnusedKept)
        return;
    // nth_element moves the least recently looked-up entries in front of going. Of 10 unused
    // entries, all but the UnusedKept most recent are erased.
    const auto going = unused.end() - std::ptrdiff_t(UnusedKept);
    std::nth_element(unused.begin(), going, unused.end(),
                     [](const auto& a, const auto& b) { return a->second.lookedUp < b->second.lookedUp; });
    for (auto each = unused.begin(); each != going; ++each)
        materials_.erase(*each);
}

size_t MaterialMap::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return materials_.size();
}

void MaterialMap::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    materials_.clear();
}
