#pragma once
// Tells the player about the save file. The core cannot show anything itself: the game
// provides the notifier through the service registry; until then (and in tests) nothing is
// shown.

namespace Common {

class SaveNotifier {
public:
    virtual ~SaveNotifier() = default;
    // The save could not be written (a full disk, a read-only folder). The progress stays in
    // memory and the next write tries again. Called on the main thread, once per failed write.
    virtual void OnSaveWriteFailed() {}
};

}  // namespace Common
