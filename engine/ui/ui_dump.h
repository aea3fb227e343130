#pragma once
// The visible UI as data: what a player sees and could press, node by node.
//
// DumpUi walks the canvases as the draw pass does (draw roots in order, children over their
// parent, later siblings over earlier ones) and lists every active node that draws a graphic
// or takes the pointer: inactive subtrees, subtrees faded to alpha 0 by a canvas group and
// nodes clipped away or off the screen are left out. Rects are in the 1080 x 1920 reference
// units of the input scripts, origin at the top-left corner, y down, so the centre of a rect
// is where a script or a test presses it.
//
// A node is covered when a press at its centre would land elsewhere: the topmost raycast
// target there is not the node itself nor one of its children. For a node that is not a
// control (a label, an icon) its own parent taking the press does not count as covering it,
// since the parent lies below it. Covering is what the pointer sees: a picture drawn over a
// node without taking presses does not cover it.
//
// Main thread only; the result holds no handles, so it stays valid after the scene changes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/math.h"

namespace engine::ui {

struct UiDumpNode {
    std::string path;    // object names from the scene root, joined by '/'
    std::string text;    // the text as drawn, rich-text tags removed (empty: no text)
    std::string sprite;  // the image's sprite name (empty: no image, or a plain rectangle)
    bool hasImage = false;
    Rect rect;           // reference units, top-left origin, y down
    float alpha = 1.f;   // the first graphic's colour alpha times its canvas groups'
    bool raycastTarget = false;  // a graphic of the node takes the pointer
    bool control = false;        // the node handles presses or clicks (a button, a toggle)
    bool interactable = false;   // a control that would react now
    bool covered = false;
    std::string coveredBy;       // the path of what a press at the centre hits, when covered

    Vec2 Center() const { return rect.Center(); }
};

struct UiDump {
    Vec2 screen{1080.f, 1920.f};  // the reference size the rects are given in
    std::vector<UiDumpNode> nodes;  // in drawing order: later entries lie above earlier ones

    // The node of this exact path, else the first whose path ends in "/" + path; null when none.
    const UiDumpNode* Find(std::string_view path) const;
    // Every node whose path equals path or ends in "/" + path.
    std::vector<const UiDumpNode*> FindAll(std::string_view path) const;
    // The first node showing exactly this text; null when none.
    const UiDumpNode* FindText(std::string_view text) const;

    Json ToJson() const;
};

// The visible UI now (layouts are brought up to date first).
UiDump DumpUi();
// Writes DumpUi() as indented JSON; false (and a logged error) when the file cannot be written.
bool WriteUiDump(const std::filesystem::path& file);

}  // namespace engine::ui
