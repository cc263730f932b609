// Slot storage behind the render server's ids. Internal: no promise to other modules.
//
// An id is (generation << 16) | (slot + 1): never 0, and a slot's reuse changes its generation,
// so a stale id finds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/assert.h"

namespace engine::render_internal {

template <class T>
class SlotMap {
  public:
    static constexpr uint32_t kMaxSlots = 0xffff;

    /// Returns 0 when every slot is taken.
    uint32_t insert(T value) {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots) return 0;
            slot = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        slots_[slot].value.emplace(std::move(value));
        ++size_;
        return (static_cast<uint32_t>(slots_[slot].generation) << 16) | (slot + 1);
    }

    bool erase(uint32_t id) {
        if (!get(id)) return false;
        Slot& s = slots_[(id & 0xffff) - 1];
        s.value.reset();
        ++s.generation;
        free_.push_back((id & 0xffff) - 1);
        --size_;
        return true;
    }

    T* get(uint32_t id) {
        uint32_t slot = (id & 0xffff);
        if (slot == 0 || slot > slots_.size()) return nullptr;
        Slot& s = slots_[slot - 1];
        if (!s.value || s.generation != (id >> 16)) return nullptr;
        return &*s.value;
    }
    const T* get(uint32_t id) const { return const_cast<SlotMap*>(this)->get(id); }

    /// Calls f(id, value) for every live entry, in slot order.
    template <class F>
    void forEach(F&& f) {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value)
                f((static_cast<uint32_t>(slots_[i].generation) << 16) |
                      static_cast<uint32_t>(i + 1),
                  *slots_[i].value);
    }
    template <class F>
    void forEach(F&& f) const {
        const_cast<SlotMap*>(this)->forEach(
            [&](uint32_t id, T& v) { f(id, static_cast<const T&>(v)); });
    }

    size_t size() const { return size_; }
    static uint32_t slotOf(uint32_t id) { return (id & 0xffff) - 1; }

  private:
    struct Slot {
        std::optional<T> value;
        uint16_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t size_ = 0;
};

}  // namespace engine::render_internal
