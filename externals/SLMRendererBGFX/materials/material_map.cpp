#include "material_map.h"

#include "process/support/log.h"

#include <utility>

MaterialMap::MaterialMap(Factory factory) : factory_(std::move(factory))
{
}

Material* MaterialMap::lookup(int kind, const SLMCustomShader* customShader, uint32_t type, MaterialKey key)
{
    key = withMaterialType(key, type);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = materials_.find(key);
    if (found == materials_.end()) {
        std::unique_ptr<Material> made = factory_ ? factory_(type, key, materialName(type, key)) : nullptr;
        if (!made)
            return nullptr;
        found = materials_.emplace(key, std::move(made)).first;
    }
    Material& material = *found->second;
    if (material.needsBuild) {
        material.buildResult = material.build(kind, customShader);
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
    state.result = found->second->buildResult;
    state.errorText = found->second->errorText;
    return true;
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
