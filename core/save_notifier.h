#pragma once
// Tells the player about the save file. The core cannot show anything itself: the UI layer
// provides the notifier at start-up; until then (and in tests) a do-nothing one stands in.

namespace Common {

class SaveNotifier {
public:
    virtual ~SaveNotifier() = default;
    // The save could not be written (a full disk, a read-only folder). The progress stays in
    // memory and the next write tries again. Called on the main thread, once per failed write.
    virtual void OnSaveWriteFailed() {}

    // The notifier in use; never null.
    static SaveNotifier& Current();
    // Replaces it; null puts the do-nothing notifier back. The caller keeps ownership and must
    // reset it before the notifier is destroyed.
    static void SetCurrent(SaveNotifier* notifier);
};

}  // namespace Common
