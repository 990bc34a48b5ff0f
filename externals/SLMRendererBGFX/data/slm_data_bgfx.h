#pragma once
// The renderer's data handle: the record plus the client's source pixels, the
// image the texture is made from, and the texture itself.

#include "image_container.h"
#include "slm_data.h"
#include "slm_data_ref.h"

#include <bgfx/bgfx.h>

#include <atomic>
#include <memory>
#include <string>

class SLMDataBGFX : public SLMData {
public:
    // A bgfx texture shared by a handle and its clones; destroyed with its
    // last owner through the process's texture destroyer.
    class TextureReference {
    public:
        using Destroyer = void (*)(bgfx::TextureHandle texture);

        TextureReference() = default;
        TextureReference(const TextureReference&) = delete;
        TextureReference& operator=(const TextureReference&) = delete;
        ~TextureReference();

        // The render thread installs bgfx's destroy once it runs; until then a
        // texture has nothing to be destroyed by.
        static void setDestroyer(Destroyer destroyer);

        // Read and written on the render thread only.
        bgfx::TextureHandle handle BGFX_INVALID_HANDLE;
    };

    // Source pixels of a handle built from memory.
    struct MemoryPixels {
        void* pixels = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        Format format = Undefined;
        int32_t pitch = 0;
        int32_t pixelOwner = CallerOwnsPixels;
        PixelReleaseCallback releaseCallback = nullptr;  // for CallerIsToldOfRelease
        void* releaseUser = nullptr;
    };

    // The ways of building a handle; each hands back the one reference. A
    // width or height that the size word cannot hold (outside 0-65535) gives
    // an error handle with 22; the source pixels are then given back as their
    // owner says.
    static SLMDataRef createFromMemory(const MemoryPixels& source, uint32_t id, float phaseWrap, uint32_t showFlags,
                                       uint32_t time);
    static SLMDataRef createFromFile(std::wstring fileName, uint32_t id, float phaseWrap, uint32_t showFlags,
                                     uint32_t time);
    static SLMDataRef createForShader(uint8_t customShader, int32_t width, int32_t height, uint32_t showFlags,
                                      uint32_t id, uint32_t time);
    // Never registered nor announced; stamped Issued now.
    static SLMDataRef createError(ErrorCode code);

    ~SLMDataBGFX() override;

    // Gives the source pixels back once: freed (owner 1) or handed to the
    // owner's callback (owner 2); other owners keep them.
    void releasePixelMemory() override;
    ErrorCode clone(SLMDataRef& out, bool copyDisplayParameters, uint32_t newId, uint32_t time) override;

    std::shared_ptr<TextureReference> texture() const;
    void setTexture(std::shared_ptr<TextureReference> texture);

    // Bytes of the process's upload budget that the handle holds while its
    // upload is queued; given back once, by whoever ends the upload.
    void holdUploadReservation(size_t bytes) { uploadReservation_.store(bytes); }
    void giveBackUploadReservation();

    // The source pixels; null once given back and for every handle that did
    // not come from memory.
    std::atomic<void*> pixels{nullptr};
    // Filled by the creating thread before the handle reaches the render thread.
    ImageContainer image;
    uint32_t imagePitch = 0;
    uint32_t imageBytesPerPixel = 0;

private:
    SLMDataBGFX(Start start, void* sourcePixels);
    // Takes the builder's reference, then registers and announces the handle.
    static SLMDataRef publish(SLMDataBGFX* handle);

    std::shared_ptr<TextureReference> texture_;  // through std::atomic_load/store
    std::atomic<size_t> uploadReservation_{0};
};
