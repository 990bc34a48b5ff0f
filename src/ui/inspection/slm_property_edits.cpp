/*
 * Sends an edited row's value, by row id, to the matching field of the data handle. Rows written
 * through a handle setter return at once. The transform and beam rows fall through to one call
 * that marks the display parameters changed.
 */
#include "slm_property_edits.h"

namespace {

// Retries until no other writer changed the transform between the load and the swap. On failure
// compare_exchange_weak reloads `seen`, so the edit is applied again to the newest value, and a
// spurious failure only costs one more pass.
template <typename Change>
void changeTransform(SLMData& handle, Change change)
{
    SLMData::Transform seen = handle.transform.load();
    SLMData::Transform next;
    do {
        next = seen;
        change(next);
    } while (!handle.transform.compare_exchange_weak(seen, next));
}

} // namespace

void writePropertyEdit(SLMData& handle, int rowId, const QVariant& value)
{
    switch (rowId) {
    // The setters count the display change themselves.
    case 12:
        handle.setPhaseWrap(value.toFloat());
        return;
    case 13:
        handle.durationInFrames.exchange(value.toInt());
        return;
    case 14:
        handle.setShowFlags(value.toUInt());
        return;
    case 15:
        changeTransform(handle, [&](SLMData::Transform& t) { t.shiftX = int16_t(value.toInt()); });
        break;
    case 16:
        changeTransform(handle, [&](SLMData::Transform& t) { t.shiftY = int16_t(value.toInt()); });
        break;
    case 17:
        changeTransform(handle, [&](SLMData::Transform& t) { t.scale = value.toFloat(); });
        break;
    case 18:
        handle.setBeamValue(&SLMData::Beam::steerX, value.toFloat());
        break;
    case 19:
        handle.setBeamValue(&SLMData::Beam::steerY, value.toFloat());
        break;
    case 20:
        handle.setBeamValue(&SLMData::Beam::lens, value.toFloat());
        break;
    case 21:
        handle.setGamma(value.toFloat());
        return;
    case 22:
        handle.setCyclicShift(value.toFloat());
        return;
    default:
        return;
    }
    handle.markDisplayParametersChanged();
}
