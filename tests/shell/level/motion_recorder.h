#pragma once
// Records what a headless run shows and plays: each stepped frame is drawn by the null
// renderer and its sprite draws kept (name, size, centre, alpha), and every clip the audio
// device is asked to start is kept with the frame it started in.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/loop/headless.h"
#include "engine/render/null_renderer.h"
#include "engine/ui/ui_renderer.h"

namespace motion_test {

struct Sound {
    int frame;
    std::string clip;
};

struct Draw {
    int frame;
    std::string sprite;
    float width, height;
    float x, y;  // centre, in pixels
    float alpha;
};

class SoundLog final : public engine::AudioBackend {
public:
    explicit SoundLog(std::shared_ptr<std::vector<Sound>> sink, std::shared_ptr<int> frame)
        : sink_(std::move(sink)), frame_(std::move(frame)) {}
    const char* Name() const override { return "record"; }
    bool Start(engine::AudioVoiceId voice, const std::shared_ptr<engine::AudioClip>& clip, bool, float) override {
        sink_->push_back({*frame_, clip ? clip->Name() : std::string()});
        ended_.push_back(voice);
        return true;
    }
    void Stop(engine::AudioVoiceId) override {}
    void SetPaused(engine::AudioVoiceId, bool) override {}
    void SetVolume(engine::AudioVoiceId, float) override {}
    void SetGlobalPause(bool) override {}
    void Poll(float, std::vector<engine::AudioVoiceId>& finished) override {
        finished.insert(finished.end(), ended_.begin(), ended_.end());
        ended_.clear();
    }

private:
    std::shared_ptr<std::vector<Sound>> sink_;
    std::shared_ptr<int> frame_;
    std::vector<engine::AudioVoiceId> ended_;
};

class Recorder {
public:
    // Installs the recording device; call before the sound service is made.
    Recorder() { engine::Audio::SetBackend(std::make_unique<SoundLog>(sounds_, frame_)); }
    ~Recorder() { engine::Audio::Shutdown(); }

    // Steps frames, drawing and recording each.
    void Step(engine::test::HeadlessEngine& eng, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++*frame_;
            eng.Step();
            renderer_.BeginFrame();
            engine::UiRenderer::DrawCanvases(renderer_);
            renderer_.EndFrame();
            for (const engine::NullRenderer::Call& c : renderer_.Calls()) {
                if (c.kind != engine::NullRenderer::Kind::Sprite) continue;
                const engine::Vec2* q = c.quad.corners;
                const float w = std::hypot(q[3].x - q[0].x, q[3].y - q[0].y);
                const float h = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y);
                draws_.push_back({*frame_, c.name, w, h, (q[0].x + q[2].x) * 0.5f, (q[0].y + q[2].y) * 0.5f, c.color.a});
            }
        }
    }
    void StepSeconds(engine::test::HeadlessEngine& eng, double seconds) {
        Step(eng, static_cast<int>(std::lround(seconds / eng.FrameSeconds())));
    }
    int Frame() const { return *frame_; }
    const std::vector<Sound>& Sounds() const { return *sounds_; }
    std::vector<std::string> SoundNames(int fromFrame = 0) const {
        std::vector<std::string> names;
        for (const Sound& s : *sounds_)
            if (s.frame >= fromFrame) names.push_back(s.clip);
        return names;
    }
    // The visible draws of a sprite (alpha above 0), in frame order.
    std::vector<Draw> Of(const std::string& sprite) const {
        std::vector<Draw> out;
        for (const Draw& d : draws_)
            if (d.sprite == sprite && d.alpha > 0.01f) out.push_back(d);
        return out;
    }
    // The first frame the sound started in, or -1.
    int FirstFrameOf(const std::string& clip) const {
        for (const Sound& s : *sounds_)
            if (s.clip == clip) return s.frame;
        return -1;
    }

private:
    std::shared_ptr<std::vector<Sound>> sounds_ = std::make_shared<std::vector<Sound>>();
    std::shared_ptr<int> frame_ = std::make_shared<int>(0);
    engine::NullRenderer renderer_{1080, 1920};
    std::vector<Draw> draws_;
};

}  // namespace motion_test
