/*
 * Maps resource paths to factories in one registry, and instantiates by looking up a path and
 * running its factory with the given parent.
 */
#include "engine/object/templates.h"

#include <map>

#include "engine/base/log.h"
#include "engine/object/game_object.h"

namespace engine {

namespace {
std::map<std::string, Templates::Factory, std::less<>>& Registry() {
    // The transparent std::less<> lets find take a string_view without building a string.
    static std::map<std::string, Templates::Factory, std::less<>> registry;
    return registry;
}
}  // namespace

// Registering a known path again replaces its factory.
void Templates::Register(std::string path, Factory factory) { Registry()[std::move(path)] = std::move(factory); }

bool Templates::Has(std::string_view path) { return Registry().find(path) != Registry().end(); }

GameObject* Templates::Instantiate(std::string_view path, GameObject* parent) {
    auto it = Registry().find(path);
    if (it == Registry().end()) {
        Log::Error("[Resources] missing template: " + std::string(path));
        return nullptr;
    }
    return &it->second(parent);
}

void Templates::Clear() { Registry().clear(); }

}  // namespace engine
