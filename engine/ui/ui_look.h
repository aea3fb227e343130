#pragma once
// Looks: the trees of panels and screens kept as data files under resources/UI/ (the
// format is described in resources/UI/README.md).
//
// Each file is parsed once and cached; RegisterLooks registers every file as the template
// "UI/<file name>", and instancing one builds a fresh tree. Code binds the nodes it needs
// by path once with Bind; a node the file lacks is one logged error naming the file and
// the path, and the handle stays empty.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace engine::ui {

struct LookNode;

// A parsed look file, shared by every instance of it.
struct LookData {
    std::string name;  // the template name, "UI/TipPanel"
    std::unique_ptr<LookNode> root;
    int nodeCount = 0;
    ~LookData();
};

// On the root of every instanced look: which file it came from (bind errors name it).
class Look final : public Component {
public:
    const std::string& File() const { return file_; }
    void SetFile(std::string file) { file_ = std::move(file); }

private:
    std::string file_;
};

// The free numbers and strings of a node's "values", read by the panel's code.
class LookValues final : public Component {
public:
    bool Has(std::string_view key) const;
    float Number(std::string_view key, float fallback = 0.f) const;
    std::string String(std::string_view key, std::string_view fallback = {}) const;

    std::map<std::string, double, std::less<>> numbers;
    std::map<std::string, std::string, std::less<>> strings;
};

// "TipPanel" and "UI/TipPanel" both name the file resources/UI/TipPanel.json.
std::string LookTemplateName(std::string_view name);

// The parsed look, from the cache or read now; null (with a logged error) when the file
// is missing or cannot be read as a look.
std::shared_ptr<const LookData> LoadLook(std::string_view name);
// Parses look text (tests, tools); null with a logged error naming `name` when malformed.
std::shared_ptr<const LookData> ParseLook(std::string_view name, std::string_view text);
// Forgets every parsed file (they are read again on next use).
void ClearLookCache();

// Builds a fresh tree from a parsed look under parent (or at the scene root).
GameObject& BuildLook(const LookData& look, GameObject* parent = nullptr);
// LoadLook and BuildLook; null when the look cannot be read.
GameObject* InstantiateLook(std::string_view name, GameObject* parent = nullptr);

// Registers the file as template "UI/<name>"; false (logged) when it cannot be read.
bool RegisterLook(std::string_view name);
// Registers every file under resources/UI/; returns the names registered, sorted.
std::vector<std::string> RegisterLooks();

// The node at path below root ("Popup/Confirm"; "" is root itself), or null. No log.
GameObject* FindNode(GameObject& root, std::string_view path);

// How many Bind calls have missed since start (the start-up check reads it).
int BindFailureCount();

namespace look_detail {
void ReportMissing(const GameObject& root, std::string_view path, const char* component);
}

// Binds a handle to the node at path below root, or to the component T on it. A missing
// node or component is one logged error naming the look's file and the path; the handle
// is then left empty and false returned.
template <class T>
bool Bind(Ref<T>& out, GameObject& root, std::string_view path) {
    out.Reset();
    GameObject* node = FindNode(root, path);
    if constexpr (std::is_same_v<T, GameObject>) {
        if (!node) {
            look_detail::ReportMissing(root, path, nullptr);
            return false;
        }
        out = Ref<GameObject>(node);
        return true;
    } else {
        T* component = node ? node->GetComponent<T>() : nullptr;
        if (!component) {
            look_detail::ReportMissing(root, path, node ? typeid(T).name() : nullptr);
            return false;
        }
        out = Ref<T>(component);
        return true;
    }
}

// The same from a component on the look's root (a panel binding its own nodes).
template <class T>
bool Bind(Ref<T>& out, const Component& owner, std::string_view path) {
    return Bind(out, owner.GetGameObject(), path);
}

}  // namespace engine::ui
