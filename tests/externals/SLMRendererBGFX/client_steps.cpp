/*
 * Draws random client steps from a model of what the client has set up, and keeps that model up to
 * date as steps are applied. randomStep picks a kind by weight, and randomStepOf fills it in from
 * the current state, falling back to a Layout or a Load when that kind cannot be made yet. apply
 * then records the step in the loaded patterns, canvases, overlays, preview and deferred mode.
 * pictureKey writes that state as text, with floats printed exactly. snapshot makes an independent
 * copy, so the burst builders can apply steps ahead without changing this world. Pattern::pixels
 * produces the bytes for a pattern from its size, format, seed and wrap.
 */
#include "client_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sstream>

namespace {

// The range is inclusive at both ends and needs high >= low; for example, between(random, -50, 10)
// draws random() % 61 and adds -50.
int32_t between(std::mt19937& random, int32_t low, int32_t high)
{
    return low + int32_t(random() % uint32_t(high - low + 1));
}

// percent is out of 100: 0 never passes and 100 always does.
bool chance(std::mt19937& random, uint32_t percent)
{
    return random() % 100 < percent;
}

template <typename T>
T oneOf(std::mt19937& random, std::initializer_list<T> choices)
{
    // All choices are evaluated before the call, left to right as a braced list requires, so a
    // choice such as a between() call uses its random draw even when another choice is picked.
    return *(choices.begin() + random() % choices.size());
}

// The index of the weight that a draw over all of them falls on.
size_t weighted(std::mt19937& random, std::initializer_list<uint32_t> weights)
{
    // For weights {30, 20, 30, 20} the total is 100. A draw of 45 passes 30, leaves 15, which
    // falls below 20, so index 1 is returned.
    uint32_t total = 0;
    for (uint32_t each : weights)
        total += each;
    uint32_t draw = random() % total;
    size_t index = 0;
    for (uint32_t each : weights) {
        if (draw < each)
            return index;
        draw -= each;
        ++index;
    }
    return index - 1;
}

// Each presentation bit is common, so are their combinations and none at
// all; tiles most, whose spacing a fit or a shift may leave gaps in.
uint32_t randomShowFlags(std::mt19937& random)
{
    uint32_t flags = 0;
    // Each presentation bit is drawn on its own, so any mix of them, or none, can come out.
    for (const auto& [bit, percent] : {std::pair{SLMData::PresentCentered, 25u}, {SLMData::PresentFitWithBars, 35u},
                                       {SLMData::PresentFitNoBars, 30u}, {SLMData::PresentFitScreen, 30u},
                                       {SLMData::PresentTiledCentered, 45u}})
        if (chance(random, percent))
            flags |= bit;
    if (chance(random, 30))
        flags |= SLMData::TransposeData;
    if (chance(random, 20))
        flags |= SLMData::FlipHorizontal;
    if (chance(random, 20))
        flags |= SLMData::FlipVertical;
    if (chance(random, 10))
        flags |= SLMData::InvertValues;
    return flags;
}

SLMData::Transform randomTransform(std::mt19937& random, int32_t width, int32_t height)
{
    SLMData::Transform transform;
    // Four cases: no shift; a fixed shift of (37, -11); a shift within half the canvas either way;
    // or a shift of one to three canvas sizes in either direction.
    switch (weighted(random, {30, 20, 30, 20})) {
    case 0:
        break;
    case 1:
        transform.shiftX = 37;
        transform.shiftY = -11;
        break;
    case 2:
        transform.shiftX = int16_t(between(random, -width / 2, width / 2));
        transform.shiftY = int16_t(between(random, -height / 2, height / 2));
        break;
    default: // beyond the canvas
        transform.shiftX = int16_t(oneOf(random, {-1, 1}) * between(random, width + 1, 3 * width));
        transform.shiftY = int16_t(oneOf(random, {-1, 1}) * between(random, height + 1, 3 * height));
        break;
    }
    // 1.0 appears twice, so it comes up two times in six. The last choice runs from 0.3 to 4.0 in
    // steps of 0.1.
    transform.scale = oneOf(random, {1.0f, 1.0f, 0.5f, 1.5f, 3.0f, 0.3f + float(between(random, 0, 37)) * 0.1f});
    return transform;
}

float randomPhaseWrap(std::mt19937& random, SLMData::Format format)
{
    // Float formats choose a wrap of 0, 1 or about 2π; other formats get 0 seven times in ten and
    // 1 otherwise.
    if (format == SLMData::GrayscaleFloat || format == SLMData::GrayscaleDouble)
        return oneOf(random, {0.0f, 1.0f, 6.2831855f});
    return chance(random, 70) ? 0.0f : 1.0f;
}

SLMCanvasInfo randomRect(std::mt19937& random, int32_t id, int32_t width, int32_t height)
{
    switch (weighted(random, {35, 30, 35})) {
    case 0:
        return {id, 0, 0, width, height, 0};
    // With x at width/2 and the full width, the canvas reaches past the SLM's right edge.
    case 1: // a half or a quarter
        return {id, oneOf(random, {0, width / 2}), oneOf(random, {0, height / 2}),
                oneOf(random, {width / 2, width}), height / 2, 0};
    default: // anywhere, overlapping others or beyond the SLM
        // Widths up to width + 100 and origins down to -50 let a canvas overhang the SLM.
        return {id, between(random, -50, width - 10), between(random, -50, height - 10),
                between(random, 10, width + 100), between(random, 10, height + 100), 0};
    }
}

// The value with every bit, as a hexadecimal float.
void appendExact(std::ostringstream& out, float value)
{
    char text[32];
    // %a writes the value's exact binary form, so two keys match only when the floats are equal
    // bit for bit. The trailing comma separates values.
    std::snprintf(text, sizeof text, "%a,", double(value));
    out << text;
}

template <typename Values>
void appendAllExact(std::ostringstream& out, const char* label, const Values& values)
{
    out << label;
    for (float value : values)
        appendExact(out, value);
}

void describePattern(std::ostringstream& out, const Pattern& pattern)
{
    // Every field that affects the picture is written, including the mask of updated parts, so
    // patterns that differ in any of them give different keys.
    out << pattern.width << "x" << pattern.height << " format " << pattern.format << " seed " << pattern.seed
        << " loaded with ";
    appendExact(out, pattern.loadedWrap);
    out << " wrap ";
    appendExact(out, pattern.phaseWrap);
    out << " flags " << pattern.showFlags << " shift " << pattern.transform.shiftX << "," << pattern.transform.shiftY
        << " scale ";
    appendExact(out, pattern.transform.scale);
    out << " beam ";
    appendExact(out, pattern.beam.steerX);
    appendExact(out, pattern.beam.steerY);
    appendExact(out, pattern.beam.lens);
    out << " gamma ";
    appendExact(out, pattern.gamma);
    out << " cyclic ";
    appendExact(out, pattern.cyclicShift);
    out << " updated " << pattern.updated;
}

void unbind(const std::shared_ptr<Pattern>& pattern)
{
    // Clears the pattern's binding to a canvas; a null pointer is ignored.
    if (pattern)
        pattern->canvas.reset();
}

} // namespace

std::vector<uint8_t> Pattern::pixels() const
{
    // The count is taken in size_t so that width times height times bytes per pixel cannot
    // overflow int32.
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> bytes(count * size_t(SLMData::formatBytesPerPixel(format)));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Stripes eight pixels wide over a slope, so that neighbours and rows differ.
            const uint32_t level = (uint32_t(x) * 5 + uint32_t(y) * 3 + seed + ((x / 8 + y / 8) % 2) * 100) % 256;
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            // Float data spans [0, loadedWrap) when the wrap is positive, and [0, 1) otherwise.
            const float fraction = float(level) / 256.0f * (loadedWrap > 0.0f ? loadedWrap : 1.0f);
            switch (format) {
            case SLMData::GrayscaleFloat:
                std::memcpy(&bytes[at * 4], &fraction, 4);
                break;
            case SLMData::GrayscaleDouble: {
                const double wide = fraction;
                std::memcpy(&bytes[at * 8], &wide, 8);
                break;
            }
            case SLMData::RGB24:
            case SLMData::RGBA32: {
                const size_t channels = format == SLMData::RGB24 ? 3 : 4;
                for (size_t c = 0; c < channels; ++c)
                    bytes[at * channels + c] = uint8_t(level + c * 71 + seed * c);
                break;
            }
            default:
                // Grayscale8, and any other format not listed above, gets one byte at the pixel's
                // index.
                bytes[at] = uint8_t(level);
                break;
            }
        }
    return bytes;
}

std::string ClientStep::describe() const
{
    std::ostringstream out;
    switch (kind) {
    case Load:
        out << "load " << id << ": ";
        describePattern(out, pattern);
        break;
    case Release:
        out << "release " << id;
        break;
    case Show:
        out << "show " << id << " on canvas " << canvas << " with flags " << pattern.showFlags;
        // The frame count is written only when it differs from the usual 1.
        if (frames != 1)
            out << " for " << frames << " frames";
        break;
    case Update:
        out << "update " << id << " parts " << parts << ": ";
        describePattern(out, pattern);
        break;
    case ColorMatrix:
        out << "colour matrix of canvas " << canvas << " target " << target << ", " << count << " values: ";
        for (int32_t i = 0; i < count; ++i)
            out << values[size_t(i)] << " ";
        break;
    case ZernikeValues:
        out << "Zernike values of canvas " << canvas << ", " << count << ": ";
        for (int32_t i = 0; i < count; ++i)
            out << values[size_t(i)] << " ";
        break;
    case Layout:
        out << "layout" << (replace ? " replacing:" : ":");
        for (const SLMCanvasInfo& each : layout)
            out << " " << each.id << " (" << each.x << ", " << each.y << ", " << each.width << ", " << each.height
                << (each.flags ? ", removed)" : ")");
        break;
    case SetOverlay:
        out << "overlay " << overlay.id << " (" << overlay.x << ", " << overlay.y << ", " << overlay.width << ", "
            << overlay.height << ") mode " << overlay.mode << " mask " << int(overlay.targetMask) << " weights "
            << overlay.weights[0] << " " << overlay.weights[1] << " data " << dataId;
        break;
    case RemoveOverlay:
        out << "remove overlay " << id;
        break;
    case Preview:
        out << (on ? "preview opened" : "preview closed");
        break;
    case OverlayData:
        out << "overlay " << id << " data " << dataId;
        break;
    case Burst:
        out << "back to back:";
        for (const ClientStep& each : steps)
            out << (&each == &steps.front() ? " " : "; ") << each.describe();
        break;
    case DeferredMode:
        out << "deferred mode " << mode;
        break;
    }
    return out.str();
}

bool ClientStep::drawnByItsOwnPass() const
{
    // A burst is judged by its last step; an empty burst is not drawn. Load, Release, Layout and
    // Preview steps are not drawn by a pass of their own.
    if (kind == Burst)
        return !steps.empty() && steps.back().drawnByItsOwnPass();
    return kind != Load && kind != Release && kind != Layout && kind != Preview;
}

ClientWorld::ClientWorld(int32_t slmWidth, int32_t slmHeight) : slmWidth(slmWidth), slmHeight(slmHeight)
{
    // Canvas 0, covering the whole SLM, exists from the start.
    canvases[0].rect = SLMCanvasInfo{0, 0, 0, slmWidth, slmHeight, 0};
}

Pattern ClientWorld::randomPattern(std::mt19937& random, const Pattern* before) const
{
    Pattern pattern;
    const int32_t w = slmWidth, h = slmHeight;
    // About four times in ten, a pattern is reloaded under an id already in use keeps its old size
    // and format.
    if (before && chance(random, 40)) {
        // The same size with other content, and often another format.
        pattern.width = before->width;
        pattern.height = before->height;
        pattern.format = before->format;
    } else {
        switch (weighted(random, {30, 15, 15, 20, 10, 10})) {
        case 0: // larger than the SLM
            pattern.width = between(random, w + 1, 2 * w);
            pattern.height = between(random, h + 1, 2 * h);
            break;
        case 1: // larger one way, as 2000 x 64 on 1920 x 1080
            pattern.width = between(random, w + 1, 5 * w / 2);
            pattern.height = between(random, 8, h / 3);
            if (chance(random, 50))
                std::swap(pattern.width, pattern.height);
            break;
        case 2:
            pattern.width = w;
            pattern.height = h;
            break;
        case 3:
            pattern.width = between(random, 8, w - 1);
            pattern.height = between(random, 8, h - 1);
            break;
        case 4: // one pixel wide or high
            // Either one pixel wide with a height of 1 to 2h, or 2 to 2w wide and one pixel high,
            // before an optional swap.
            pattern.width = oneOf(random, {1, between(random, 2, 2 * w)});
            pattern.height = pattern.width == 1 ? between(random, 1, 2 * h) : 1;
            if (chance(random, 50))
                std::swap(pattern.width, pattern.height);
            break;
        default: // odd aspects
            pattern.width = between(random, 3, 15);
            pattern.height = between(random, h / 2, 2 * h);
            if (chance(random, 50))
                std::swap(pattern.width, pattern.height);
            break;
        }
    }
    // A new pattern always draws its format. A reloaded one redraws it half the time, so its old
    // format may change while its size stays.
    if (!before || chance(random, 50)) {
        const SLMData::Format formats[] = {SLMData::Grayscale8, SLMData::GrayscaleFloat, SLMData::GrayscaleDouble,
                                           SLMData::RGB24, SLMData::RGBA32};
        pattern.format = formats[weighted(random, {50, 15, 5, 15, 15})];
    }
    pattern.seed = random() % 256;
    pattern.phaseWrap = randomPhaseWrap(random, pattern.format);
    // loadedWrap keeps the wrap the pixels were made with. A later PhaseWrapPart update changes
    // only phaseWrap.
    pattern.loadedWrap = pattern.phaseWrap;
    pattern.showFlags = chance(random, 70) ? 0 : randomShowFlags(random);
    return pattern;
}

ClientStep ClientWorld::randomStep(std::mt19937& random) const
{
    // The thirteen weights follow the order of ClientStep::Kind, which the cast relies on.
    const auto kind = ClientStep::Kind(weighted(random, {16, 3, 26, 20, 6, 6, 9, 6, 2, 6, 4, 4, 2}));
    if (kind == ClientStep::Burst)
        return chance(random, 50) ? sequenceThenNewLayout(random) : layoutThenChanges(random);
    return randomStepOf(kind, random);
}

// Steps are applied to the snapshot after, so this const world is left unchanged while later shows
// see the earlier ones.
ClientStep ClientWorld::sequenceThenNewLayout(std::mt19937& random) const
{
    ClientStep burst;
    burst.kind = ClientStep::Burst;
    ClientWorld after = snapshot();
    ClientStep show = randomStepOf(ClientStep::Show, random);
    // The loop stops early if randomStepOf had to turn the show into another kind.
    for (int32_t i = 0, shows = between(random, 2, 4); i < shows && show.kind == ClientStep::Show; ++i) {
        show.frames = between(random, 1, 4);
        after.apply(show);
        burst.steps.push_back(show);
        // The next entry on the same canvas; the handle just shown is free for it.
        std::vector<uint32_t> free;
        // This keeps patterns that are unbound or bound to this canvas. The pattern just shown is
        // bound here, so the list is never empty.
        for (const auto& [id, pattern] : after.loaded)
            if (pattern->canvas.value_or(show.canvas) == show.canvas)
                free.push_back(id);
        show.id = free[random() % free.size()];
        show.pattern.showFlags = randomShowFlags(random);
    }
    ClientStep layout;
    layout.kind = ClientStep::Layout;
    layout.replace = true;
    std::vector<int32_t> unused;
    // Ids 5 to 20 are never produced by a plain Layout, and with replace set every other canvas is
    // removed. The burst therefore ends on one or two brand-new canvases.
    for (int32_t id = 5; id <= 20; ++id)
        if (!canvases.count(id))
            unused.push_back(id);
    std::shuffle(unused.begin(), unused.end(), random);
    for (int32_t i = 0, entries = between(random, 1, 2); i < entries; ++i)
        layout.layout.push_back(randomRect(random, unused[size_t(i)], slmWidth, slmHeight));
    burst.steps.push_back(layout);
    return burst;
}

ClientStep ClientWorld::layoutThenChanges(std::mt19937& random) const
{
    ClientStep burst;
    burst.kind = ClientStep::Burst;
    ClientWorld after = snapshot();
    // The kinds are drawn in this fixed order from after, so the later changes can target canvases
    // that the layout has just created.
    for (const ClientStep::Kind kind :
         {ClientStep::Layout, ClientStep::ColorMatrix, ClientStep::ZernikeValues, ClientStep::SetOverlay,
          ClientStep::Update, ClientStep::OverlayData, ClientStep::RemoveOverlay}) {
        const ClientStep step = after.randomStepOf(kind, random);
        // A change that cannot be made now is left out, not replaced.
        if (step.kind != kind)
            continue;
        after.apply(step);
        burst.steps.push_back(step);
    }
    return burst;
}

ClientStep ClientWorld::randomStepOf(ClientStep::Kind kind, std::mt19937& random) const
{
    ClientStep step;
    // Both lambdas need a non-empty map; the fallbacks below ensure this before they are used.
    const auto anyLoaded = [&]() {
        auto at = loaded.begin();
        std::advance(at, random() % loaded.size());
        return at->first;
    };
    const auto anyCanvas = [&]() {
        auto at = canvases.begin();
        std::advance(at, random() % canvases.size());
        return at->first;
    };
    step.kind = kind;
    // Without canvases, any kind but Load becomes a Layout; without overlays, the overlay changes
    // become one too. Only after that does a kind that needs a pattern become a Load, so a Layout
    // is never changed into a Load.
    if ((step.kind != ClientStep::Layout && step.kind != ClientStep::Load && canvases.empty()) ||
        ((step.kind == ClientStep::RemoveOverlay || step.kind == ClientStep::OverlayData) && overlays.empty()))
        step.kind = ClientStep::Layout;
    if (loaded.empty() && (step.kind == ClientStep::Release || step.kind == ClientStep::Show ||
                           step.kind == ClientStep::Update || step.kind == ClientStep::SetOverlay ||
                           step.kind == ClientStep::OverlayData))
        step.kind = ClientStep::Load;
    if (step.kind == ClientStep::Show) {
        step.canvas = anyCanvas();
        std::vector<uint32_t> free;
        for (const auto& [id, pattern] : loaded)
            if (!pattern->canvas || *pattern->canvas == step.canvas)
                free.push_back(id);
        // Every loaded pattern may be bound to other canvases, leaving none free for this one.
        if (free.empty())
            step.kind = ClientStep::Load;
        else
            step.id = free[random() % free.size()];
    }

    switch (step.kind) {
    case ClientStep::Load: {
        // Ids 1 to 6 make many loads replace a pattern already loaded under the same id.
        step.id = uint32_t(between(random, 1, 6));
        const auto before = loaded.find(step.id);
        step.pattern = randomPattern(random, before == loaded.end() ? nullptr : before->second.get());
        break;
    }
    case ClientStep::Release:
        step.id = anyLoaded();
        break;
    case ClientStep::Show:
        // Seven times in ten the flags are new; otherwise the pattern's own flags are kept.
        step.pattern.showFlags = chance(random, 70) ? randomShowFlags(random) : loaded.at(step.id)->showFlags;
        break;
    case ClientStep::Update: {
        step.id = anyLoaded();
        const Pattern& now = *loaded.at(step.id);
        step.pattern = now;
        // The loop is drawn again until at least one of the six parts is chosen.
        while (step.parts == 0) {
            const uint32_t percents[] = {50, 50, 15, 10, 10, 15};
            for (size_t bit = 0; bit < 6; ++bit)
                if (chance(random, percents[bit]))
                    step.parts |= 1u << bit;
        }
        if (step.parts & ClientStep::ShowFlagsPart)
            step.pattern.showFlags = randomShowFlags(random);
        if (step.parts & ClientStep::TransformPart)
            step.pattern.transform = randomTransform(random, slmWidth, slmHeight);
        if (step.parts & ClientStep::GammaPart)
            step.pattern.gamma = oneOf(random, {1.0f, 0.8f, 1.7f});
        if (step.parts & ClientStep::PhaseWrapPart)
            step.pattern.phaseWrap = randomPhaseWrap(random, now.format);
        if (step.parts & ClientStep::CyclicShiftPart)
            step.pattern.cyclicShift = oneOf(random, {0.0f, 0.25f, 0.5f});
        if (step.parts & ClientStep::BeamPart)
            step.pattern.beam = SLMData::Beam{oneOf(random, {0.0f, 0.01f, -0.02f}), oneOf(random, {0.0f, 0.015f}),
                                              oneOf(random, {0.0f, 0.001f})};
        break;
    }
    case ClientStep::ColorMatrix:
        step.canvas = anyCanvas();
        step.target = int32_t(random() % 2);
        step.count = oneOf(random, {9, 12, 16});
        for (int32_t i = 0; i < step.count; ++i)
            step.values[size_t(i)] = oneOf(random, {0.0f, 0.0f, 0.25f, 0.5f, 1.0f, -0.5f});
        break;
    case ClientStep::ZernikeValues:
        step.canvas = anyCanvas();
        step.count = oneOf(random, {0, 1, 2, 5, 15});
        // The first value is a radius of 50 to 300; the others run from -2 to 2 in quarter steps.
        step.values[0] = float(between(random, 50, 300));
        for (int32_t i = 1; i < step.count; ++i)
            step.values[size_t(i)] = float(between(random, -8, 8)) * 0.25f;
        break;
    case ClientStep::Layout: {
        const int32_t entries = between(random, 1, 3);
        std::vector<int32_t> ids;
        // Ids 0 to 4, leaving out 0 once canvas 0 is gone, so canvas 0 can never be made again.
        for (int32_t id = canvases.count(0) ? 0 : 1; id <= 4; ++id)
            ids.push_back(id);
        std::shuffle(ids.begin(), ids.end(), random);
        for (int32_t i = 0; i < entries; ++i) {
            SLMCanvasInfo entry = randomRect(random, ids[size_t(i)], slmWidth, slmHeight);
            if (canvases.count(entry.id) && chance(random, 10))
                entry.flags = SLMCanvasInfo::RemoveCanvas;
            step.layout.push_back(entry);
        }
        step.replace = chance(random, 50);
        break;
    }
    case ClientStep::SetOverlay: {
        OverlayFunctionDesc& overlay = step.overlay;
        // Only ids 1 to 3, so most SetOverlay steps change an overlay that already exists.
        overlay.id = between(random, 1, 3);
        overlay.x = between(random, -20, slmWidth - 20);
        overlay.y = between(random, -20, slmHeight - 20);
        overlay.width = between(random, 20, slmWidth);
        overlay.height = between(random, 20, slmHeight);
        for (float& weight : overlay.weights)
            weight = oneOf(random, {1.0f, 0.5f, 0.25f, -1.0f});
        overlay.mode = int32_t(weighted(random, {40, 20, 30, 10}));
        overlay.targetMask = uint8_t(oneOf(random, {1, 2, 3}));
        // A dataId of 0 means the overlay gets no data.
        step.dataId = chance(random, 70) ? anyLoaded() : 0;
        break;
    }
    case ClientStep::RemoveOverlay:
        step.id = uint32_t(overlays[random() % overlays.size()].desc.id);
        break;
    case ClientStep::Preview:
        step.on = !preview;
        break;
    case ClientStep::OverlayData:
        step.id = uint32_t(overlays[random() % overlays.size()].desc.id);
        step.dataId = anyLoaded();
        break;
    case ClientStep::DeferredMode:
        step.mode = oneOf(random, {0, 16, 32, 144, 160});
        break;
    case ClientStep::Burst:
        // A Burst asked for here draws a fresh step of any kind instead.
        return randomStep(random);
    }
    return step;
}

void ClientWorld::apply(const ClientStep& step)
{
    switch (step.kind) {
    case ClientStep::Load:
        loaded[step.id] = std::make_shared<Pattern>(step.pattern);
        break;
    case ClientStep::Release:
        loaded.erase(step.id);
        break;
    case ClientStep::Show: {
        const std::shared_ptr<Pattern>& pattern = loaded.at(step.id);
        // Only the low 16 bits come from the step; the pattern's high 16 bits are kept.
        pattern->showFlags = (pattern->showFlags & 0xFFFF0000u) | (step.pattern.showFlags & 0xFFFFu);
        CanvasState& canvas = canvases.at(step.canvas);
        // The previous pattern loses its binding, unless it is the same pattern being shown again.
        if (canvas.shown != pattern)
            unbind(canvas.shown);
        canvas.shown = pattern;
        pattern->canvas = step.canvas;
        break;
    }
    case ClientStep::Update: {
        Pattern& pattern = *loaded.at(step.id);
        pattern.updated |= step.parts;
        if (step.parts & ClientStep::ShowFlagsPart)
            pattern.showFlags = (pattern.showFlags & 0xFFFF0000u) | (step.pattern.showFlags & 0xFFFFu);
        if (step.parts & ClientStep::TransformPart)
            pattern.transform = step.pattern.transform;
        if (step.parts & ClientStep::GammaPart)
            pattern.gamma = step.pattern.gamma;
        if (step.parts & ClientStep::PhaseWrapPart)
            pattern.phaseWrap = step.pattern.phaseWrap;
        if (step.parts & ClientStep::CyclicShiftPart)
            pattern.cyclicShift = step.pattern.cyclicShift;
        if (step.parts & ClientStep::BeamPart)
            pattern.beam = step.pattern.beam;
        break;
    }
    case ClientStep::ColorMatrix: {
        CanvasState& canvas = canvases.at(step.canvas);
        Matrix& matrix = step.target == 0 ? canvas.grey : canvas.colour;
        matrix.fill(0.0f);
        // For a count of 9, index 4 lands at 1 × 4 + 1 = 5. Counts of 12 and 16 use four columns.
        const int32_t columns = step.count == 9 ? 3 : 4;
        for (int32_t i = 0; i < step.count; ++i)
            matrix[size_t(i / columns * 4 + i % columns)] = step.values[size_t(i)];
        break;
    }
    case ClientStep::ZernikeValues: {
        CanvasState& canvas = canvases.at(step.canvas);
        // Slots from count on are cleared. With one value, nothing is enabled and slot 0 keeps its
        // radius; with zero values, the radius is cleared as well.
        canvas.zernikeOn = step.count >= 2;
        for (int32_t i = 0; i < 15; ++i)
            if (i >= step.count)
                canvas.zernike[size_t(i)] = 0.0f;
            else if (canvas.zernikeOn)
                canvas.zernike[size_t(i)] = step.values[size_t(i)];
        break;
    }
    case ClientStep::Layout: {
        const auto entryOf = [&](int32_t id) -> const SLMCanvasInfo* {
            for (const SLMCanvasInfo& each : step.layout)
                if (each.id == id)
                    return &each;
            return nullptr;
        };
        std::vector<int32_t> removed;
        for (const auto& [id, canvas] : canvases) {
            const SLMCanvasInfo* entry = entryOf(id);
            // A canvas goes when its entry asks for removal, or when it has no entry and the
            // layout replaces.
            if (entry ? (entry->flags & SLMCanvasInfo::RemoveCanvas) != 0 : step.replace)
                removed.push_back(id);
        }
        // Taken before the erase, so an entry naming a canvas removed in this same step does not
        // create it again.
        std::vector<int32_t> existed;
        for (const auto& [id, canvas] : canvases)
            existed.push_back(id);
        for (int32_t id : removed) {
            unbind(canvases.at(id).shown);
            canvases.erase(id);
        }
        for (const SLMCanvasInfo& each : step.layout) {
            const bool existing = std::count(existed.begin(), existed.end(), each.id) != 0;
            if (!existing) {
                canvases[each.id].rect = SLMCanvasInfo{each.id, each.x, each.y, each.width, each.height, 0};
            } else if (canvases.count(each.id)) {
                CanvasState& canvas = canvases.at(each.id);
                canvas.rect = SLMCanvasInfo{each.id, each.x, each.y, each.width, each.height, 0};
                const double halfWidth = each.width * 0.5, halfHeight = each.height * 0.5;
                // The radius is the half diagonal rounded up; 600×800 gives ceil(500) = 500.
                canvas.zernike[0] = float(std::ceil(std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight)));
            }
        }
        break;
    }
    case ClientStep::SetOverlay: {
        auto found = std::find_if(overlays.begin(), overlays.end(),
                                  [&](const OverlayState& each) { return each.desc.id == step.overlay.id; });
        if (found == overlays.end()) {
            // A new overlay keeps the step's whole description, while an existing one keeps its id
            // and its function text.
            overlays.push_back(OverlayState{step.overlay, nullptr});
            found = overlays.end() - 1;
        } else {
            found->desc.x = step.overlay.x;
            found->desc.y = step.overlay.y;
            found->desc.width = step.overlay.width;
            found->desc.height = step.overlay.height;
            found->desc.weights = step.overlay.weights;
            found->desc.mode = step.overlay.mode;
            found->desc.targetMask = step.overlay.targetMask;
        }
        if (step.dataId)
            found->data = std::make_shared<Pattern>(*loaded.at(step.dataId));
        break;
    }
    case ClientStep::RemoveOverlay:
        overlays.erase(std::find_if(overlays.begin(), overlays.end(),
                                    [&](const OverlayState& each) { return uint32_t(each.desc.id) == step.id; }));
        break;
    case ClientStep::OverlayData:
        std::find_if(overlays.begin(), overlays.end(), [&](const OverlayState& each) {
            return uint32_t(each.desc.id) == step.id;
        })->data = std::make_shared<Pattern>(*loaded.at(step.dataId));
        break;
    case ClientStep::Preview:
        preview = step.on;
        break;
    case ClientStep::Burst:
        for (const ClientStep& each : step.steps)
            apply(each);
        break;
    case ClientStep::DeferredMode:
        deferredMode = step.mode;
        break;
    }
}

std::string ClientWorld::pictureKey() const
{
    std::ostringstream out;
    // Canvases are written in id order and overlays in the order they were set, so the same state
    // always gives the same text.
    for (const auto& [id, canvas] : canvases) {
        out << "canvas " << id << " " << canvas.rect.x << "," << canvas.rect.y << "," << canvas.rect.width << ","
            << canvas.rect.height;
        appendAllExact(out, " grey ", canvas.grey);
        appendAllExact(out, " colour ", canvas.colour);
        if (canvas.zernikeOn)
            appendAllExact(out, " Zernike ", canvas.zernike);
        if (canvas.shown) {
            out << " shows ";
            describePattern(out, *canvas.shown);
        }
        out << "\n";
    }
    for (const OverlayState& overlay : overlays) {
        const OverlayFunctionDesc& desc = overlay.desc;
        out << "overlay " << desc.id << " " << desc.x << "," << desc.y << "," << desc.width << "," << desc.height
            << " mode " << desc.mode << " mask " << int(desc.targetMask);
        appendAllExact(out, " weights ", desc.weights);
        if (overlay.data) {
            out << " data ";
            describePattern(out, *overlay.data);
        }
        out << "\n";
    }
    out << "preview " << preview << " deferred mode " << deferredMode;
    return out.str();
}

ClientWorld ClientWorld::snapshot() const
{
    ClientWorld copy = *this;
    std::map<const Pattern*, std::shared_ptr<Pattern>> copies;
    // Copies are keyed by the original's address, so a pattern shared between loaded and a
    // canvas's shown stays shared in the copy. apply's comparison and unbind in Show depend on
    // that sharing.
    const auto own = [&](std::shared_ptr<Pattern>& pattern) {
        if (!pattern)
            return;
        std::shared_ptr<Pattern>& made = copies[pattern.get()];
        if (!made)
            made = std::make_shared<Pattern>(*pattern);
        pattern = made;
    };
    for (auto& [id, pattern] : copy.loaded)
        own(pattern);
    for (auto& [id, canvas] : copy.canvases)
        own(canvas.shown);
    for (OverlayState& overlay : copy.overlays)
        own(overlay.data);
    return copy;
}
