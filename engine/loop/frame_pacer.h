#pragma once
// When the next frame of a windowed run starts, and how much time it covers.
//
// A frame that changed something, drew, or left work due at once is followed by the next
// one a frame period after it began (the display's period, 1/60 s without vertical sync),
// never sooner. Otherwise the loop waits for the earliest of: an input event, the next due
// task or timer, or the idle limit, so an idle screen costs next to nothing. While the
// window is hidden nothing is drawn and frames run only at the hidden rate, so timers
// and audio keep going.
//
// The clock and the wait are injected so tests can step time by hand.

#include <functional>

namespace engine {

class FramePacer {
public:
    using Now = std::function<double()>;  // seconds, monotonic
    // Waits up to the given seconds; with `wakeOnInput` it returns as soon as an input
    // event is queued.
    using Wait = std::function<void(double seconds, bool wakeOnInput)>;

    struct Settings {
        double period = 1.0 / 60.0;   // shortest time between frame starts
        double idleLimit = 0.1;       // longest sleep with nothing due (polling components)
        double hiddenPeriod = 0.1;    // frame period while the window is hidden
        double stallCap = 0.1;        // longest unplanned gap a frame may cover
    };

    FramePacer(Now now, Wait wait, Settings settings);
    FramePacer(Now now, Wait wait) : FramePacer(std::move(now), std::move(wait), Settings{}) {}

    // Starts a frame; returns the seconds it covers: the time since the previous start,
    // where only an unplanned stall beyond the planned wait is cut to the stall cap.
    double BeginFrame();
    // Ends the frame and waits until the next one may start.
    //   busy:        something changed or is due at once (the next frame is needed)
    //   presented:   the frame was shown and the present itself waited for the display
    //   secondsDue:  seconds until the next task or timer is due (infinity: none)
    void EndFrame(bool busy, bool presented, double secondsDue);

    void SetPeriod(double seconds) { settings_.period = seconds > 0.0 ? seconds : settings_.period; }
    double Period() const { return settings_.period; }
    void SetHidden(bool hidden) { hidden_ = hidden; }
    bool Hidden() const { return hidden_; }
    // Whether presents wait for the display (vertical sync); then a shown frame needs no
    // extra sleep.
    void SetPresentWaits(bool waits) { presentWaits_ = waits; }

private:
    Now now_;
    Wait wait_;
    Settings settings_;
    bool hidden_ = false;
    bool presentWaits_ = false;
    bool started_ = false;
    double frameStart_ = 0.0;
    double planned_ = 0.0;  // the gap the last EndFrame meant to leave
};

}  // namespace engine
