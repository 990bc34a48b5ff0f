#pragma once
// Objects addressed by 16-bit handles; UINT16_MAX is never handed out.

#include <cstdint>
#include <optional>
#include <vector>

namespace bgfx::detail {

template <typename T>
class HandlePool {
public:
    static constexpr uint16_t kCapacity = 4096;

    // The new object's handle, UINT16_MAX when the pool is full.
    uint16_t add(T item)
    {
        uint16_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else if (items_.size() < kCapacity) {
            index = static_cast<uint16_t>(items_.size());
            items_.emplace_back();
        } else {
            return UINT16_MAX;
        }
        items_[index] = std::move(item);
        return index;
    }

    // Null for a handle that holds no object.
    T* get(uint16_t index)
    {
        return index < items_.size() && items_[index] ? &*items_[index] : nullptr;
    }

    void remove(uint16_t index)
    {
        if (get(index)) {
            items_[index].reset();
            free_.push_back(index);
        }
    }

    template <typename Visit>
    void forEach(Visit visit)
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i])
                visit(static_cast<uint16_t>(i), *items_[i]);
    }

private:
    std::vector<std::optional<T>> items_;
    std::vector<uint16_t> free_;
};

} // namespace bgfx::detail
