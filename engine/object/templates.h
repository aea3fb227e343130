#pragma once
// Named object templates ("prefabs"): factories registered under resource paths
// such as "BubblePrefab/Blue". Instantiating one builds a fresh object tree.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

class Templates {
public:
    using Factory = std::function<GameObject&(GameObject* parent)>;

    static void Register(std::string path, Factory factory);
    static bool Has(std::string_view path);
    // A new object from the template, or null (with a logged error) when none is registered.
    static GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);
    static void Clear();
};

}  // namespace engine
