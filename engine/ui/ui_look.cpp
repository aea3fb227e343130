/*
 * Turns JSON look files into trees of game objects in two stages: the text is parsed into a
 * LookNode tree, and that tree can then be built into objects as often as needed. ParseLook runs a
 * LookReader over the JSON, LoadLook keeps the successful results in a cache shared by the
 * program, and BuildLook creates the objects, links the nodes that refer to each other by path and
 * only then activates the root. A faulty key is logged and skipped, whereas a look is refused when
 * its JSON does not parse, its root is unusable or its nodes nest too deep. The remaining
 * functions find nodes by path, read a node's free values and count failed bindings.
 */
#include "engine/ui/ui_look.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/object/templates.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui.h"

namespace engine::ui {

namespace {

// LookTemplateName puts this in front of a name once, so cache keys and template names have one
// form however the caller wrote them.
constexpr std::string_view kPrefix = "UI/";

// The initial values are the file format's defaults: an empty image object gives a white, simple
// image that takes the pointer.
struct ImageSpec {
    std::string sprite;
    Color color = Color::White();
    Image::Type type = Image::Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.f;
    bool preserveAspect = false;
    bool raycast = true;
};

// Unlike an image, a text does not take the pointer unless the file asks for it. minSize and
// maxSize come from the bestFit pair, and a non-empty key adds a LocalizedText beside the Text.
struct TextSpec {
    std::string key;
    std::vector<std::string> args;
    std::string text;
    int size = 32;
    Color color = Color::White();
    TextAnchor align = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = true;
    bool richText = true;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    bool raycast = false;
};

// The two paths start at different places: check is resolved from the toggle's own node, group
// from the root of the look. An empty path means no link.
struct ToggleSpec {
    bool isOn = false;
    std::string group;
    std::string check;
};

// content and viewport are paths from the scroll's own node and stay plain strings until Link
// resolves them.
struct ScrollSpec {
    bool horizontal = true;
    bool vertical = true;
    std::string content;
    std::string viewport;
    ScrollRect::MovementType movement = ScrollRect::MovementType::Elastic;
    bool inertia = true;
};

// One spec serves three components: cellSize and constraintCount reach only a grid, the control
// and expand flags only a row or a column.
struct LayoutSpec {
    enum class Kind { Horizontal, Vertical, Grid } kind = Kind::Vertical;
    Vec2 spacing;
    RectOffset padding;
    TextAnchor childAlign = TextAnchor::UpperLeft;
    Vec2 cellSize{100.f, 100.f};
    int constraintCount = 0;  // 0: flexible
    bool controlWidth = false;
    bool controlHeight = false;
    bool expandWidth = true;
    bool expandHeight = true;
};

// reference and match have an effect only while scaler is true, since they are set on the
// CanvasScaler.
struct CanvasSpec {
    int sortingOrder = 0;
    bool overrideSorting = false;
    bool scaler = true;
    Vec2 reference{1080.f, 1920.f};
    float match = 0.f;
    bool raycaster = true;
};

struct GroupSpec {
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace

// One node as read from the file. After parsing it is only read, so builds of the same look can
// share it. An optional that holds a value means that BuildNode adds the matching component; an
// empty one means that the node goes without it.
struct LookNode {
    std::string name;
    bool active = true;

    // The rect: anchors with offsets covers all three forms of the file.
    Vec2 anchorMin{0.f, 0.f};
    // Together with anchorMin at zero and zero offsets this makes a node without a rect key fill
    // its parent.
    Vec2 anchorMax{1.f, 1.f};
    // Selects which fields ApplyRect uses: pos and size when true, offsetMin and offsetMax when
    // false.
    bool pointAnchor = false;  // anchor + pos + size
    Vec2 pos;
    Vec2 size{100.f, 100.f};
    Vec2 offsetMin;
    Vec2 offsetMax;
    Vec2 pivot{0.5f, 0.5f};
    Vec2 scale{1.f, 1.f};
    float rotation = 0.f;

    std::optional<ImageSpec> image;
    std::optional<TextSpec> text;
    // Whether a value is present decides if a Button is added; the bool inside is only its
    // setting, so a held false still gives a button, one that is not interactable.
    std::optional<bool> button;  // interactable
    std::optional<ToggleSpec> toggle;
    std::optional<bool> toggleGroup;  // allowSwitchOff
    std::optional<ScrollSpec> scroll;
    std::optional<LayoutSpec> layout;
    std::optional<std::pair<bool, bool>> fitter;  // horizontal, vertical preferred
    std::optional<GroupSpec> group;
    bool mask = false;
    std::optional<CanvasSpec> canvas;
    // The transparent comparator lets LookValues search with a string_view without making a string
    // first. Bools from the file are stored here too, as 1 or 0.
    std::map<std::string, double, std::less<>> numbers;
    std::map<std::string, std::string, std::less<>> strings;
    // Set for an empty values object as well, so the node gets its LookValues component even with
    // nothing in it.
    bool hasValues = false;

    std::vector<std::unique_ptr<LookNode>> children;
};

// Defined here because destroying the node tree needs LookNode to be a complete type.
LookData::~LookData() = default;

namespace {

// Reads one file; every fault is logged with the file and the node's path, and the
// faulty key is skipped so the rest of the look still builds.
class LookReader {
public:
    explicit LookReader(std::string_view file) : file_(file) {}

    // Set only when the nesting limit is passed. It stops the whole read, while other faults cost
    // one key or one node.
    bool failed = false;
    // Counted on entry to ReadNode, so a child dropped for a missing name is included.
    int nodes = 0;

    // Only logs. Whether the key, the node or the whole look is given up is the caller's decision.
    void Fault(std::string_view path, std::string_view message) {
        Log::Error("[UI] " + file_ + ": " + (path.empty() ? std::string("(root)") : std::string(path)) + ": " +
                   std::string(message));
    }

    // Deeper trees than any screen needs are refused rather than read by deep recursion.
    static constexpr int kMaxDepth = 32;

    // A null result has two meanings: with failed unset just this node and its subtree are dropped
    // and its siblings are still read; with failed set every level above returns null too. The
    // path handed down leaves out the root's name, so nodes are reported as "Panel/Title", the
    // form FindNode takes from the root.
    std::unique_ptr<LookNode> ReadNode(const Json& j, const std::string& parentPath, bool isRoot, int depth = 0) {
        // The root is depth 0, so a node at depth 32 is still read and one at depth 33 is refused.
        if (depth > kMaxDepth) {
            Fault(parentPath, "nodes nest deeper than " + std::to_string(kMaxDepth) + " levels");
            failed = true;
            return nullptr;
        }
        auto node = std::make_unique<LookNode>();
        ++nodes;
        if (!j.is_object()) {
            Fault(parentPath, "a node is not an object");
            return nullptr;
        }
        if (!JsonGetIf(j, "name", node->name) || node->name.empty()) {
            Fault(parentPath, "a node has no name");
            return nullptr;
        }
        // The node is kept, but FindNode splits its path at each '/', so such a name can never
        // match a single step.
        if (node->name.find('/') != std::string::npos) Fault(parentPath, "node name '" + node->name + "' holds a '/'");
        std::string path = isRoot ? std::string() : (parentPath.empty() ? node->name : parentPath + "/" + node->name);
        // The root's own path is empty, so its name stands in for it in messages.
        path_ = path.empty() ? node->name : path;

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            if (key == "name") continue;
            if (key == "active") Get(v, node->active, key);
            else if (key == "rect") ReadRect(v, *node);
            else if (key == "image") ReadImage(v, *node);
            else if (key == "text") ReadText(v, *node);
            else if (key == "button") {
                bool interactable = true;
                // A value that is not an object is logged, yet the component is still added with
                // its defaults; toggleGroup and group below do the same.
                if (ObjectOrFault(v, key)) Opt(v, "interactable", interactable);
                node->button = interactable;
            } else if (key == "toggle") ReadToggle(v, *node);
            else if (key == "toggleGroup") {
                bool allow = false;
                if (ObjectOrFault(v, key)) Opt(v, "allowSwitchOff", allow);
                node->toggleGroup = allow;
            } else if (key == "scroll") ReadScroll(v, *node);
            else if (key == "layout") ReadLayout(v, *node);
            else if (key == "fitter") ReadFitter(v, *node);
            else if (key == "group") {
                GroupSpec g;
                if (ObjectOrFault(v, key)) {
                    Opt(v, "alpha", g.alpha);
                    Opt(v, "interactable", g.interactable);
                    Opt(v, "blocksRaycasts", g.blocksRaycasts);
                }
                node->group = g;
            } else if (key == "mask") node->mask = true;
            else if (key == "canvas") ReadCanvas(v, *node);
            else if (key == "values") ReadValues(v, *node);
            else if (key == "children") {
                if (!v.is_array()) {
                    Fault(path_, "children is not a list");
                    continue;
                }
                for (const Json& child : v) {
                    // The child starts from this node's path, not from path_, which the child
                    // overwrites.
                    auto c = ReadNode(child, path, false, depth + 1);
                    if (c) node->children.push_back(std::move(c));
                    // Checked after each child so that the limit ends the read at once instead of
                    // going on through the siblings.
                    if (failed) return nullptr;
                }
                // Reading the children left path_ at the last of them; without this, faults in the
                // keys that follow would be reported under a child's path.
                path_ = path.empty() ? node->name : path;
            } else {
                Fault(path_, "unknown key '" + key + "'");
            }
        }
        return node;
    }

private:
    template <class T>
    static bool JsonGetIf(const Json& j, std::string_view key, T& out) {
        // Silent on a missing key or a wrong type, because ReadNode logs one message for both.
        auto it = j.find(key);
        return it != j.end() && JsonGet(*it, out);
    }

    bool ObjectOrFault(const Json& v, std::string_view key) {
        if (v.is_object()) return true;
        Fault(path_, std::string(key) + " is not an object");
        return false;
    }

    template <class T>
    void Get(const Json& v, T& out, std::string_view key) {
        if (!JsonGet(v, out)) Fault(path_, "'" + std::string(key) + "' has the wrong type");
    }
    // An optional key of an object: missing keeps the default, a wrong type is a fault.
    template <class T>
    bool Opt(const Json& object, std::string_view key, T& out) {
        // The result is true only when a value was taken, which lets ReadRect, ReadText and
        // ReadLayout tell a given key from a default.
        auto it = object.find(key);
        if (it == object.end()) return false;
        if (JsonGet(*it, out)) return true;
        Fault(path_, "'" + std::string(key) + "' has the wrong type");
        return false;
    }
    bool OptVec(const Json& object, std::string_view key, Vec2& out) {
        auto it = object.find(key);
        if (it == object.end()) return false;
        // Converted into a temporary first, so out keeps its default unless the whole pair is
        // valid.
        std::vector<float> xy;
        if (JsonGet(*it, xy) && xy.size() == 2 && it->size() == 2) {
            out = {xy[0], xy[1]};
            return true;
        }
        Fault(path_, "'" + std::string(key) + "' is not a pair of numbers");
        return false;
    }
    bool OptColor(const Json& object, std::string_view key, Color& out) {
        std::string text;
        // Opt has already logged a wrong type and a missing key is no fault, so neither needs
        // another message here.
        if (!Opt(object, key, text)) return false;
        if (auto c = ParseColor(text)) {
            out = *c;
            return true;
        }
        Fault(path_, "'" + std::string(key) + "' is not a colour: " + text);
        return false;
    }
    template <class E, size_t N>
    bool OptEnum(const Json& object, std::string_view key, E& out,
                 const std::pair<std::string_view, E> (&names)[N]) {
        std::string text;
        if (!Opt(object, key, text)) return false;
        // Names must match exactly, including case; an unknown one leaves out at its default.
        for (const auto& [name, value] : names) {
            if (name == text) {
                out = value;
                return true;
            }
        }
        Fault(path_, "'" + std::string(key) + "' has an unknown value: " + text);
        return false;
    }

    // Accepts '#' followed by six or eight hex digits in either case, and gives nothing for other
    // text. "#FF8000" becomes 255, 128, 0 with the alpha left at 255; two more digits replace the
    // alpha.
    static std::optional<Color> ParseColor(std::string_view text) {
        if (text.size() != 7 && text.size() != 9) return std::nullopt;
        if (text[0] != '#') return std::nullopt;
        // The last entry is the alpha, opaque unless the text has a fourth pair of digits.
        unsigned channels[4] = {0, 0, 0, 255};
        for (size_t i = 1; i < text.size(); i += 2) {
            unsigned v = 0;
            for (size_t k = i; k < i + 2; ++k) {
                char ch = text[k];
                // Moves the first digit up before the second is added: "80" gives 8, then 8 * 16 +
                // 0 = 128.
                v <<= 4;
                if (ch >= '0' && ch <= '9') v |= static_cast<unsigned>(ch - '0');
                else if (ch >= 'a' && ch <= 'f') v |= static_cast<unsigned>(ch - 'a' + 10);
                else if (ch >= 'A' && ch <= 'F') v |= static_cast<unsigned>(ch - 'A' + 10);
                else return std::nullopt;
            }
            // i is 1, 3, 5 and 7 for the successive pairs, which gives channels 0 to 3.
            channels[(i - 1) / 2] = v;
        }
        return Color::FromBytes(static_cast<int>(channels[0]), static_cast<int>(channels[1]),
                                static_cast<int>(channels[2]), static_cast<int>(channels[3]));
    }

    // Shared by a text's align and a layout's childAlign.
    static constexpr std::pair<std::string_view, TextAnchor> kAnchors[] = {
        {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};

    // The three forms are tried in a fixed order: stretch wins over anchor, and anchor over the
    // separate anchorMin and anchorMax. Keys of a form that was not chosen are ignored without a
    // message.
    void ReadRect(const Json& v, LookNode& n) {
        if (!ObjectOrFault(v, "rect")) return;
        bool stretch = false;
        Opt(v, "stretch", stretch);
        // Pivot, scale and rotation are read before the form is chosen, since the branches below
        // return early and these three apply to all of them.
        OptVec(v, "pivot", n.pivot);
        OptVec(v, "scale", n.scale);
        Opt(v, "rotation", n.rotation);
        if (stretch) {
            n.anchorMin = {0.f, 0.f};
            n.anchorMax = {1.f, 1.f};
            if (auto it = v.find("inset"); it != v.end()) {
                std::vector<float> inset;
                if (JsonGet(*it, inset) && inset.size() == 4 && it->size() == 4) {
                    n.offsetMin = {inset[0], inset[1]};
                    // The file gives distances inwards, while offsets count right and up as
                    // positive, so the right and top ones change sign: [10, 20, 30, 40] gives
                    // offsetMin (10, 20) and offsetMax (-30, -40).
                    n.offsetMax = {-inset[2], -inset[3]};
                } else {
                    Fault(path_, "'inset' is not four numbers [l, b, r, t]");
                }
            }
            return;
        }
        Vec2 anchor;
        if (OptVec(v, "anchor", anchor)) {
            n.pointAnchor = true;
            // Both anchors lie on one point, so size is the node's own size and not an addition to
            // a stretched one.
            n.anchorMin = n.anchorMax = anchor;
            OptVec(v, "pos", n.pos);
            OptVec(v, "size", n.size);
            return;
        }
        bool any = OptVec(v, "anchorMin", n.anchorMin);
        // The call stands left of the ||, so it runs even when any is already true; the other way
        // round, the first key found would keep the later ones from being read.
        any = OptVec(v, "anchorMax", n.anchorMax) || any;
        any = OptVec(v, "offsetMin", n.offsetMin) || any;
        any = OptVec(v, "offsetMax", n.offsetMax) || any;
        // A rect with only a pivot, a scale or a rotation is accepted and keeps the anchors that
        // fill the parent.
        if (!any && !v.contains("pivot") && !v.contains("scale") && !v.contains("rotation"))
            Fault(path_, "rect has neither stretch, anchor nor anchorMin/anchorMax");
    }

    void ReadImage(const Json& v, LookNode& n) {
        ImageSpec s;
        if (ObjectOrFault(v, "image")) {
            Opt(v, "sprite", s.sprite);
            OptColor(v, "color", s.color);
            static constexpr std::pair<std::string_view, Image::Type> types[] = {
                {"simple", Image::Type::Simple}, {"sliced", Image::Type::Sliced}, {"filled", Image::Type::Filled}};
            OptEnum(v, "type", s.type, types);
            static constexpr std::pair<std::string_view, FillMethod> methods[] = {
                {"horizontal", FillMethod::Horizontal},
                {"vertical", FillMethod::Vertical},
                {"radial360", FillMethod::Radial360}};
            OptEnum(v, "fillMethod", s.fillMethod, methods);
            Opt(v, "fillOrigin", s.fillOrigin);
            Opt(v, "fillAmount", s.fillAmount);
            Opt(v, "preserveAspect", s.preserveAspect);
            Opt(v, "raycast", s.raycast);
        }
        // Stored even after a fault, so the node still gets its Image, with defaults for whatever
        // could not be read.
        n.image = s;
    }

    // Far above any screen's text; keeps the fitting search's arithmetic small.
    static constexpr int kMaxFontSize = 1024;
    // Both ends are allowed: 1 and 1024 pass, 0 and 1025 do not.
    static bool IsFontSize(int size) { return size >= 1 && size <= kMaxFontSize; }

    void ReadText(const Json& v, LookNode& n) {
        TextSpec s;
        if (ObjectOrFault(v, "text")) {
            Opt(v, "key", s.key);
            Opt(v, "args", s.args);
            Opt(v, "text", s.text);
            // Read into a local copy, so a size outside the range leaves the default of 32 in
            // place.
            if (int size = s.size; Opt(v, "size", size)) {
                if (IsFontSize(size))
                    s.size = size;
                else
                    Fault(path_, "'size' is outside 1.." + std::to_string(kMaxFontSize));
            }
            OptColor(v, "color", s.color);
            OptEnum(v, "align", s.align, kAnchors);
            Opt(v, "bold", s.bold);
            Opt(v, "wrap", s.wrap);
            Opt(v, "richText", s.richText);
            Opt(v, "raycast", s.raycast);
            if (auto it = v.find("bestFit"); it != v.end()) {
                // Whole sizes only: a number past int's range must never reach a cast.
                std::vector<int> fit;
                // Equal sizes are allowed. [12, 40] is taken; [40, 12] and [0, 20] are logged, and
                // best fit then stays off with the default limits.
                if (JsonGet(*it, fit) && fit.size() == 2 && it->size() == 2 && IsFontSize(fit[0]) &&
                    IsFontSize(fit[1]) && fit[0] <= fit[1]) {
                    s.bestFit = true;
                    s.minSize = fit[0];
                    s.maxSize = fit[1];
                } else {
                    Fault(path_, "'bestFit' is not two sizes [min, max] within 1.." + std::to_string(kMaxFontSize));
                }
            }
        }
        n.text = s;
    }

    // The paths are only stored here, since the nodes they name may not have been read yet; Link
    // looks them up.
    void ReadToggle(const Json& v, LookNode& n) {
        ToggleSpec s;
        if (ObjectOrFault(v, "toggle")) {
            Opt(v, "isOn", s.isOn);
            Opt(v, "group", s.group);
            Opt(v, "check", s.check);
        }
        n.toggle = s;
    }

    void ReadScroll(const Json& v, LookNode& n) {
        ScrollSpec s;
        if (ObjectOrFault(v, "scroll")) {
            Opt(v, "horizontal", s.horizontal);
            Opt(v, "vertical", s.vertical);
            Opt(v, "content", s.content);
            Opt(v, "viewport", s.viewport);
            static constexpr std::pair<std::string_view, ScrollRect::MovementType> kinds[] = {
                {"elastic", ScrollRect::MovementType::Elastic},
                {"clamped", ScrollRect::MovementType::Clamped},
                {"unrestricted", ScrollRect::MovementType::Unrestricted}};
            OptEnum(v, "movement", s.movement, kinds);
            Opt(v, "inertia", s.inertia);
        }
        n.scroll = s;
    }

    void ReadLayout(const Json& v, LookNode& n) {
        LayoutSpec s;
        if (ObjectOrFault(v, "layout")) {
            static constexpr std::pair<std::string_view, LayoutSpec::Kind> kinds[] = {
                {"horizontal", LayoutSpec::Kind::Horizontal},
                {"vertical", LayoutSpec::Kind::Vertical},
                {"grid", LayoutSpec::Kind::Grid}};
            // Unlike the other keys of a layout this one is required; after the message the layout
            // is still built, as a vertical one.
            if (!OptEnum(v, "type", s.kind, kinds)) Fault(path_, "layout has no type");
            if (auto it = v.find("spacing"); it != v.end()) {
                float one = 0.f;
                // A single number sets both axes, so 12 becomes {12, 12}. Anything else goes to
                // OptVec, which takes a pair or logs the fault.
                if (JsonGet(*it, one)) s.spacing = {one, one};
                else OptVec(v, "spacing", s.spacing);
            }
            if (auto it = v.find("padding"); it != v.end()) {
                std::vector<float> p;
                // The order here is left, right, top, bottom, which differs from the left, bottom,
                // right, top of a rect's inset.
                if (JsonGet(*it, p) && p.size() == 4 && it->size() == 4) s.padding = {p[0], p[1], p[2], p[3]};
                else Fault(path_, "'padding' is not four numbers [l, r, t, b]");
            }
            OptEnum(v, "childAlign", s.childAlign, kAnchors);
            OptVec(v, "cellSize", s.cellSize);
            Opt(v, "constraintCount", s.constraintCount);
            Opt(v, "controlWidth", s.controlWidth);
            Opt(v, "controlHeight", s.controlHeight);
            Opt(v, "expandWidth", s.expandWidth);
            Opt(v, "expandHeight", s.expandHeight);
        }
        n.layout = s;
    }

    void ReadFitter(const Json& v, LookNode& n) {
        // Both directions start unconstrained, so an empty fitter object adds the component
        // without fitting anything.
        std::pair<bool, bool> fit{false, false};
        if (ObjectOrFault(v, "fitter")) {
            static constexpr std::pair<std::string_view, bool> modes[] = {{"unconstrained", false},
                                                                          {"preferred", true}};
            OptEnum(v, "horizontal", fit.first, modes);
            OptEnum(v, "vertical", fit.second, modes);
        }
        n.fitter = fit;
    }

    void ReadCanvas(const Json& v, LookNode& n) {
        CanvasSpec s;
        if (ObjectOrFault(v, "canvas")) {
            Opt(v, "sortingOrder", s.sortingOrder);
            Opt(v, "overrideSorting", s.overrideSorting);
            Opt(v, "raycaster", s.raycaster);
            if (auto it = v.find("scaler"); it != v.end()) {
                // A bool only switches the scaler on or off. An object leaves it on, as is the
                // default, and changes its settings.
                if (it->is_boolean()) {
                    s.scaler = it->get<bool>();
                } else if (it->is_object()) {
                    OptVec(*it, "reference", s.reference);
                    Opt(*it, "match", s.match);
                } else {
                    Fault(path_, "'scaler' is neither an object nor a bool");
                }
            }
        }
        n.canvas = s;
    }

    void ReadValues(const Json& v, LookNode& n) {
        // Returns before hasValues is set, so a values key of the wrong type adds no component.
        if (!ObjectOrFault(v, "values")) return;
        n.hasValues = true;
        // Numbers and bools share one map, with true stored as 1 and false as 0, and strings go to
        // the other. Lists, objects and nulls are logged and skipped, and the remaining values are
        // still kept.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it->is_number()) n.numbers[it.key()] = it->get<double>();
            else if (it->is_string()) n.strings[it.key()] = it->get<std::string>();
            else if (it->is_boolean()) n.numbers[it.key()] = it->get<bool>() ? 1.0 : 0.0;
            else Fault(path_, "value '" + it.key() + "' is neither a number nor a string");
        }
    }

    std::string file_;
    // The node being read now. The Read methods and the Opt helpers take it for their messages, so
    // ReadNode must keep it up to date.
    std::string path_;
};

// Created on first use and keyed by the prefixed name. The shared pointers let a look outlive its
// cache entry while a registered template still holds it.
std::unordered_map<std::string, std::shared_ptr<const LookData>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const LookData>> cache;
    return cache;
}

// Only ReportMissing raises this count and nothing sets it back, so a caller interested in one
// stretch of work compares the count before and after.
int& BindFailures() {
    static int failures = 0;
    return failures;
}

void ApplyRect(RectTransform& rt, const LookNode& n) {
    // Pivot and anchors come first because the size, position and offsets set below are measured
    // against them.
    rt.SetPivot(n.pivot);
    rt.SetAnchors(n.anchorMin, n.anchorMax);
    if (n.pointAnchor) {
        rt.SetSizeDelta(n.size);
        rt.SetAnchoredPosition(n.pos);
    } else {
        // Puts the rect exactly on its anchors before the offsets move the edges, so the earlier
        // size has no part in the result.
        rt.SetSizeDelta({0.f, 0.f});
        rt.SetAnchoredPosition({0.f, 0.f});
        rt.SetOffsetMin(n.offsetMin);
        rt.SetOffsetMax(n.offsetMax);
    }
    Transform& t = rt.GetTransform();
    // The file scales in two axes only; z stays at 1.
    if (n.scale.x != 1.f || n.scale.y != 1.f) t.SetLocalScale({n.scale.x, n.scale.y, 1.f});
    if (n.rotation != 0.f) t.SetLocalEulerZ(n.rotation);
}

// A node whose toggle or scroll refers to other nodes by path. Both pointers are borrowed, from
// the tree being built and from the look, and are used only within one BuildLook call.
struct PendingLink {
    GameObject* node;
    const LookNode* spec;
};

// Adds a node's components, then builds its children the same way, so parents exist before their
// children and siblings keep the order of the file. Nodes that need other nodes are added to links
// and finished by Link.
GameObject& BuildNode(const LookNode& n, GameObject* parent, bool isRoot, std::vector<PendingLink>& links) {
    GameObject& go = isRoot ? GameObject::CreateInactive(n.name, parent) : GameObject::Create(n.name, parent);
    // The root is left out because it is created inactive anyway; BuildLook applies its active
    // flag at the very end.
    if (!isRoot && !n.active) go.SetActive(false);
    if (n.canvas) {
        auto& canvas = go.AddComponent<Canvas>();
        canvas.SetSortingOrder(n.canvas->sortingOrder);
        canvas.SetOverrideSorting(n.canvas->overrideSorting);
        if (n.canvas->scaler) {
            auto& scaler = go.AddComponent<CanvasScaler>();
            scaler.SetReferenceResolution(n.canvas->reference);
            scaler.SetMatchWidthOrHeight(n.canvas->match);
        }
        if (n.canvas->raycaster) go.AddComponent<GraphicRaycaster>();
    }
    RectTransform& rt = EnsureRect(go);
    // A root canvas sizes its own rect to the screen.
    if (!n.canvas || !isRoot) ApplyRect(rt, n);
    if (n.image) {
        auto& img = go.AddComponent<Image>();
        img.SetSprite(n.image->sprite);
        img.SetColor(n.image->color);
        img.SetType(n.image->type);
        img.SetFillMethod(n.image->fillMethod);
        img.SetFillOrigin(n.image->fillOrigin);
        img.SetFillAmount(n.image->fillAmount);
        img.SetPreserveAspect(n.image->preserveAspect);
        img.SetRaycastTarget(n.image->raycast);
    }
    if (n.text) {
        auto& text = go.AddComponent<Text>();
        text.SetText(n.text->text);
        text.SetFontSize(n.text->size);
        text.SetColor(n.text->color);
        text.SetAlignment(n.text->align);
        text.SetFontStyle(n.text->bold ? Text::FontStyle::Bold : Text::FontStyle::Normal);
        text.SetHorizontalOverflow(n.text->wrap ? Text::HorizontalWrapMode::Wrap : Text::HorizontalWrapMode::Overflow);
        text.SetSupportRichText(n.text->richText);
        text.SetResizeTextForBestFit(n.text->bestFit);
        text.SetResizeTextMinSize(n.text->minSize);
        text.SetResizeTextMaxSize(n.text->maxSize);
        text.SetRaycastTarget(n.text->raycast);
        // The plain text has been set already; the key and its arguments go to a separate
        // component on the same object.
        if (!n.text->key.empty()) go.AddComponent<LocalizedText>().SetKey(n.text->key, n.text->args);
    }
    if (n.button) go.AddComponent<Button>().SetInteractable(*n.button);
    if (n.toggleGroup) go.AddComponent<ToggleGroup>().SetAllowSwitchOff(*n.toggleGroup);
    // Left unset here: the check graphic and the group may belong to nodes not built yet, and the
    // on state follows them in Link.
    if (n.toggle) go.AddComponent<Toggle>();
    if (n.scroll) {
        auto& scroll = go.AddComponent<ScrollRect>();
        scroll.SetHorizontal(n.scroll->horizontal);
        scroll.SetVertical(n.scroll->vertical);
        scroll.SetMovementType(n.scroll->movement);
        scroll.SetInertia(n.scroll->inertia);
    }
    if (n.layout) {
        const LayoutSpec& s = *n.layout;
        if (s.kind == LayoutSpec::Kind::Grid) {
            auto& grid = go.AddComponent<GridLayoutGroup>();
            grid.padding = s.padding;
            grid.childAlignment = s.childAlign;
            grid.cellSize = s.cellSize;
            grid.spacing = s.spacing;
            // Zero or less leaves the grid's own constraint as it is; 3 fixes it at three columns.
            if (s.constraintCount > 0) {
                grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
                grid.constraintCount = s.constraintCount;
            }
        } else {
            // The settings that rows and columns share are written once, through their common
            // base.
            HorizontalOrVerticalLayoutGroup* group = nullptr;
            if (s.kind == LayoutSpec::Kind::Horizontal) group = &go.AddComponent<HorizontalLayoutGroup>();
            else group = &go.AddComponent<VerticalLayoutGroup>();
            group->padding = s.padding;
            group->childAlignment = s.childAlign;
            // A row or a column has one gap, taken from the first number: a spacing of 12 was
            // stored as {12, 12} and gives 12.
            group->spacing = s.spacing.x;
            group->childControlWidth = s.controlWidth;
            group->childControlHeight = s.controlHeight;
            group->childForceExpandWidth = s.expandWidth;
            group->childForceExpandHeight = s.expandHeight;
        }
    }
    if (n.fitter) {
        auto& fitter = go.AddComponent<ContentSizeFitter>();
        fitter.horizontalFit = n.fitter->first ? ContentSizeFitter::FitMode::PreferredSize
                                               : ContentSizeFitter::FitMode::Unconstrained;
        fitter.verticalFit = n.fitter->second ? ContentSizeFitter::FitMode::PreferredSize
                                              : ContentSizeFitter::FitMode::Unconstrained;
    }
    if (n.group) {
        auto& group = go.AddComponent<CanvasGroup>();
        group.SetAlpha(n.group->alpha);
        group.SetInteractable(n.group->interactable);
        group.SetBlocksRaycasts(n.group->blocksRaycasts);
    }
    if (n.mask) go.AddComponent<RectMask2D>();
    if (n.hasValues) {
        auto& values = go.AddComponent<LookValues>();
        values.numbers = n.numbers;
        values.strings = n.strings;
    }
    // The address of n stays good because each LookNode is held by its own unique_ptr and the tree
    // no longer changes.
    if (n.toggle || n.scroll) links.push_back({&go, &n});
    for (const auto& child : n.children) BuildNode(*child, &go, false, links);
    return go;
}

// Paths inside the look (a toggle's group and check, a scroll view's content) are
// resolved once the whole tree exists.
void Link(GameObject& root, const LookData& look, const std::vector<PendingLink>& links) {
    // Starts at the look's root or at the linking node, as the caller asks. A path that leads
    // nowhere is logged and gives null, and the callers then leave that one link unset and carry
    // on.
    auto resolve = [&](GameObject& from, const std::string& path, bool fromRoot) -> GameObject* {
        GameObject* found = FindNode(fromRoot ? root : from, path);
        if (!found) Log::Error("[UI] " + look.name + ": " + from.Name() + ": no node at '" + path + "'");
        return found;
    };
    for (const PendingLink& link : links) {
        if (link.spec->toggle) {
            // BuildNode added this component whenever the spec has a toggle, so it is used without
            // a null check.
            auto* toggle = link.node->GetComponent<Toggle>();
            if (!link.spec->toggle->check.empty()) {
                if (GameObject* check = resolve(*link.node, link.spec->toggle->check, false)) {
                    if (auto* g = check->GetComponent<Graphic>()) toggle->SetCheckGraphic(g);
                    else Log::Error("[UI] " + look.name + ": " + link.node->Name() + ": the check has no graphic");
                }
            }
            if (!link.spec->toggle->group.empty()) {
                if (GameObject* holder = resolve(*link.node, link.spec->toggle->group, true)) {
                    if (auto* g = holder->GetComponent<ToggleGroup>()) toggle->SetGroup(g);
                    else Log::Error("[UI] " + look.name + ": " + link.node->Name() + ": the group has no toggleGroup");
                }
            }
            // Comes last so that the check graphic and the group are in place when the state is
            // set, and without notifying, since building a look is not a change made by the
            // player.
            toggle->SetIsOnWithoutNotify(link.spec->toggle->isOn);
        }
        if (link.spec->scroll) {
            auto* scroll = link.node->GetComponent<ScrollRect>();
            if (!link.spec->scroll->content.empty()) {
                // EnsureRect supplies the RectTransform that the scroll view works on.
                if (GameObject* content = resolve(*link.node, link.spec->scroll->content, false))
                    scroll->SetContent(&EnsureRect(*content));
            }
            if (!link.spec->scroll->viewport.empty()) {
                if (GameObject* viewport = resolve(*link.node, link.spec->scroll->viewport, false))
                    scroll->SetViewport(&EnsureRect(*viewport));
            }
        }
    }
}

// Gives a readable type name for a log message, or the raw name when it cannot be decoded.
std::string Demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && out) ? out : name;
    // The demangler allocates its result with malloc, so it is freed here after being copied;
    // freeing null after a failure does nothing.
    std::free(out);
    return result;
}

}  // namespace

// True for a key in either map, so it does not promise that Number will find it: the value may be
// a string.
bool LookValues::Has(std::string_view key) const { return numbers.contains(key) || strings.contains(key); }

// Looks at numbers and bools only. A value written as the string "5" is not converted and gives
// the fallback.
float LookValues::Number(std::string_view key, float fallback) const {
    auto it = numbers.find(key);
    return it == numbers.end() ? fallback : static_cast<float>(it->second);
}

// Returns a copy, and like Number it does not convert: a key that holds a number gives the
// fallback.
std::string LookValues::String(std::string_view key, std::string_view fallback) const {
    auto it = strings.find(key);
    return it == strings.end() ? std::string(fallback) : it->second;
}

// Applying it twice changes nothing: "Shop" gives "UI/Shop", and "UI/Shop" stays as it is.
// ParseLook relies on this when LoadLook hands it a name that already has the prefix.
std::string LookTemplateName(std::string_view name) {
    if (name.starts_with(kPrefix)) return std::string(name);
    return std::string(kPrefix) + std::string(name);
}

// Works on the given text alone and leaves the cache untouched. Null means that the whole look was
// refused; a look with skipped keys or dropped children is still returned.
std::shared_ptr<const LookData> ParseLook(std::string_view name, std::string_view text) {
    std::string templateName = LookTemplateName(name);
    std::optional<Json> json = JsonParse(text, templateName);
    if (!json) return nullptr;
    LookReader reader(templateName);
    if (!json->is_object()) {
        reader.Fault("", "the look is not an object");
        return nullptr;
    }
    auto data = std::make_shared<LookData>();
    data->name = templateName;
    data->root = reader.ReadNode(*json, "", true);
    // The first test catches a root that could not be used, such as one without a name; the second
    // catches a tree that nests too deep.
    if (!data->root || reader.failed) return nullptr;
    data->nodeCount = reader.nodes;
    return data;
}

// Only successes are stored, so a missing or refused look is read again, and its faults are logged
// again, on the next call.
std::shared_ptr<const LookData> LoadLook(std::string_view name) {
    std::string templateName = LookTemplateName(name);
    auto& cache = Cache();
    if (auto it = cache.find(templateName); it != cache.end()) return it->second;
    std::optional<std::string> text = Resources::LoadText(templateName);
    if (!text) return nullptr;
    auto data = ParseLook(templateName, *text);
    if (data) cache.emplace(templateName, data);
    return data;
}

// Later loads read the files anew. Templates registered before keep building the old look, because
// each holds its own reference to it.
void ClearLookCache() { Cache().clear(); }

GameObject& BuildLook(const LookData& look, GameObject* parent) {
    // Lives only for this call: filled by BuildNode and used up by Link.
    std::vector<PendingLink> links;
    // Built inactive so no component wakes before the whole tree is set.
    GameObject& root = BuildNode(*look.root, parent, true, links);
    // Records the look's name on the root, where ReportMissing finds it for its messages.
    root.AddComponent<Look>().SetFile(look.name);
    // Runs while the root is still inactive, so components wake with their links already set.
    Link(root, look, links);
    // A root marked inactive in the file stays that way, and the caller decides when to show it.
    if (look.root->active) root.SetActive(true);
    return root;
}

// When the look cannot be loaded, nothing is created under parent and null is returned.
GameObject* InstantiateLook(std::string_view name, GameObject* parent) {
    auto look = LoadLook(name);
    if (!look) return nullptr;
    return &BuildLook(*look, parent);
}

// The file is read here rather than at the first use, so its faults show up at registration and
// later instances only have to be built.
bool RegisterLook(std::string_view name) {
    auto look = LoadLook(name);
    if (!look) return false;
    // The lambda holds the look by shared pointer, which keeps it alive for the template even
    // after ClearLookCache.
    Templates::Register(look->name, [look](GameObject* parent) -> GameObject& { return BuildLook(*look, parent); });
    return true;
}

// Looks directly in the UI folder, not in its subfolders, and returns the template names of the
// looks that were registered; one refused look does not stop the rest.
std::vector<std::string> RegisterLooks() {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::path dir = Resources::Root() / "UI";
    if (!std::filesystem::is_directory(dir, ec)) {
        Log::Error("[UI] no looks folder: " + dir.string());
        return names;
    }
    std::vector<std::string> files;
    // A folder that cannot be opened gives an end iterator, so the loop then has no turns.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
        // The name without its extension: "Shop.json" is kept as "Shop" and becomes the template
        // "UI/Shop".
        files.push_back(entry.path().stem().string());
    }
    // The order of a directory listing is unspecified; sorting makes the registration order and
    // the returned list repeatable.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (RegisterLook(file)) names.push_back(LookTemplateName(file));
    }
    return names;
}

// Walks down one level of direct children for each part of the path, so "Panel/Title" finds a
// Title only right below a Panel that is itself right below root. An empty path gives root, and a
// step without a match gives null. Inactive children are found too.
GameObject* FindNode(GameObject& root, std::string_view path) {
    GameObject* node = &root;
    while (!path.empty()) {
        size_t slash = path.find('/');
        // Without a slash, find gives npos and the part is all that is left of the path.
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/Panel//Title" means the same as "Panel/Title".
        if (part.empty()) continue;
        GameObject* next = nullptr;
        for (const auto& child : node->Children()) {
            // The first sibling of that name wins. One marked for destruction can still be in the
            // list, and passing over it lets a replacement of the same name be found.
            if (child->Name() == part && !child->IsMarkedForDestroy()) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

int BindFailureCount() { return BindFailures(); }

namespace look_detail {

// Covers two failures: a null component means that the node itself was not found, otherwise the
// node exists but lacks the component whose raw type name is given.
void ReportMissing(const GameObject& root, std::string_view path, const char* component) {
    ++BindFailures();
    const Look* look = root.GetComponentInParent<Look>();
    // Objects that did not come from a look have no Look to ask, so the root's name is logged
    // instead.
    std::string file = look ? look->File() : root.Name();
    if (component) {
        Log::Error("[UI] " + file + ": node '" + std::string(path) + "' has no " + Demangle(component));
    } else {
        Log::Error("[UI] " + file + ": missing node '" + std::string(path) + "'");
    }
}

}  // namespace look_detail

}  // namespace engine::ui
