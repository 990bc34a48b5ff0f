/*
 * Keeps a fixed declaration for every UniformId and creates bgfx uniform handles lazily, under one
 * mutex, so every material shares one handle per name. decl builds the declarations at compile
 * time. uniformHandle creates a handle from its declaration on first request and caches it.
 * destroyUniforms releases them all and resets the slots to invalid, so the next request creates
 * them again. collectUniformInfo turns a shader's id list into its uniform infos and
 * constant-buffer size.
 */
#include "uniform_table.h"

#include <array>
#include <mutex>

namespace {

constexpr uint32_t kPointClamp = 0x56A;
constexpr size_t kCount = size_t(UniformId::Count);

// The copy includes the terminating zero, since N counts it: "gamma" copies 6 bytes. The name must
// fit in bgfx's UniformInfo name field.
template <size_t N>
constexpr UniformDecl decl(const char (&name)[N], bgfx::UniformType::Enum type, uint16_t count = 1)
{
    UniformDecl made{};
    for (size_t i = 0; i < N; ++i)
        made.info.name[i] = name[i];
    made.info.type = type;
    made.info.num = count;
    made.samplerFlags = type == bgfx::UniformType::Sampler ? kPointClamp : 0;
    return made;
}

using Type = bgfx::UniformType;

// In UniformId order.
const std::array<UniformDecl, kCount> kDecls = {
    decl("datatex", Type::Sampler),
    decl("slmdata", Type::Vec4, 17),
    decl("slm_index", Type::Vec4, 1),
    decl("colortable", Type::Vec4, 256),
    decl("clrmat", Type::Mat4, 1),
    decl("phwrap", Type::Vec4, 1),
    decl("gamma", Type::Vec4, 1),
    decl("cyclicShift", Type::Vec4, 1),
    decl("transform", Type::Vec4, 1),
    decl("beamdata", Type::Vec4, 1),
    decl("zernike", Type::Vec4, 4),
    decl("slmsize", Type::Vec4, 1),
    decl("ofuncclrmat", Type::Mat4, 4),
    decl("ofuncweights", Type::Vec4, 4),
    decl("ofunctrans", Type::Vec4, 4),
    decl("ofuncdata0", Type::Sampler),
    decl("ofuncdata1", Type::Sampler),
    decl("ofuncdata2", Type::Sampler),
    decl("ofuncdata3", Type::Sampler),
    decl("u_proj", Type::Mat4, 1),
};

std::mutex s_mutex;
// Every slot starts invalid, so the first uniformHandle call for an id creates its handle.
std::array<bgfx::UniformHandle, kCount> s_handles = [] {
    std::array<bgfx::UniformHandle, kCount> handles;
    handles.fill(BGFX_INVALID_HANDLE);
    return handles;
}();

} // namespace

const UniformDecl& uniformDecl(UniformId id)
{
    return kDecls.at(size_t(id));
}

bgfx::UniformHandle uniformHandle(UniformId id)
{
    // u_proj is answered before locking and is never cached here.
    if (id == UniformId::u_proj)
        return BGFX_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(s_mutex);
    bgfx::UniformHandle& handle = s_handles.at(size_t(id));
    if (!bgfx::isValid(handle)) {
        const bgfx::UniformInfo& info = uniformDecl(id).info;
        handle = bgfx::createUniform(info.name, info.type, info.num);
    }
    return handle;
}

void destroyUniforms()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    for (bgfx::UniformHandle& handle : s_handles) {
        if (bgfx::isValid(handle))
            bgfx::destroy(handle);
        handle = BGFX_INVALID_HANDLE;
    }
}

UniformInfoList collectUniformInfo(const std::vector<UniformId>& uniforms)
{
    UniformInfoList list;
    uint32_t size = 0;
    for (UniformId id : uniforms) {
        const bgfx::UniformInfo& info = uniformDecl(id).info;
        list.infos.push_back(info);
        if (info.type == bgfx::UniformType::Vec4)
            size += 16u * info.num;
        else if (info.type == bgfx::UniformType::Mat4)
            size += 64u * info.num;
    }
    // For example, phwrap, clrmat and zernike give 16 + 64 + 4 × 16 = 144 bytes, already a
    // multiple of 16. Samplers add nothing.
    list.constantBufferSize = uint16_t((size + 15) / 16 * 16);
    return list;
}
