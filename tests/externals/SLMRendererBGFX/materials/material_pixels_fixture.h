/*
 * Shared OpenGL fixture for sprite-material pixel tests. A HandleCase becomes a real handle and
 * canvas, is drawn by the material built for its key into an offscreen framebuffer, and is read
 * back. makeHandle, makeCanvas and prepareCanvas build the objects. drawCanvas computes the key,
 * builds the material, hands the handle to the canvas and draws; readBack then pumps frames until
 * the pixels arrive. uniformsOf and imageOf derive the CPU reference inputs from the same case,
 * and expectNearReference compares the two. The fixture's vectors own everything made until
 * TearDown releases it in order.
 */
#pragma once
// Materials drawing sprites straight on the OpenGL layer: data handles with
// textures of their own, canvases, offscreen targets, and the pixels read
// back, top row first. Each case describes a handle and its canvas once; the
// fixture applies it to the real objects and to the CPU reference alike.

#include "externals/bgfx_gl/gl_test_support.h"
#include "slm_shader_reference.h"

#include "canvas/overlay_function.h"
#include "canvas/slm_canvas.h"
#include "data/color_table.h"
#include "data/released_data_handles.h"
#include "data/slm_data_bgfx.h"
#include "materials/custom_shader_splice.h"
#include "materials/slm_material_key.h"
#include "materials/sprite_material_deferred.h"
#include "materials/sprite_material_factory.h"
#include "materials/sprite_material_slm.h"
#include "materials/uniform_table.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace material_pixels {

using slm_reference::Image;
using slm_reference::Matrix;
using slm_reference::Vec4;

// An overlay function over part or all of a canvas, with a grey texture.
struct OverlayCase {
    // Given to the OverlayFunction as is. uniformsOf maps it through overlayModeCode, and a code
    // of 0 ends the reference overlay list.
    int32_t mode = 0;
    // Rectangle in canvas pixels. uniformsOf divides it by the canvas size, so x = 16 on a width
    // of 64 becomes 0.25.
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::array<float, 4> weights{1, 1, 1, 1};
    Matrix matrix = slm_reference::kRedToGrey;
    int textureWidth = 0, textureHeight = 0;
    // When empty, the overlay gets no texture and the reference overlay's image pointer is null.
    std::vector<uint8_t> texture; // Grayscale8
};

// A data handle and what its canvas holds.
struct HandleCase {
    // Chooses which of bytes or values is uploaded, and the texture format: R32F, RGB8 or R8.
    int32_t format = SLMData::Grayscale8;
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // Grayscale8 and RGB24
    std::vector<float> values;   // GrayscaleFloat
    // When false, the handle gets no texture of its pixels at all.
    bool texture = true;
    float phaseWrap = 0;
    uint32_t showFlags = SLMData::PresentCentered;
    float gamma = 1;
    float cyclicShift = 0;
    int16_t shiftX = 0, shiftY = 0;
    float scale = 1;
    SLMData::Beam beam;
    std::vector<Vec4> colorTable;
    // When unset, the canvas keeps its own matrix. The reference then uses kIdentity for colour
    // formats and kRedToGrey for the others.
    std::optional<Matrix> greyMatrix, colorMatrix;
    std::vector<float> zernike; // set on the canvas when not empty
    std::vector<OverlayCase> overlays;
    // Nonzero makes the handle with createForShader from size and flags alone, so the pixel source
    // is not used to create it.
    uint8_t customShader = 0;   // a handle made for a custom shader of that index
};

// Pixel i holds start + i * step truncated to 8 bits. With step 7 and start 3, pixel 37 gives 262,
// which is stored as 6.
inline std::vector<uint8_t> ramp(int width, int height, int step = 1, int start = 0)
{
    // Both sides are widened before multiplying, so the size is computed in size_t.
    std::vector<uint8_t> bytes(size_t(width) * size_t(height));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(start + int(i) * step);
    return bytes;
}

// The size of the canvas that most cases are drawn on.
constexpr int kCaseWidth = 64, kCaseHeight = 48;

// Grey levels 0, 1, ... over the case canvas.
inline HandleCase greyRamp()
{
    HandleCase c;
    c.width = kCaseWidth;
    c.height = kCaseHeight;
    c.bytes = ramp(kCaseWidth, kCaseHeight);
    return c;
}

// Takes the case by value, so the case passed in stays unchanged and one base can yield several
// variants.
inline HandleCase with(HandleCase c, const std::function<void(HandleCase&)>& change)
{
    change(c);
    return c;
}

// An overlay over the whole case canvas with a ramp texture.
inline OverlayCase fullOverlay(int32_t mode, std::array<float, 4> weights)
{
    OverlayCase o;
    o.mode = mode;
    o.width = kCaseWidth;
    o.height = kCaseHeight;
    o.weights = weights;
    o.textureWidth = kCaseWidth;
    o.textureHeight = kCaseHeight;
    // A different step and start from the data ramp, so the overlay's contribution differs from
    // the data's at most pixels.
    o.texture = ramp(kCaseWidth, kCaseHeight, 7, 3);
    return o;
}

class MaterialPixelsTest : public GlTest {
protected:
    // Writes colour and alpha only; neither depth nor blending is enabled.
    static constexpr uint64_t kState = BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A;

    void SetUp() override
    {
        GlTest::SetUp();
        // Texture references free their handles through this hook, which calls bgfx::destroy. It
        // is reset only after GlTest::TearDown.
        SLMDataBGFX::TextureReference::setDestroyer([](bgfx::TextureHandle texture) { bgfx::destroy(texture); });
    }
    void TearDown() override
    {
        // Canvases go first because drawCanvas hands each handle to a canvas's render state, then
        // the handles and the released ones.
        canvases.clear();
        handles.clear();
        deleteReleasedDataHandles();
        materials.clear();
        for (bgfx::FrameBufferHandle target : targets)
            bgfx::destroy(target);
        // bgfx performs pending destroys at frame submission, so this frame runs them before the
        // uniforms and the context are torn down.
        bgfx::frame();
        destroyUniforms();
        GlTest::TearDown();
        SLMDataBGFX::TextureReference::setDestroyer(nullptr);
    }

    // bgfx::copy duplicates the data, so the caller's buffer may go once this returns. Point
    // sampling with clamping reads each texel exactly.
    std::shared_ptr<SLMDataBGFX::TextureReference> makeTexture(int width, int height, bgfx::TextureFormat::Enum format,
                                                               const void* data, size_t size)
    {
        auto texture = std::make_shared<SLMDataBGFX::TextureReference>();
        texture->handle = bgfx::createTexture2D(uint16_t(width), uint16_t(height), false, 1, format,
                                                BGFX_SAMPLER_UVW_CLAMP | BGFX_SAMPLER_POINT,
                                                bgfx::copy(data, uint32_t(size)));
        // EXPECT rather than ASSERT: a failed creation records a failure but still returns the
        // reference.
        EXPECT_TRUE(bgfx::isValid(texture->handle));
        return texture;
    }

    // The handle of a case, with the texture of its pixels.
    SLMDataBGFX& makeHandle(const HandleCase& c)
    {
        SLMDataBGFX::MemoryPixels source;
        const bool floats = c.format == SLMData::GrayscaleFloat;
        // MemoryPixels holds a non-const pointer, so the case's const data is cast for it.
        source.pixels = floats ? const_cast<float*>(c.values.data()) : static_cast<void*>(const_cast<uint8_t*>(c.bytes.data()));
        source.width = c.width;
        source.height = c.height;
        source.format = SLMData::Format(c.format);
        // Rows are taken as packed with no padding.
        source.pitch = c.width * SLMData::formatBytesPerPixel(c.format);
        SLMDataRef reference = c.customShader
                                   ? SLMDataBGFX::createForShader(c.customShader, c.width, c.height, c.showFlags, 0, 1)
                                   : SLMDataBGFX::createFromMemory(source, 0, c.phaseWrap, c.showFlags, 1);
        // The cast relies on both creators returning an SLMDataBGFX.
        auto& handle = static_cast<SLMDataBGFX&>(*reference);
        handles.push_back(std::move(reference));
        if (c.texture) {
            const bgfx::TextureFormat::Enum format = floats ? bgfx::TextureFormat::R32F
                                                     : c.format == SLMData::RGB24 ? bgfx::TextureFormat::RGB8
                                                                                  : bgfx::TextureFormat::R8;
            // Float pixels take 4 bytes each, so the upload size is values.size() * 4.
            handle.setTexture(floats ? makeTexture(c.width, c.height, format, c.values.data(), c.values.size() * 4)
                                     : makeTexture(c.width, c.height, format, c.bytes.data(), c.bytes.size()));
        }
        handle.gamma.store(c.gamma);
        handle.cyclicShift.store(c.cyclicShift);
        handle.transform.store(SLMData::Transform{c.shiftX, c.shiftY, c.scale});
        handle.setBeam(c.beam);
        if (!c.colorTable.empty()) {
            std::shared_ptr<SLMData::ColorTable> table = SLMData::ColorTable::create(int32_t(c.colorTable.size()));
            // The copy requires ColorTable entries to share Vec4's layout and to number as many as
            // the table was created with.
            std::memcpy(table->entries(), c.colorTable.data(), c.colorTable.size() * sizeof(Vec4));
            handle.setColorTable(table);
        }
        return handle;
    }

    SLMCanvas& makeCanvas(int32_t id, bgfx::ViewId view, const SpriteRect& rect)
    {
        canvases.push_back(std::make_unique<SLMCanvas>(id, view, rect));
        return *canvases.back();
    }

    // Gives the canvas the case's matrices, Zernike values and overlays.
    void prepareCanvas(SLMCanvas& canvas, const HandleCase& c)
    {
        if (c.greyMatrix)
            canvas.setMatrix(SpriteSLMCanvasBase::GreyMatrix, c.greyMatrix->data(), 16);
        if (c.colorMatrix)
            canvas.setMatrix(1, c.colorMatrix->data(), 16);
        if (!c.zernike.empty())
            canvas.setZernikeValues(c.zernike.data(), int32_t(c.zernike.size()));
        // Overlays are reset before filling, so a second call replaces the canvas's overlays
        // instead of adding to them.
        canvas.overlays = {};
        canvas.overlayCount = 0;
        for (const OverlayCase& o : c.overlays) {
            auto overlay = std::make_shared<OverlayFunction>();
            overlay->x = o.x;
            overlay->y = o.y;
            overlay->width = o.width;
            overlay->height = o.height;
            overlay->weights = o.weights;
            overlay->mode = o.mode;
            overlay->colorMatrix = o.matrix;
            overlay->targetMask = 1;
            if (!o.texture.empty())
                overlay->texture = makeTexture(o.textureWidth, o.textureHeight, bgfx::TextureFormat::R8,
                                               o.texture.data(), o.texture.size());
            // The post-increment stores each overlay at the old count, so slots 0, 1, … fill in
            // order.
            canvas.overlays[size_t(canvas.overlayCount++)] = overlay;
        }
    }

    // Built for OpenGL; a failed build fails the test.
    SpriteMaterial& material(uint32_t type, MaterialKey key, const SLMCustomShader* custom = nullptr)
    {
        // The key is combined with the type before the material is made. A build result other than
        // 0 prints the key in hex with errorText.
        std::unique_ptr<Material> made = makeSpriteMaterial(type, withMaterialType(key, type), "test material");
        EXPECT_EQ(made->build(SLMRenderer3D::OpenGL, custom), 0) << std::hex << key << ": " << made->errorText;
        materials.push_back(std::move(made));
        // The cast assumes makeSpriteMaterial returns a SpriteMaterial for every type used.
        return static_cast<SpriteMaterial&>(*materials.back());
    }

    bgfx::FrameBufferHandle target(int width, int height, bgfx::TextureFormat::Enum format)
    {
        const bgfx::FrameBufferHandle made =
            bgfx::createFrameBuffer(uint16_t(width), uint16_t(height), format, BGFX_SAMPLER_UVW_CLAMP | BGFX_SAMPLER_POINT);
        EXPECT_TRUE(bgfx::isValid(made));
        targets.push_back(made);
        return made;
    }

    // Points the sprite's view at `target`, cleared black, canvas pixels one to one.
    static void prepareView(const SpriteSLMBase& sprite, bgfx::FrameBufferHandle target)
    {
        // The projection is in content pixels, so one unit of the canvas covers one pixel of the
        // target.
        setPixelProjection(sprite.view, float(sprite.content.width), float(sprite.content.height));
        bgfx::setViewFrameBuffer(sprite.view, target);
        // bgfx takes the clear colour as RGBA, so this is opaque black.
        bgfx::setViewClear(sprite.view, BGFX_CLEAR_COLOR, 0x000000FF);
    }

    // Draws the handle on the canvas with the material of its key; the
    // material drawn with.
    SpriteMaterialSLM& drawCanvas(SLMCanvas& canvas, SLMDataBGFX& handle, bool deferred, bgfx::FrameBufferHandle into,
                                  bool wireframe = false, const SLMCustomShader* custom = nullptr)
    {
        // The key reflects the canvas, the handle, wireframe, deferred and the overlays, so each
        // case's settings choose the material it is drawn with.
        const MaterialKey key =
            computeSLMMaterialKey(canvas, handle, wireframe, deferred, canvas.overlays, canvas.overlayCount);
        auto& slm = static_cast<SpriteMaterialSLM&>(material(MaterialTypeSLM, key, custom));
        // The handle goes to the canvas's render state before the draw.
        canvas.renderState->takeHandle(handle);
        prepareView(canvas, into);
        EXPECT_TRUE(slm.draw({canvas.view, kState}, canvas, &handle));
        return slm;
    }

    // The target's pixels after the frame, top row first.
    template <typename T>
    std::vector<T> readBack(bgfx::FrameBufferHandle from, int width, int height)
    {
        // Four channels per pixel, whatever the target's format.
        std::vector<T> pixels(size_t(width) * size_t(height) * 4);
        // readTexture returns the frame number at which the data is ready; 0 counts as a failure.
        const uint32_t ready = bgfx::readTexture(bgfx::getTexture(from), pixels.data());
        EXPECT_NE(ready, 0u);
        // Submits at most four frames, stopping once bgfx::frame reaches the ready frame. If it
        // never does, the zero-initialised pixels are returned.
        for (int frames = 0; frames < 4 && bgfx::frame() < ready; ++frames) {
        }
        return pixels;
    }

    // What the SLM material's uniforms hold for the case on a canvas of that size.
    slm_reference::SlmUniforms uniformsOf(const HandleCase& c, const Image* data, float width, float height)
    {
        slm_reference::SlmUniforms u;
        u.data = data;
        u.phaseWrap = c.phaseWrap;
        u.colorTable = c.colorTable;
        const bool color = c.format == SLMData::RGB24 || c.format == SLMData::RGBA32;
        // RGB24 and RGBA32 read the colour matrix, defaulting to kIdentity; other formats read the
        // grey matrix, defaulting to kRedToGrey.
        u.colorMatrix = color ? c.colorMatrix.value_or(slm_reference::kIdentity)
                              : c.greyMatrix.value_or(slm_reference::kRedToGrey);
        u.gamma = c.gamma;
        u.cyclicShift = c.cyclicShift;
        u.shiftX = c.shiftX;
        u.shiftY = c.shiftY;
        u.scale = c.scale;
        u.beam = {c.beam.steerX, c.beam.steerY, c.beam.lens};
        // The case must not hold more Zernike values than u.zernike has room for.
        std::copy(c.zernike.begin(), c.zernike.end(), u.zernike.begin());
        u.width = width;
        u.height = height;
        // Cleared on every call, which invalidates the overlay image pointers from earlier
        // results. The reserve keeps back() pointers valid while this loop pushes.
        overlayImages.clear();
        overlayImages.reserve(c.overlays.size());
        for (const OverlayCase& o : c.overlays) {
            const uint8_t code = overlayModeCode(o.mode);
            // The first mode without a code ends the list, and every overlay after it is dropped
            // from the reference.
            if (code == 0)
                break;
            overlayImages.push_back(Image::grey8(o.textureWidth, o.textureHeight, o.texture));
            slm_reference::Overlay overlay;
            overlay.code = code;
            // An image is still pushed for an empty texture, but the overlay gets null in that
            // case.
            overlay.image = o.texture.empty() ? nullptr : &overlayImages.back();
            overlay.matrix = o.matrix;
            overlay.weights = {o.weights[0], o.weights[1], o.weights[2], o.weights[3]};
            // Normalised to the canvas: x = 16 and width 32 on a 64-wide canvas give 0.25 and 0.5.
            overlay.transform = {float(o.x) / width, float(o.y) / height, float(o.width) / width,
                                 float(o.height) / height};
            u.overlays.push_back(overlay);
        }
        return u;
    }

    // Every pixel's RGB within `tolerance` levels of the reference, 255 and 0
    // counting as neighbours when `wraps`; reports the first few that are not.
    static void expectNearReference(const std::vector<uint8_t>& pixels, const std::vector<Vec4>& expected, int width,
                                    int tolerance, bool wraps, const std::string& name)
    {
        int wrong = 0;
        // Stops after five failing channels, so a badly wrong image does not flood the log.
        for (size_t i = 0; i < expected.size() && wrong < 5; ++i)
            for (size_t c = 0; c < 3; ++c) {
                const uint8_t want = slm_reference::toUnorm8(expected[i][c]);
                // Read-back pixels are RGBA, so channel c of pixel i is at i * 4 + c and alpha is
                // never checked.
                const uint8_t got = pixels[i * 4 + c];
                const int distance = wraps ? slm_reference::wrappedDistance(got, want) : std::abs(got - want);
                if (distance > tolerance) {
                    // Column and row come from i; for example, i = 130 at width 64 is pixel 2, 2.
                    ADD_FAILURE() << name << ": pixel " << i % size_t(width) << ", " << i / size_t(width)
                                  << " channel " << c << " is " << int(got) << ", expected " << int(want);
                    ++wrong;
                }
            }
    }

    // Any format other than GrayscaleFloat and RGB24 is read as 8-bit grey.
    static Image imageOf(const HandleCase& c)
    {
        if (c.format == SLMData::GrayscaleFloat)
            return Image::greyFloat(c.width, c.height, c.values);
        if (c.format == SLMData::RGB24)
            return Image::rgb8(c.width, c.height, c.bytes);
        return Image::grey8(c.width, c.height, c.bytes);
    }

    // Keeps every handle alive until TearDown.
    std::vector<SLMDataRef> handles;
    // Owned as unique_ptr so the SLMCanvas references that makeCanvas returns stay valid as the
    // vector grows.
    std::vector<std::unique_ptr<SLMCanvas>> canvases;
    std::vector<std::unique_ptr<Material>> materials;
    // Each framebuffer is destroyed in TearDown.
    std::vector<bgfx::FrameBufferHandle> targets;
    // The images that uniformsOf's overlay pointers refer to, rebuilt on every call.
    std::vector<Image> overlayImages;
};

} // namespace material_pixels
