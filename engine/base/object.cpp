/*
 * Hands out ids made of a slot index and a generation, and resolves them back to objects. Freed
 * slots go on a list that Register draws from before growing the table.
 */
#include "engine/base/object.h"

namespace engine {

std::vector<ObjectRegistry::Slot>& ObjectRegistry::Slots() {
    static std::vector<Slot> slots(1);  // slot 0 stays empty so a zero id is null
    return slots;
}

std::vector<uint32_t>& ObjectRegistry::FreeList() {
    static std::vector<uint32_t> freeList;
    return freeList;
}

ObjectId ObjectRegistry::Register(Object* object) {
    auto& slots = Slots();
    auto& freeList = FreeList();
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    return ObjectId{index, slots[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size()) return;
    Slot& slot = slots[id.index];
    // A stale id stops here, so unregistering twice cannot put one index on the free list twice.
    if (slot.generation != id.generation) return;
    slot.object = nullptr;
    // Makes old ids stale: after {3, 1} is freed, slot 3 is at generation 2 and Resolve({3, 1})
    // gives null.
    ++slot.generation;
    FreeList().push_back(id.index);
}

Object* ObjectRegistry::Resolve(ObjectId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size()) return nullptr;
    const Slot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

size_t ObjectRegistry::LiveCount() {
    return Slots().size() - 1 - FreeList().size();
}

}  // namespace engine
