#include "engine/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <list>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/soft_blit.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_recipes.h"
#include "engine/render/text_layout.h"

namespace engine {
namespace {

constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr size_t kMaxSpriteTextures = 512;
constexpr size_t kMaxScaledTextures = 384;
constexpr int kMaxScaledSide = 512;
constexpr int kScaledAfterUses = 3;  // a size drawn this often, frame after frame, gets its own resampled copy

Uint8 Byte(float v) { return static_cast<Uint8>(Color::ToByte(v)); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// RGBA bytes to ARGB8888 words.
std::vector<Uint32> ToArgb(std::span<const uint8_t> rgba, size_t count) {
    std::vector<Uint32> out(count);
    for (size_t i = 0; i < count && i * 4 + 3 < rgba.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        out[i] = (Uint32(p[3]) << 24) | (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | Uint32(p[2]);
    }
    return out;
}

// Area-averaged resample with straight alpha weighted by coverage.
Image Resample(const Image& src, int w, int h) {
    Image out(w, h);
    float sx = static_cast<float>(src.width) / w, sy = static_cast<float>(src.height) / h;
    for (int y = 0; y < h; ++y) {
        float y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < w; ++x) {
            float x0 = x * sx, x1 = (x + 1) * sx;
            float acc[4] = {0, 0, 0, 0};
            float area = 0.f;
            for (int yy = static_cast<int>(y0); yy < static_cast<int>(std::ceil(y1)) && yy < src.height; ++yy) {
                float wy = std::min(y1, yy + 1.f) - std::max(y0, static_cast<float>(yy));
                for (int xx = static_cast<int>(x0); xx < static_cast<int>(std::ceil(x1)) && xx < src.width; ++xx) {
                    float wx = std::min(x1, xx + 1.f) - std::max(x0, static_cast<float>(xx));
                    float wgt = wx * wy;
                    const uint8_t* p = src.At(xx, yy);
                    float a = p[3] * wgt;
                    acc[0] += p[0] * a;
                    acc[1] += p[1] * a;
                    acc[2] += p[2] * a;
                    acc[3] += a;
                    area += wgt;
                }
            }
            uint8_t* o = out.At(x, y);
            if (acc[3] > 0.f) {
                o[0] = static_cast<uint8_t>(std::clamp(acc[0] / acc[3], 0.f, 255.f));
                o[1] = static_cast<uint8_t>(std::clamp(acc[1] / acc[3], 0.f, 255.f));
                o[2] = static_cast<uint8_t>(std::clamp(acc[2] / acc[3], 0.f, 255.f));
                o[3] = static_cast<uint8_t>(std::clamp(acc[3] / std::max(area, 1e-6f) + 0.5f, 0.f, 255.f));
            }
        }
    }
    return out;
}

bool NearlyZero(float v, float eps = 1e-3f) { return std::fabs(v) <= eps; }

// A coordinate to whole pixels, kept far inside int range (a runaway tween or a NaN must
// not overflow the rectangle maths).
int Px(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -16777216.f, 16777216.f)));
}

// SDL's software triangles work over their whole bounding box in fixed point: far-off
// corners cost seconds or overflow, so such shapes are not drawn.
bool InGeometryRange(const Vec2* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (!(std::fabs(p[i].x) <= 8192.f) || !(std::fabs(p[i].y) <= 8192.f)) return false;  // NaN too
    }
    return true;
}

// Cuts a segment to the box (Liang-Barsky); false when nothing is left.
bool ClipSegment(Vec2& a, Vec2& b, const Rect& box) {
    float t0 = 0.f, t1 = 1.f;
    Vec2 d = b - a;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x - box.x, box.XMax() - a.x, a.y - box.y, box.YMax() - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.f) {
            if (q[i] < 0.f) return false;
            continue;
        }
        float t = q[i] / p[i];
        if (p[i] < 0.f) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    Vec2 start = a + d * t0;
    b = a + d * t1;
    a = start;
    return true;
}

}  // namespace

struct SdlRenderer::Impl {
    SDL_Window* window = nullptr;
    // The software target: an offscreen surface we own, or the window's own surface.
    SDL_Surface* surface = nullptr;
    bool ownsSurface = true;
    bool softWindow = false;
    bool vsync = false;
    int refreshRate = 60;
    int aspectWidth = 1080;   // the aspect a resized window keeps
    int aspectHeight = 1920;
    SDL_Renderer* r = nullptr;
    bool videoStarted = false;
    int width = 0;
    int height = 0;
    bool inFrame = false;
    bool framesDone = false;
    bool captureNext = false;
    // The target no longer holds the last frame (new, resized, exposed, targets reset).
    bool frameLost = true;
    bool partial = false;  // this frame redraws only `partialRects`
    std::vector<SDL_Rect> partialRects;
    // This frame's sprites were readied before it began (their scaled copies counted).
    bool prepared = false;
    uint64_t copiesMade = 0;  // resampled copies made so far
    uint64_t nextStamp = 1;
    std::vector<uint8_t> capture;  // window mode: the last frame asked for
    std::vector<Rect> clips;
    bool clipEmpty = false;
    SdlRendererOptions options;

    struct Tex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        soft::Bitmap bmp;  // offscreen only
        uint64_t stamp = 0;
    };
    std::vector<Tex> textures;  // by handle id - 1
    std::vector<uint32_t> freeIds;

    struct SpriteTex {
        SDL_Texture* tex = nullptr;
        uint64_t lastFrame = 0;
        soft::Bitmap bmp;  // offscreen only
    };
    std::unordered_map<uint64_t, SpriteTex> spriteTextures;  // by Sprite::uid
    struct ScaledTex {
        soft::Bitmap bmp;  // empty until used often enough
        int uses = 0;
        uint64_t lastFrame = 0;
        uint64_t madeFor = 0;  // the frame whose draws first showed the copy
    };
    // The copies by key (sprite uid, width, height). Each also answers to a handle that
    // reaches it without hashing, for the sprites readied again frame after frame; a copy
    // keeps its place (queued draws point at it) until it is dropped.
    class ScaledCopies {
    public:
        ScaledTex* Find(uint64_t key) {
            auto it = index_.find(key);
            return it == index_.end() ? nullptr : &slots_[it->second].tex;
        }
        // Made when missing; `handle` receives its handle (never 0).
        ScaledTex& Get(uint64_t key, uint64_t* handle = nullptr) {
            auto [it, added] = index_.try_emplace(key, 0u);
            if (added) {
                if (free_.empty()) {
                    it->second = static_cast<uint32_t>(slots_.size());
                    slots_.emplace_back();
                } else {
                    it->second = free_.back();
                    free_.pop_back();
                }
                slots_[it->second].live = true;
            }
            Slot& s = slots_[it->second];
            if (handle) *handle = (static_cast<uint64_t>(s.generation) << 32) | (it->second + 1u);
            return s.tex;
        }
        ScaledTex* ByHandle(uint64_t handle) {
            uint64_t at = (handle & 0xFFFFFFFFu) - 1;
            if (at >= slots_.size()) return nullptr;
            Slot& s = slots_[at];
            return s.live && s.generation == (handle >> 32) ? &s.tex : nullptr;
        }
        const ScaledTex* ByHandle(uint64_t handle) const { return const_cast<ScaledCopies*>(this)->ByHandle(handle); }
        size_t Size() const { return index_.size(); }
        template <class Pred>
        void DropIf(Pred pred) {
            for (auto it = index_.begin(); it != index_.end();) {
                Slot& s = slots_[it->second];
                if (!pred(s.tex)) {
                    ++it;
                    continue;
                }
                s = Slot{{}, s.generation + 1, false};
                free_.push_back(it->second);
                it = index_.erase(it);
            }
        }

    private:
        struct Slot {
            ScaledTex tex;
            uint32_t generation = 0;
            bool live = false;
        };
        std::deque<Slot> slots_;
        std::vector<uint32_t> free_;
        std::unordered_map<uint64_t, uint32_t> index_;
    };
    ScaledCopies scaled;
    uint64_t frameNo = 0;
    SDL_Texture* circle = nullptr;  // 256 px anti-aliased disc for shapes
    // Window mode draws into this and copies it to the window, so the last frame can be
    // read back at any time.
    SDL_Texture* frameTarget = nullptr;
    soft::Bitmap circleBmp;
    bool sdlPending = false;  // SDL draw calls queued since the last flush
    // Offscreen draws of this frame not yet blended. Invariant: never non-empty while SDL
    // calls are pending, so running whichever is queued keeps the draw order.
    soft::Queue queue;

    FontCache fonts;
    struct TextTex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        std::list<std::string>::iterator lru;
        soft::Bitmap bmp;
    };
    std::unordered_map<std::string, TextTex> textCache;
    std::list<std::string> textLru;
    struct LayoutEntry {
        TextLayout layout;
        std::list<std::string>::iterator lru;
    };
    std::unordered_map<std::string, LayoutEntry> layoutCache;
    std::list<std::string> layoutLru;

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;

    ~Impl() {
        if (window) SDL_DelEventWatch(&Impl::WatchEvents, this);
        for (auto& t : textures) if (t.tex) SDL_DestroyTexture(t.tex);
        for (auto& [k, t] : spriteTextures) if (t.tex) SDL_DestroyTexture(t.tex);
        for (auto& [k, t] : textCache) SDL_DestroyTexture(t.tex);
        if (circle) SDL_DestroyTexture(circle);
        if (frameTarget) SDL_DestroyTexture(frameTarget);
        if (r) SDL_DestroyRenderer(r);
        if (surface && ownsSurface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Texture* Upload(int w, int h, std::span<const uint8_t> rgba) {
        SDL_Texture* t = SDL_CreateTexture(r, kFormat, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) {
            Log::Error(std::string("[Render] cannot create texture: ") + SDL_GetError());
            return nullptr;
        }
        std::vector<Uint32> px = ToArgb(rgba, static_cast<size_t>(w) * h);
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    // A sprite made ready to draw: the software path keeps its own copy to blend and
    // uploads an SDL texture only for the draws SDL makes (see SdlTexture), the other
    // paths upload at once. Null when it cannot be drawn.
    SpriteTex* SpriteEntry(const Sprite& s) {
        auto it = spriteTextures.find(s.uid);
        if (it != spriteTextures.end()) {
            it->second.lastFrame = frameNo;
            return &it->second;
        }
        if (!s.image || s.image->IsEmpty()) return nullptr;
        SDL_Texture* t = nullptr;
        if (!Soft()) {
            t = Upload(s.image->width, s.image->height, s.image->rgba);
            if (!t) return nullptr;
        }
        if (spriteTextures.size() >= kMaxSpriteTextures) {
            FlushSoft();
            auto oldest = std::min_element(spriteTextures.begin(), spriteTextures.end(),
                                           [](auto& a, auto& b) { return a.second.lastFrame < b.second.lastFrame; });
            if (oldest->second.tex) SDL_DestroyTexture(oldest->second.tex);
            spriteTextures.erase(oldest);
        }
        SpriteTex& e = spriteTextures[s.uid];
        e.tex = t;
        e.lastFrame = frameNo;
        if (Soft()) e.bmp = soft::FromRgba(s.image->rgba, s.image->width, s.image->height);
        return &e;
    }

    // What a textured draw reads: an SDL texture, or a sprite whose texture is uploaded
    // the first time SDL itself must draw it.
    struct TexRef {
        SDL_Texture* tex = nullptr;
        const Sprite* sprite = nullptr;
    };
    SDL_Texture* SdlTexture(TexRef& ref) {
        if (ref.tex || !ref.sprite) return ref.tex;
        auto it = spriteTextures.find(ref.sprite->uid);
        if (it == spriteTextures.end()) return nullptr;
        if (!it->second.tex) {
            const Image& img = *ref.sprite->image;
            FlushSoft();
            it->second.tex = Upload(img.width, img.height, img.rgba);
        }
        ref.tex = it->second.tex;
        return ref.tex;
    }

    bool Soft() const { return surface != nullptr; }
    soft::Target Target() const {
        return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
    }
    soft::IntRect ClipInts() const {
        if (clips.empty()) return {0, 0, width, height};
        const Rect& c = clips.back();
        int x0 = Px(c.x), y0 = Px(c.y);
        int x1 = Px(c.x + c.width), y1 = Px(c.y + c.height);
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    // The frame a use of a resampled copy counts for: the one drawing, or the next.
    uint64_t UseFrame() const { return inFrame ? frameNo : frameNo + 1; }
    // ScaledBitmap's counting for a sprite and size whose copy is made already, by its
    // handle; false when there is none yet.
    bool UseScaled(uint64_t handle) {
        ScaledTex* e = scaled.ByHandle(handle);
        if (!e || e->bmp.pixels.empty()) return false;
        e->lastFrame = UseFrame();
        return true;
    }
    // Runs the queued offscreen draws; also before a cache drops a bitmap they may use.
    void FlushSoft() {
        if (!queue.Empty()) queue.Flush(Target());
    }
    // Before queueing direct draws, SDL's queued calls must land first.
    void Direct() {
        if (sdlPending) {
            SDL_RenderFlush(r);
            sdlPending = false;
        }
    }
    static soft::Tint SoftTint(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

    // A copy resampled to exactly w x h, for sizes drawn again and again on the software
    // target (unscaled blits are both faster and smoother there). Null: draw scaled.
    // `count`: this use counts towards making the copy. `handleOut` receives the copy's
    // handle (never 0) when the size could have one.
    const soft::Bitmap* ScaledBitmap(const Sprite& s, int w, int h, bool count = true,
                                     std::optional<uint64_t>* handleOut = nullptr) {
        if (!Soft() || !s.image || w <= 0 || h <= 0 || w > kMaxScaledSide || h > kMaxScaledSide) return nullptr;
        if (w == s.image->width && h == s.image->height) return nullptr;
        uint64_t key = (s.uid << 24) ^ (static_cast<uint64_t>(w) << 12) ^ static_cast<uint64_t>(h);
        if (!count) {
            ScaledTex* found = scaled.Find(key);
            if (!found || found->bmp.pixels.empty()) return nullptr;
            found->lastFrame = frameNo;
            return &found->bmp;
        }
        uint64_t handle = 0;
        ScaledTex& e = scaled.Get(key, &handle);
        if (handleOut) *handleOut = handle;
        const uint64_t frame = UseFrame();
        // Only a size held frame after frame earns a copy; the sizes an animation passes
        // through would each be resampled for nothing.
        if (e.bmp.pixels.empty() && e.lastFrame + 1 < frame) e.uses = 0;
        e.lastFrame = frame;
        if (!e.bmp.pixels.empty()) return &e.bmp;
        if (++e.uses < kScaledAfterUses) return nullptr;
        // Every draw of this sprite and size changes look in the frame the copy came.
        e.madeFor = frame;
        ++copiesMade;
        Image img = Resample(*s.image, w, h);
        e.bmp = soft::FromRgba(img.rgba, w, h);
        if (scaled.Size() > kMaxScaledTextures) {
            FlushSoft();
            scaled.DropIf([this](const ScaledTex& t) { return t.lastFrame + 2 < frameNo; });
        }
        return &e.bmp;
    }

    void ApplyClip() {
        clipEmpty = false;
        if (clips.empty()) {
            SDL_RenderSetClipRect(r, nullptr);
            return;
        }
        const Rect& c = clips.back();
        int x0 = Px(c.x), y0 = Px(c.y);
        int x1 = Px(c.x + c.width), y1 = Px(c.y + c.height);
        if (x1 <= x0 || y1 <= y0) {
            // SDL reads an empty clip as "no clip"; draw nothing instead.
            clipEmpty = true;
            return;
        }
        SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderSetClipRect(r, &rect);
    }

    bool CanDraw() const { return inFrame && !clipEmpty; }

    // Events that leave the window without its picture (uncovered, resized, shown again)
    // or the frame texture without its pixels.
    static int WatchEvents(void* self, SDL_Event* e) {
        auto* m = static_cast<Impl*>(self);
        if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET) {
            m->frameLost = true;
        } else if (e->type == SDL_WINDOWEVENT && m->window && e->window.windowID == SDL_GetWindowID(m->window)) {
            switch (e->window.event) {
                case SDL_WINDOWEVENT_ENTER:
                case SDL_WINDOWEVENT_LEAVE:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_TAKE_FOCUS: break;
                default: m->frameLost = true; break;
            }
        }
        return 1;
    }

    // The accelerated window's frame texture at the output size.
    void MakeFrameTarget() {
        if (frameTarget) SDL_DestroyTexture(frameTarget);
        frameTarget = SDL_CreateTexture(r, kFormat, SDL_TEXTUREACCESS_TARGET, width, height);
        if (frameTarget) SDL_SetTextureBlendMode(frameTarget, SDL_BLENDMODE_NONE);
    }

    // Follows the window's pixel size (outside a frame).
    void SyncSize() {
        if (!window || inFrame) return;
        if (softWindow) {
            SDL_Surface* ws = SDL_GetWindowSurface(window);
            if (!ws) return;
            if (ws != surface || ws->w != width || ws->h != height) {
                surface = ws;
                width = ws->w;
                height = ws->h;
                framesDone = false;
            }
            return;
        }
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
        if (ow == width && oh == height) return;
        width = ow;
        height = oh;
        MakeFrameTarget();
        framesDone = false;
    }

    void SetDrawColor(Color c) {
        FlushSoft();
        sdlPending = true;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    }

    void Tint(SDL_Texture* t, Color c) {
        FlushSoft();
        sdlPending = true;
        SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
        SDL_SetTextureAlphaMod(t, Byte(c.a));
    }

    // Triangles of the current verts/indices with a texture (or none), then cleared.
    void FlushGeometry(SDL_Texture* t) {
        if (!verts.empty()) {
            FlushSoft();
            sdlPending = true;
            SDL_RenderGeometry(r, t, verts.data(), static_cast<int>(verts.size()), indices.empty() ? nullptr : indices.data(),
                               static_cast<int>(indices.size()));
        }
        verts.clear();
        indices.clear();
    }

    void AddQuad(const Vec2 p[4], const Vec2 uv[4], SDL_Color col) {
        int base = static_cast<int>(verts.size());
        for (int i = 0; i < 4; ++i) verts.push_back({{p[i].x, p[i].y}, col, {uv[i].x, uv[i].y}});
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
    }

    // A textured quad: corners bl, tl, tr, br on screen; src in texture pixels.
    void DrawTexturedQuad(TexRef t, const soft::Bitmap* bmp, int tw, int th, const Rect& src, const Vec2 q[4],
                          Color color, const Sprite* sprite) {
        Vec2 up = q[1] - q[0];
        Vec2 right = q[3] - q[0];
        bool rectangular = NearlyZero(up.Dot(right), 1e-2f * (up.Length() * right.Length() + 1.f)) &&
                           NearlyZero(((q[2] - q[1]) - right).SqrLength(), 1e-2f);
        if (rectangular) {
            float w = right.Length(), h = up.Length();
            if (w < 0.01f || h < 0.01f) return;
            bool mirrored = right.Cross(up) > 0.f;  // y down: an upright image has up x right < 0
            float angle = std::atan2(right.y, right.x) * kRad2Deg;
            Vec2 c = (q[0] + q[2]) * 0.5f;
            bool upright = !mirrored && NearlyZero(angle, 0.01f);
            if (upright) {
                SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.width),
                           static_cast<int>(src.height)};
                int x0 = Px(c.x - w * 0.5f), y0 = Px(c.y - h * 0.5f);
                int x1 = Px(c.x + w * 0.5f), y1 = Px(c.y + h * 0.5f);
                SDL_Rect d{x0, y0, x1 - x0, y1 - y0};
                if (d.w <= 0 || d.h <= 0) return;
                bool whole = src.x == 0 && src.y == 0 && static_cast<int>(src.width) == tw && static_cast<int>(src.height) == th;
                if (Soft() && bmp) {
                    Direct();
                    soft::IntRect to{d.x, d.y, d.w, d.h};
                    if (bmp->solid) {
                        // A flat image scaled is a fill, several times cheaper per pixel.
                        soft::Tint c = SoftTint(color);
                        const uint8_t* k = bmp->solidRgba;
                        auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
                        soft::Tint fill{mul(c.r, k[0]), mul(c.g, k[1]), mul(c.b, k[2]), mul(c.a, k[3])};
                        if (fill.a > 0) queue.Fill(ClipInts(), to, fill);
                        return;
                    }
                    if (const soft::Bitmap* sb = (sprite && whole) ? ScaledBitmap(*sprite, d.w, d.h, !prepared) : nullptr) {
                        queue.Blit(ClipInts(), *sb, {0, 0, sb->width, sb->height}, to, SoftTint(color));
                    } else {
                        queue.Blit(ClipInts(), *bmp, {s.x, s.y, s.w, s.h}, to, SoftTint(color));
                    }
                    return;
                }
                SDL_Texture* tex = SdlTexture(t);
                if (!tex) return;
                Tint(tex, color);
                SDL_RenderCopy(r, tex, &s, &d);
                return;
            }
            // Right angles only: SDL's rotated copy; anything else goes through triangles.
            float snapped = std::round(angle / 90.f) * 90.f;
            // SDL's software rotation allocates the whole destination; keep that bounded.
            if (!(Soft() && bmp) && NearlyZero(angle - snapped, 0.01f) && w <= 8192.f && h <= 8192.f) {
                SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.width),
                           static_cast<int>(src.height)};
                SDL_FRect d{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
                SDL_Texture* tex = SdlTexture(t);
                if (!tex) return;
                Tint(tex, color);
                SDL_RenderCopyExF(r, tex, &s, &d, snapped, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
                return;
            }
        }
        bool parallelogram = NearlyZero(((q[2] - q[1]) - (q[3] - q[0])).SqrLength(), 1e-2f);
        if (Soft() && bmp && parallelogram) {
            for (int i = 0; i < 4; ++i) {
                if (!(std::fabs(q[i].x) < 1e7f && std::fabs(q[i].y) < 1e7f)) return;
            }
            Direct();
            soft::Parallelogram shape{{q[0].x, q[1].x, q[2].x, q[3].x}, {q[0].y, q[1].y, q[2].y, q[3].y}};
            SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.width), static_cast<int>(src.height)};
            queue.BlitAffine(ClipInts(), *bmp, {s.x, s.y, s.w, s.h}, shape, SoftTint(color));
            return;
        }
        if (!InGeometryRange(q, 4)) return;
        float u0 = src.x / tw, v0 = src.y / th, u1 = (src.x + src.width) / tw, v1 = (src.y + src.height) / th;
        Vec2 uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
        SDL_Texture* tex = SdlTexture(t);
        if (!tex) return;
        AddQuad(q, uv, ToSdl(color));
        FlushGeometry(tex);
    }

    // Radial fill as a fan of triangles around the centre, sweeping from the origin edge.
    void DrawRadial(TexRef ref, int tw, int th, const Rect& src, const Vec2 q[4], Color color, const Fill& fill) {
        float amount = Clamp01(fill.amount);
        if (amount <= 0.f || !InGeometryRange(q, 4)) return;
        SDL_Texture* t = SdlTexture(ref);
        if (!t) return;
        // Image space: (0,0) bottom-left .. (1,1) top-right, angles counter-clockwise from +x.
        auto toScreen = [&](float s, float u) { return q[0] + (q[3] - q[0]) * s + (q[1] - q[0]) * u; };
        auto toUv = [&](float s, float u) {
            return Vec2{(src.x + s * src.width) / tw, (src.y + (1.f - u) * src.height) / th};
        };
        static constexpr float kStart[] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
        float start = kStart[std::clamp(fill.origin, 0, 3)];
        float sweep = 360.f * amount * (fill.clockwise ? -1.f : 1.f);
        int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 6.f)));
        auto edgePoint = [](float deg) {
            // The point where a ray from the centre meets the unit square's border.
            float rad = deg * kDeg2Rad;
            float dx = std::cos(rad), dy = std::sin(rad);
            float m = std::max(std::fabs(dx), std::fabs(dy));
            return Vec2{0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
        };
        SDL_Color col = ToSdl(color);
        Vec2 c = toScreen(0.5f, 0.5f), cuv = toUv(0.5f, 0.5f);
        int base = static_cast<int>(verts.size());
        verts.push_back({{c.x, c.y}, col, {cuv.x, cuv.y}});
        for (int i = 0; i <= steps; ++i) {
            Vec2 e = edgePoint(start + sweep * i / steps);
            Vec2 p = toScreen(e.x, e.y), uv = toUv(e.x, e.y);
            verts.push_back({{p.x, p.y}, col, {uv.x, uv.y}});
            if (i > 0) {
                indices.push_back(base);
                indices.push_back(base + i);
                indices.push_back(base + i + 1);
            }
        }
        FlushGeometry(t);
    }

    void DrawCircleTex(Vec2 center, float radius, Color color) {
        if (!circle || radius <= 0.f) return;
        if (Soft()) {
            Direct();
            int x0 = Px(center.x - radius), y0 = Px(center.y - radius);
            int x1 = Px(center.x + radius), y1 = Px(center.y + radius);
            queue.Blit(ClipInts(), circleBmp, {0, 0, circleBmp.width, circleBmp.height}, {x0, y0, x1 - x0, y1 - y0},
                       SoftTint(color));
            return;
        }
        SDL_FRect d{center.x - radius, center.y - radius, 2 * radius, 2 * radius};
        Tint(circle, color);
        SDL_RenderCopyF(r, circle, nullptr, &d);
    }

    SDL_Texture* TextTexture(const LaidPiece& piece, int* w, int* h, const soft::Bitmap** bmp) {
        // The face and size's bytes head the key.
        const int head[] = {static_cast<int>(piece.face), piece.pixelSize};
        std::string key;
        key.reserve(sizeof head + piece.text.size());
        key.append(reinterpret_cast<const char*>(head), sizeof head);
        key.append(piece.text);
        auto it = textCache.find(key);
        if (it != textCache.end()) {
            if (it->second.lru != textLru.begin()) textLru.splice(textLru.begin(), textLru, it->second.lru);
            *w = it->second.w;
            *h = it->second.h;
            *bmp = it->second.bmp.pixels.empty() ? nullptr : &it->second.bmp;
            return it->second.tex;
        }
        TTF_Font* font = fonts.Get(piece.face, piece.pixelSize);
        if (!font) return nullptr;
        // Rendered white and tinted per draw, so one texture serves every colour.
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return nullptr;
        soft::Bitmap textBmp;
        if (Soft()) {
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, kFormat, 0);
            if (argb) {
                SDL_LockSurface(argb);
                textBmp = soft::FromArgb(argb->pixels, argb->w, argb->h, argb->pitch);
                SDL_UnlockSurface(argb);
                SDL_FreeSurface(argb);
            }
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_FreeSurface(s);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_QueryTexture(t, nullptr, nullptr, w, h);
        textLru.push_front(key);
        TextTex& entry = textCache[key];
        entry = TextTex{t, *w, *h, textLru.begin(), std::move(textBmp)};
        *bmp = entry.bmp.pixels.empty() ? nullptr : &entry.bmp;
        while (textCache.size() > std::max<size_t>(options.textCacheEntries, 1)) {
            FlushSoft();
            auto old = textCache.find(textLru.back());
            SDL_DestroyTexture(old->second.tex);
            textCache.erase(old);
            textLru.pop_back();
        }
        return t;
    }

    const TextLayout& Layout(const TextDraw& d, float scale, float maxWidth) {
        // The parameters' bytes head the key: formatting them cost more than the lookup.
        const float params[] = {d.fontSize, d.lineSpacing, scale, maxWidth, d.color.r, d.color.g, d.color.b, d.color.a};
        const char flags[] = {static_cast<char>(d.bold), static_cast<char>(d.wrap), static_cast<char>(d.richText)};
        std::string key(reinterpret_cast<const char*>(params), sizeof params);
        key.append(flags, sizeof flags);
        key.append(d.text);
        auto it = layoutCache.find(key);
        if (it != layoutCache.end()) {
            if (it->second.lru != layoutLru.begin()) layoutLru.splice(layoutLru.begin(), layoutLru, it->second.lru);
            return it->second.layout;
        }
        layoutLru.push_front(key);
        auto& e = layoutCache[key];
        e.layout = LayoutText(fonts, d, scale, maxWidth);
        e.lru = layoutLru.begin();
        while (layoutCache.size() > std::max<size_t>(options.textCacheEntries, 1)) {
            layoutCache.erase(layoutLru.back());
            layoutLru.pop_back();
        }
        return layoutCache[key].layout;
    }
};

namespace {

// Renderer names of OpenGL drivers that rasterise on the CPU.
bool IsCpuRasteriser(std::string_view name) {
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR", "lavapipe"}) {
        if (name.find(cpu) != std::string_view::npos) return true;
    }
    return false;
}

// The OpenGL renderer string the display offers, asked in a child process that exits at
// once, so this process never maps an OpenGL stack; empty when there is none.
std::string ProbeGlRenderer() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        alarm(5);  // a hung driver must not keep the child
        std::string name;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = ctx ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
            constexpr unsigned kGlRenderer = 0x1F01;
            if (const unsigned char* text = getString ? getString(kGlRenderer) : nullptr) {
                name = reinterpret_cast<const char*>(text);
            }
        }
        ssize_t written = write(fds[1], name.data(), name.size());
        (void)written;
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    pollfd pfd{fds[0], POLLIN, 0};
    while (poll(&pfd, 1, 4000) > 0) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return out;
}

WindowBackend ChooseBackend(WindowBackend asked) {
    if (const char* env = SDL_getenv("BUBBLE_RENDERER")) {
        std::string_view v(env);
        if (v == "software") return WindowBackend::Software;
        if (v == "gl" || v == "accelerated") return WindowBackend::Accelerated;
    }
    if (asked != WindowBackend::Auto) return asked;
    std::string gl = ProbeGlRenderer();
    if (gl.empty() || IsCpuRasteriser(gl)) {
        Log::Info("[Render] OpenGL renderer \"" + (gl.empty() ? std::string("none") : gl) +
                  "\" draws on the CPU; using the software path");
        return WindowBackend::Software;
    }
    Log::Info("[Render] drawing with OpenGL on \"" + gl + "\"");
    return WindowBackend::Accelerated;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::Create(const SdlRendererOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->width = std::max(1, options.width);
    impl->height = std::max(1, options.height);
    impl->aspectWidth = impl->width;
    impl->aspectHeight = impl->height;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (!options.offscreen) {
        const char* driver = SDL_getenv("SDL_VIDEODRIVER");
        bool dummy = driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen");
        WindowBackend backend = dummy ? WindowBackend::Software : ChooseBackend(options.backend);
        bool software = backend == WindowBackend::Software;
        // The window surface without a texture behind it: no OpenGL.
        if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!dummy && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            impl->videoStarted = true;
            int ww = options.windowWidth, wh = options.windowHeight;
            if (ww <= 0 || wh <= 0) {
                // Fit 90% of the display height, keeping the output's aspect.
                SDL_Rect usable{0, 0, impl->width, impl->height};
                SDL_GetDisplayUsableBounds(0, &usable);
                float k = std::min(0.9f * usable.h / impl->height, 0.9f * usable.w / impl->width);
                k = std::min(k, 1.f);
                ww = std::max(1, static_cast<int>(impl->width * k));
                wh = std::max(1, static_cast<int>(impl->height * k));
            }
            SDL_DisplayMode mode;
            if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) impl->refreshRate = mode.refresh_rate;
            Uint32 flags = SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
            impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
            if (impl->window && software) {
                impl->r = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
                SDL_Surface* ws = impl->r ? SDL_GetWindowSurface(impl->window) : nullptr;
                // The software loops write 0xAARRGGBB words.
                bool words = ws && (ws->format->format == SDL_PIXELFORMAT_ARGB8888 || ws->format->format == SDL_PIXELFORMAT_RGB888);
                if (words) {
                    impl->surface = ws;
                    impl->ownsSurface = false;
                    impl->softWindow = true;
                    impl->width = ws->w;
                    impl->height = ws->h;
                } else {
                    Log::Warning(std::string("[Render] the window surface cannot be drawn in software (") +
                                 (ws ? SDL_GetPixelFormatName(ws->format->format) : SDL_GetError()) + ")");
                    if (impl->r) SDL_DestroyRenderer(impl->r);
                    impl->r = nullptr;
                    SDL_DestroyWindow(impl->window);
                    impl->window = nullptr;
                }
            } else if (impl->window) {
                Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
                impl->r = SDL_CreateRenderer(impl->window, -1, rflags);
                if (!impl->r) impl->r = SDL_CreateRenderer(impl->window, -1, 0);
                if (impl->r) {
                    SDL_RendererInfo info;
                    if (SDL_GetRendererInfo(impl->r, &info) == 0) impl->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
                    int ow = 0, oh = 0;
                    if (SDL_GetRendererOutputSize(impl->r, &ow, &oh) == 0 && ow > 0 && oh > 0) {
                        impl->width = ow;
                        impl->height = oh;
                    }
                } else {
                    SDL_DestroyWindow(impl->window);
                    impl->window = nullptr;
                }
            }
            if (!impl->window) {
                Log::Warning(std::string("[Render] no window (") + SDL_GetError() + "); drawing offscreen");
                impl->width = impl->aspectWidth;
                impl->height = impl->aspectHeight;
            }
        } else {
            Log::Info("[Render] no display; drawing offscreen");
        }
    }
    if (!impl->r) {
        impl->surface = SDL_CreateRGBSurfaceWithFormat(0, impl->width, impl->height, 32, kFormat);
        if (!impl->surface) {
            Log::Error(std::string("[Render] cannot create the offscreen surface: ") + SDL_GetError());
            return nullptr;
        }
        impl->r = SDL_CreateSoftwareRenderer(impl->surface);
        if (!impl->r) {
            Log::Error(std::string("[Render] cannot create the software renderer: ") + SDL_GetError());
            return nullptr;
        }
    }
    if (impl->window && !impl->softWindow) impl->MakeFrameTarget();
    if (impl->window) SDL_AddEventWatch(&Impl::WatchEvents, impl.get());
    SDL_SetRenderDrawBlendMode(impl->r, SDL_BLENDMODE_BLEND);
    IMG_Init(IMG_INIT_PNG);
    Image disc(256, 256);
    RecipeParams p;
    recipes::PaintCircle(disc, p);
    impl->circle = impl->Upload(disc.width, disc.height, disc.rgba);
    if (impl->Soft()) impl->circleBmp = soft::FromRgba(disc.rgba, disc.width, disc.height);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlRenderer::~SdlRenderer() = default;

bool SdlRenderer::IsOffscreen() const { return impl_->surface != nullptr && !impl_->softWindow; }
bool SdlRenderer::IsSoftwareWindow() const { return impl_->softWindow; }
bool SdlRenderer::PresentWaitsForDisplay() const { return impl_->vsync; }
int SdlRenderer::DisplayRefreshRate() const { return impl_->refreshRate; }
void SdlRenderer::SyncWindowSize() { impl_->SyncSize(); }
SDL_Window* SdlRenderer::Window() const { return impl_->window; }
SDL_Renderer* SdlRenderer::Native() const { return impl_->r; }
int SdlRenderer::Width() const { return impl_->width; }
int SdlRenderer::Height() const { return impl_->height; }
size_t SdlRenderer::TextCacheSize() const { return impl_->textCache.size(); }

void SdlRenderer::BeginFrame() {
    impl_->SyncSize();
    if (impl_->frameTarget) SDL_SetRenderTarget(impl_->r, impl_->frameTarget);
    impl_->inFrame = true;
    ++impl_->frameNo;
    impl_->clips.clear();
    impl_->ApplyClip();
    worldView_ = WorldView{};
}

bool SdlRenderer::KeepsFrame() const {
    Impl& m = *impl_;
    if (m.inFrame) return false;
    m.SyncSize();
    if (m.window && !m.softWindow && !m.frameTarget) return false;
    return m.framesDone && !m.frameLost;
}

void SdlRenderer::BeginPartialFrame(std::span<const PixelRect> rects) {
    if (!KeepsFrame()) {
        BeginFrame();
        return;
    }
    BeginFrame();
    Impl& m = *impl_;
    m.partial = true;
    m.partialRects.clear();
    for (const PixelRect& r : rects) {
        int x0 = std::clamp(r.x, 0, m.width), y0 = std::clamp(r.y, 0, m.height);
        int x1 = std::clamp(r.x + r.w, 0, m.width), y1 = std::clamp(r.y + r.h, 0, m.height);
        if (x1 > x0 && y1 > y0) m.partialRects.push_back({x0, y0, x1 - x0, y1 - y0});
    }
}

// The sprite's corners in pixels, flips applied; false when a corner is not finite.
bool SdlRenderer::PixelQuad(const SpriteDraw& draw, Vec2 (&q)[4]) const {
    for (int i = 0; i < 4; ++i) q[i] = draw.space == Space::World ? WorldToPixels(draw.quad.corners[i]) : draw.quad.corners[i];
    for (const Vec2& c : q) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    }
    if (draw.flipX) {
        std::swap(q[0], q[3]);
        std::swap(q[1], q[2]);
    }
    if (draw.flipY) {
        std::swap(q[0], q[1]);
        std::swap(q[2], q[3]);
    }
    return true;
}

void SdlRenderer::PrepareSprite(const SpriteDraw& draw, std::optional<uint64_t>& again) {
    Impl& m = *impl_;
    again.reset();
    // Only the software path keeps resampled copies, the one thing that changes a look.
    if (!m.Soft() || draw.color.a <= 0.f || draw.texture.IsValid()) return;
    m.prepared = true;
    // 0 only marks the frame prepared: a copy's handle is never 0.
    again = 0;
    const Fill& fill = draw.fill;
    if (fill.method != FillMethod::None && fill.amount < 1.f) return;
    const Sprite* sprite = draw.resolved ? draw.resolved : Atlas().Find(draw.sprite, draw.materialFloats);
    if (!sprite || !sprite->image || (draw.sliced && !sprite->border.IsEmpty())) return;
    const Impl::SpriteTex* entry = m.SpriteEntry(*sprite);
    if (!entry || entry->bmp.pixels.empty() || entry->bmp.solid) return;
    int tw = sprite->image->width, th = sprite->image->height;
    Rect src = draw.source;
    if (src.width > 0.f && src.height > 0.f &&
        !(src.x == 0 && src.y == 0 && static_cast<int>(src.width) == tw && static_cast<int>(src.height) == th)) {
        return;
    }
    // The same box DrawSprite gives an upright copy.
    Vec2 q[4];
    if (!PixelQuad(draw, q)) return;
    Vec2 up = q[1] - q[0];
    Vec2 right = q[3] - q[0];
    bool rectangular = NearlyZero(up.Dot(right), 1e-2f * (up.Length() * right.Length() + 1.f)) &&
                       NearlyZero(((q[2] - q[1]) - right).SqrLength(), 1e-2f);
    if (!rectangular) return;
    float w = right.Length(), h = up.Length();
    if (w < 0.01f || h < 0.01f) return;
    bool mirrored = right.Cross(up) > 0.f;
    float angle = std::atan2(right.y, right.x) * kRad2Deg;
    if (mirrored || !NearlyZero(angle, 0.01f)) return;
    Vec2 c = (q[0] + q[2]) * 0.5f;
    int x0 = Px(c.x - w * 0.5f), y0 = Px(c.y - h * 0.5f);
    int x1 = Px(c.x + w * 0.5f), y1 = Px(c.y + h * 0.5f);
    if (x1 <= x0 || y1 <= y0) return;
    m.ScaledBitmap(*sprite, x1 - x0, y1 - y0, true, &again);
}

bool SdlRenderer::PrepareAgain(uint64_t token) {
    Impl& m = *impl_;
    if (!m.Soft()) return true;
    m.prepared = true;
    return token == 0 || m.UseScaled(token);
}

uint64_t SdlRenderer::CopiesMade() const { return impl_->copiesMade; }

bool SdlRenderer::ChangedLook(uint64_t token) const {
    const Impl& m = *impl_;
    if (token == 0) return false;
    const Impl::ScaledTex* e = m.scaled.ByHandle(token);
    return e && !e->bmp.pixels.empty() && e->madeFor == m.UseFrame();
}

uint64_t SdlRenderer::TextureStamp(TextureHandle texture) const {
    const Impl& m = *impl_;
    if (!texture.IsValid() || texture.id > m.textures.size()) return 0;
    return m.textures[texture.id - 1].stamp;
}

void SdlRenderer::EndFrame() {
    Impl& m = *impl_;
    if (!m.inFrame) return;
    m.inFrame = false;
    m.prepared = false;
    m.clips.clear();
    m.ApplyClip();
    m.FlushSoft();
    SDL_RenderFlush(m.r);
    const bool partial = m.partial;
    m.partial = false;
    m.frameLost = false;
    if (partial && m.softWindow) {
        // Only the changed rectangles go to the window.
        if (!m.partialRects.empty()) {
            SDL_UpdateWindowSurfaceRects(m.window, m.partialRects.data(), static_cast<int>(m.partialRects.size()));
        }
        m.framesDone = true;
        return;
    }
    if (m.frameTarget) {
        SDL_SetRenderTarget(m.r, nullptr);
        SDL_SetRenderDrawColor(m.r, 0, 0, 0, 255);
        SDL_RenderClear(m.r);
        SDL_RenderCopy(m.r, m.frameTarget, nullptr, nullptr);
    } else if (m.window && m.captureNext) {
        m.capture.assign(static_cast<size_t>(m.width) * m.height * 4, 0);
        if (SDL_RenderReadPixels(m.r, nullptr, SDL_PIXELFORMAT_RGBA32, m.capture.data(), m.width * 4) != 0) {
            Log::Error(std::string("[Render] cannot read the frame: ") + SDL_GetError());
            m.capture.clear();
        }
        m.captureNext = false;
    }
    SDL_RenderPresent(m.r);
    m.framesDone = true;
}

void SdlRenderer::FitWindowToAspect() {
    Impl& m = *impl_;
    if (!m.window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    if (w <= 0 || h <= 0) return;
    int want = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * m.aspectWidth / m.aspectHeight)));
    if (std::abs(want - w) > 1) SDL_SetWindowSize(m.window, want, h);
    m.SyncSize();
}

void SdlRenderer::RequestCapture() { impl_->captureNext = true; }

void SdlRenderer::Clear(Color color) {
    if (!impl_->inFrame) return;
    Impl& m = *impl_;
    if (m.partial && m.clipEmpty) return;
    if (m.Soft()) {
        // Whole target (only the clip in a partial frame), exact values (as SDL_RenderClear).
        m.Direct();
        uint32_t px = (Uint32(Byte(color.a)) << 24) | (Uint32(Byte(color.r)) << 16) | (Uint32(Byte(color.g)) << 8) | Byte(color.b);
        soft::IntRect all = m.partial ? m.ClipInts() : soft::IntRect{0, 0, m.width, m.height};
        m.queue.Set(all, all, px);
        return;
    }
    if (m.partial) {
        // SDL's clear ignores the clip: the clip rectangle written as it stands.
        soft::IntRect c = m.ClipInts();
        SDL_Rect rc{c.x, c.y, c.w, c.h};
        m.FlushSoft();
        m.sdlPending = true;
        SDL_SetRenderDrawBlendMode(m.r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m.r, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
        SDL_RenderFillRect(m.r, &rc);
        SDL_SetRenderDrawBlendMode(m.r, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_SetRenderDrawColor(m.r, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    SDL_RenderClear(m.r);
}

void SdlRenderer::PushClipRect(const Rect& rect) {
    Impl& m = *impl_;
    if (!m.inFrame) return;
    Rect c = rect;
    if (!m.clips.empty()) {
        const Rect& o = m.clips.back();
        float x0 = std::max(c.x, o.x), y0 = std::max(c.y, o.y);
        float x1 = std::min(c.XMax(), o.XMax()), y1 = std::min(c.YMax(), o.YMax());
        c = Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    m.clips.push_back(c);
    m.ApplyClip();
}

void SdlRenderer::PopClipRect() {
    Impl& m = *impl_;
    if (!m.inFrame || m.clips.empty()) return;
    m.clips.pop_back();
    m.ApplyClip();
}

void SdlRenderer::DrawSprite(const SpriteDraw& draw) {
    Impl& m = *impl_;
    if (!m.CanDraw() || draw.color.a <= 0.f) return;
    Impl::TexRef tex;
    const soft::Bitmap* bmp = nullptr;
    int tw = 0, th = 0;
    Rect src = draw.source;
    const Sprite* sprite = nullptr;
    if (draw.texture.IsValid()) {
        uint32_t i = draw.texture.id - 1;
        if (i >= m.textures.size() || !m.textures[i].tex) return;
        tex.tex = m.textures[i].tex;
        bmp = m.textures[i].bmp.pixels.empty() ? nullptr : &m.textures[i].bmp;
        tw = m.textures[i].w;
        th = m.textures[i].h;
    } else {
        sprite = draw.resolved ? draw.resolved : Atlas().FindOrStandIn(draw.sprite, draw.materialFloats);
        if (!sprite) return;
        Impl::SpriteTex* entry = m.SpriteEntry(*sprite);
        if (!entry) return;
        tex = {entry->tex, sprite};
        bmp = entry->bmp.pixels.empty() ? nullptr : &entry->bmp;
        tw = sprite->image->width;
        th = sprite->image->height;
    }
    if (src.width <= 0.f || src.height <= 0.f) src = Rect{0, 0, static_cast<float>(tw), static_cast<float>(th)};

    Vec2 q[4];
    if (!PixelQuad(draw, q)) return;

    const Fill& fill = draw.fill;
    if (fill.method == FillMethod::Radial360 && fill.amount < 1.f) {
        m.DrawRadial(tex, tw, th, src, q, draw.color, fill);
        return;
    }
    if ((fill.method == FillMethod::Horizontal || fill.method == FillMethod::Vertical) && fill.amount < 1.f) {
        float a = Clamp01(fill.amount);
        if (a <= 0.f) return;
        bool fromFar = fill.origin == 1;  // right, or top
        if (fill.method == FillMethod::Horizontal) {
            if (!fromFar) {
                q[3] = q[0] + (q[3] - q[0]) * a;
                q[2] = q[1] + (q[2] - q[1]) * a;
                src.width *= a;
            } else {
                q[0] = q[3] + (q[0] - q[3]) * a;
                q[1] = q[2] + (q[1] - q[2]) * a;
                src.x += src.width * (1.f - a);
                src.width *= a;
            }
        } else {
            if (!fromFar) {
                q[1] = q[0] + (q[1] - q[0]) * a;
                q[2] = q[3] + (q[2] - q[3]) * a;
                src.y += src.height * (1.f - a);
                src.height *= a;
            } else {
                q[0] = q[1] + (q[0] - q[1]) * a;
                q[3] = q[2] + (q[3] - q[2]) * a;
                src.height *= a;
            }
        }
        m.DrawTexturedQuad(tex, bmp, tw, th, src, q, draw.color, nullptr);
        return;
    }

    if (draw.sliced && sprite && !sprite->border.IsEmpty()) {
        // Nine pieces over an upright box (any mirroring is kept by the corner order).
        const SpriteBorder& b = sprite->border;
        float k = draw.sliceScale > 0.f ? draw.sliceScale : 1.f;
        Vec2 right = q[3] - q[0], up = q[1] - q[0];
        float w = right.Length(), h = up.Length();
        if (w < 0.01f || h < 0.01f) return;
        Vec2 ux = right / w, uy = up / h;
        // Borders shrink together when the box is smaller than both borders.
        float bl = b.left * k, br = b.right * k, bb = b.bottom * k, bt = b.top * k;
        float sx = (bl + br) > w ? w / (bl + br) : 1.f, sy = (bb + bt) > h ? h / (bb + bt) : 1.f;
        bl *= sx; br *= sx; bb *= sy; bt *= sy;
        float xs[4] = {0, bl, w - br, w};
        float ys[4] = {0, bb, h - bt, h};
        const float rs = sprite->rasterScale;  // texels per border pixel
        float us[4] = {src.x, src.x + b.left * rs, src.x + src.width - b.right * rs, src.x + src.width};
        float vs[4] = {src.y + src.height, src.y + src.height - b.bottom * rs, src.y + b.top * rs, src.y};  // texture y down
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                if (xs[i + 1] - xs[i] <= 0.01f || ys[j + 1] - ys[j] <= 0.01f) continue;
                Vec2 pq[4] = {q[0] + ux * xs[i] + uy * ys[j], q[0] + ux * xs[i] + uy * ys[j + 1],
                              q[0] + ux * xs[i + 1] + uy * ys[j + 1], q[0] + ux * xs[i + 1] + uy * ys[j]};
                Rect ps{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
                m.DrawTexturedQuad(tex, bmp, tw, th, ps, pq, draw.color, nullptr);
            }
        }
        return;
    }
    m.DrawTexturedQuad(tex, bmp, tw, th, src, q, draw.color, sprite);
}

void SdlRenderer::FillRoundedRect(const Rect& rectIn, float radius, Color color, Space space) {
    Impl& m = *impl_;
    if (!m.CanDraw() || color.a <= 0.f) return;
    Rect rect = rectIn;
    if (space == Space::World) {
        Vec2 tl = WorldToPixels({rectIn.x, rectIn.y + rectIn.height});
        Vec2 br = WorldToPixels({rectIn.x + rectIn.width, rectIn.y});
        rect = Rect{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
        radius *= Height() / (2.f * worldView_.orthographicSize);
    }
    int x0 = Px(rect.x), y0 = Px(rect.y);
    int x1 = Px(rect.x + rect.width), y1 = Px(rect.y + rect.height);
    if (x1 <= x0 || y1 <= y0) return;
    int ir = Px((std::clamp(radius, 0.f, std::min(x1 - x0, y1 - y0) * 0.5f)));
    if (m.Soft()) {
        m.Direct();
        soft::Queue& t = m.queue;
        soft::IntRect clip = m.ClipInts();
        soft::Tint c = Impl::SoftTint(color);
        t.Fill(clip, {x0 + ir, y0, (x1 - x0) - 2 * ir, y1 - y0}, c);
        if (ir <= 0) return;
        t.Fill(clip, {x0, y0 + ir, ir, (y1 - y0) - 2 * ir}, c);
        t.Fill(clip, {x1 - ir, y0 + ir, ir, (y1 - y0) - 2 * ir}, c);
        const soft::Bitmap& disc = m.circleBmp;
        int hw = disc.width / 2, hh = disc.height / 2;
        t.Blit(clip, disc, {0, 0, hw, hh}, {x0, y0, ir, ir}, c);
        t.Blit(clip, disc, {hw, 0, hw, hh}, {x1 - ir, y0, ir, ir}, c);
        t.Blit(clip, disc, {0, hh, hw, hh}, {x0, y1 - ir, ir, ir}, c);
        t.Blit(clip, disc, {hw, hh, hw, hh}, {x1 - ir, y1 - ir, ir, ir}, c);
        return;
    }
    m.SetDrawColor(color);
    if (ir <= 0) {
        SDL_Rect d{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderFillRect(m.r, &d);
        return;
    }
    // Quarter discs at the corners and three rectangles between them, on whole pixels so
    // nothing is blended twice.
    SDL_Rect mid{x0 + ir, y0, (x1 - x0) - 2 * ir, y1 - y0};
    if (mid.w > 0) SDL_RenderFillRect(m.r, &mid);
    SDL_Rect left{x0, y0 + ir, ir, (y1 - y0) - 2 * ir};
    SDL_Rect right{x1 - ir, y0 + ir, ir, (y1 - y0) - 2 * ir};
    if (left.h > 0) {
        SDL_RenderFillRect(m.r, &left);
        SDL_RenderFillRect(m.r, &right);
    }
    if (!m.circle) return;
    m.Tint(m.circle, color);
    SDL_Rect srcs[4] = {{0, 0, 128, 128}, {128, 0, 128, 128}, {0, 128, 128, 128}, {128, 128, 128, 128}};
    SDL_Rect dsts[4] = {{x0, y0, ir, ir}, {x1 - ir, y0, ir, ir}, {x0, y1 - ir, ir, ir}, {x1 - ir, y1 - ir, ir, ir}};
    for (int i = 0; i < 4; ++i) SDL_RenderCopy(m.r, m.circle, &srcs[i], &dsts[i]);
}

void SdlRenderer::StrokeRoundedRect(const Rect& rectIn, float radius, float width, Color color, Space space) {
    Impl& m = *impl_;
    if (!m.CanDraw() || color.a <= 0.f || width <= 0.f) return;
    Rect rect = rectIn;
    if (space == Space::World) {
        Vec2 tl = WorldToPixels({rectIn.x, rectIn.y + rectIn.height});
        Vec2 br = WorldToPixels({rectIn.x + rectIn.width, rectIn.y});
        float ppu = Height() / (2.f * worldView_.orthographicSize);
        rect = Rect{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
        radius *= ppu;
        width *= ppu;
    }
    Vec2 corners[2] = {rect.Min() - Vec2{width, width}, rect.Max() + Vec2{width, width}};
    if (!InGeometryRange(corners, 2)) return;
    radius = std::clamp(radius, 0.f, std::min(rect.width, rect.height) * 0.5f);
    // Outer and inner outlines share their angles, so the band is one triangle strip.
    float ro = radius + width * 0.5f, ri = std::max(0.f, radius - width * 0.5f);
    // Corners clockwise on screen (y down): top-right, bottom-right, bottom-left, top-left.
    float cxs[4] = {rect.XMax() - radius, rect.XMax() - radius, rect.x + radius, rect.x + radius};
    float cys[4] = {rect.y + radius, rect.YMax() - radius, rect.YMax() - radius, rect.y + radius};
    float starts[4] = {-90.f, 0.f, 90.f, 180.f};
    const int seg = 8;
    SDL_Color col = ToSdl(color);
    int n = 0;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= seg; ++i) {
            float a = (starts[c] + 90.f * i / seg) * kDeg2Rad;
            float dx = std::cos(a), dy = std::sin(a);
            m.verts.push_back({{cxs[c] + dx * ro, cys[c] + dy * ro}, col, {0, 0}});
            m.verts.push_back({{cxs[c] + dx * ri, cys[c] + dy * ri}, col, {0, 0}});
            ++n;
        }
    }
    for (int i = 0; i < n; ++i) {
        int a = 2 * i, b = 2 * ((i + 1) % n);
        for (int k : {a, a + 1, b, b, a + 1, b + 1}) m.indices.push_back(k);
    }
    m.FlushGeometry(nullptr);
}

void SdlRenderer::FillCircle(Vec2 center, float radius, Color color, Space space) {
    Impl& m = *impl_;
    if (!m.CanDraw() || color.a <= 0.f) return;
    if (space == Space::World) {
        center = WorldToPixels(center);
        radius *= Height() / (2.f * worldView_.orthographicSize);
    }
    m.DrawCircleTex(center, radius, color);
}

void SdlRenderer::StrokeCircle(Vec2 center, float radius, float width, Color color, Space space) {
    Impl& m = *impl_;
    if (!m.CanDraw() || color.a <= 0.f || width <= 0.f) return;
    if (space == Space::World) {
        float ppu = Height() / (2.f * worldView_.orthographicSize);
        center = WorldToPixels(center);
        radius *= ppu;
        width *= ppu;
    }
    float ro = radius + width * 0.5f, ri = std::max(0.f, radius - width * 0.5f);
    Vec2 extent[2] = {center - Vec2{ro, ro}, center + Vec2{ro, ro}};
    if (!InGeometryRange(extent, 2)) return;
    int seg = std::clamp(static_cast<int>(ro * 0.5f), 16, 96);
    SDL_Color col = ToSdl(color);
    for (int i = 0; i < seg; ++i) {
        float a = 2.f * kPi * i / seg;
        float dx = std::cos(a), dy = std::sin(a);
        m.verts.push_back({{center.x + dx * ro, center.y + dy * ro}, col, {0, 0}});
        m.verts.push_back({{center.x + dx * ri, center.y + dy * ri}, col, {0, 0}});
    }
    for (int i = 0; i < seg; ++i) {
        int a = 2 * i, b = 2 * ((i + 1) % seg);
        for (int k : {a, a + 1, b, b, a + 1, b + 1}) m.indices.push_back(k);
    }
    m.FlushGeometry(nullptr);
}

void SdlRenderer::DrawPolyline(std::span<const Vec2> points, float width, Color color, Space space) {
    Impl& m = *impl_;
    if (!m.CanDraw() || color.a <= 0.f || points.size() < 2 || width <= 0.f) return;
    std::vector<Vec2> p(points.begin(), points.end());
    if (space == Space::World) {
        for (Vec2& v : p) v = WorldToPixels(v);
        width *= Height() / (2.f * worldView_.orthographicSize);
    }
    SDL_Color col = ToSdl(color);
    float hw = width * 0.5f;
    if (!std::isfinite(hw) || hw > 4096.f) return;
    Rect box{-hw - 64.f, -hw - 64.f, Width() + 2 * hw + 128.f, Height() + 2 * hw + 128.f};
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        Vec2 a = p[i], b = p[i + 1];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        if (!ClipSegment(a, b, box)) continue;
        Vec2 d = (b - a).Normalized();
        if (d.SqrLength() == 0.f) continue;
        Vec2 n{-d.y * hw, d.x * hw};
        Vec2 q[4] = {a + n, a - n, b - n, b + n};
        Vec2 uv[4] = {};
        m.AddQuad(q, uv, col);
    }
    m.FlushGeometry(nullptr);
    // Round joins where segments meet.
    if (width > 2.f) {
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            if (InGeometryRange(&p[i], 1)) m.DrawCircleTex(p[i], hw, color);
        }
    }
}

TextMetrics SdlRenderer::MeasureText(const TextDraw& draw) {
    float scale = 1.f;
    float maxWidth = draw.wrap ? draw.rect.width : 0.f;
    if (draw.space == Space::World) {
        scale = Height() / (2.f * worldView_.orthographicSize);
        maxWidth *= scale;
    }
    const TextLayout& l = impl_->Layout(draw, scale, maxWidth);
    return {l.width / scale, l.height / scale, static_cast<int>(l.lines.size())};
}

void SdlRenderer::DrawText(const TextDraw& draw) {
    Impl& m = *impl_;
    if (!m.CanDraw() || draw.text.empty()) return;
    Rect box = draw.rect;
    float scale = 1.f;
    if (draw.space == Space::World) {
        scale = Height() / (2.f * worldView_.orthographicSize);
        Vec2 tl = WorldToPixels({draw.rect.x, draw.rect.y + draw.rect.height});
        box = Rect{tl.x, tl.y, draw.rect.width * scale, draw.rect.height * scale};
    }
    const TextLayout& layout = m.Layout(draw, scale, draw.wrap ? box.width : 0.f);
    float y = box.y;
    if (draw.valign == TextVAlign::Middle) y += (box.height - layout.height) * 0.5f;
    else if (draw.valign == TextVAlign::Bottom) y += box.height - layout.height;
    for (const LaidLine& line : layout.lines) {
        float x = box.x;
        if (draw.align == TextAlign::Center) x += (box.width - line.width) * 0.5f;
        else if (draw.align == TextAlign::Right) x += box.width - line.width;
        for (const LaidPiece& piece : line.pieces) {
            if (piece.color.a <= 0.f) continue;
            int w = 0, h = 0;
            const soft::Bitmap* bmp = nullptr;
            SDL_Texture* t = m.TextTexture(piece, &w, &h, &bmp);
            if (!t) continue;
            // Baselines line up across sizes.
            SDL_Rect d{Px(x + piece.x), Px(y + line.ascent - piece.ascent), w, h};
            if (m.Soft() && bmp) {
                m.Direct();
                m.queue.Blit(m.ClipInts(), *bmp, {0, 0, bmp->width, bmp->height}, {d.x, d.y, d.w, d.h},
                           Impl::SoftTint(piece.color));
                continue;
            }
            m.Tint(t, piece.color);
            SDL_RenderCopy(m.r, t, nullptr, &d);
        }
        y += line.height;
    }
}

TextureHandle SdlRenderer::CreateTexture(int width, int height, std::span<const uint8_t> rgba) {
    Impl& m = *impl_;
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        Log::Error("[Render] texture data does not match its size");
        return {};
    }
    m.FlushSoft();  // the texture list may move
    SDL_Texture* t = m.Upload(width, height, rgba);
    if (!t) return {};
    Impl::Tex entry{t, width, height, {}, m.nextStamp++};
    if (m.Soft()) entry.bmp = soft::FromRgba(rgba, width, height);
    uint32_t id;
    if (!m.freeIds.empty()) {
        id = m.freeIds.back();
        m.freeIds.pop_back();
        m.textures[id - 1] = std::move(entry);
    } else {
        m.textures.push_back(std::move(entry));
        id = static_cast<uint32_t>(m.textures.size());
    }
    return TextureHandle{id};
}

void SdlRenderer::DestroyTexture(TextureHandle texture) {
    Impl& m = *impl_;
    if (!texture.IsValid() || texture.id > m.textures.size() || !m.textures[texture.id - 1].tex) return;
    m.FlushSoft();
    SDL_DestroyTexture(m.textures[texture.id - 1].tex);
    m.textures[texture.id - 1] = {};
    m.freeIds.push_back(texture.id);
}

Vec2 SdlRenderer::TextureSize(TextureHandle texture) const {
    const Impl& m = *impl_;
    if (!texture.IsValid() || texture.id > m.textures.size() || !m.textures[texture.id - 1].tex) return {};
    const auto& t = m.textures[texture.id - 1];
    return {static_cast<float>(t.w), static_cast<float>(t.h)};
}

std::vector<uint8_t> SdlRenderer::ReadPixels() const {
    const Impl& m = *impl_;
    if (!m.framesDone) return {};
    if (!m.surface && m.frameTarget && !m.inFrame) {
        std::vector<uint8_t> out(static_cast<size_t>(m.width) * m.height * 4);
        SDL_SetRenderTarget(m.r, m.frameTarget);
        int rc = SDL_RenderReadPixels(m.r, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), m.width * 4);
        SDL_SetRenderTarget(m.r, nullptr);
        if (rc != 0) {
            Log::Error(std::string("[Render] cannot read the frame: ") + SDL_GetError());
            return {};
        }
        return out;
    }
    if (!m.surface) return m.capture;
    std::vector<uint8_t> out(static_cast<size_t>(m.width) * m.height * 4);
    SDL_LockSurface(m.surface);
    for (int y = 0; y < m.height; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(m.surface->pixels) + static_cast<size_t>(y) * m.surface->pitch);
        uint8_t* o = &out[static_cast<size_t>(y) * m.width * 4];
        for (int x = 0; x < m.width; ++x) {
            Uint32 v = row[x];
            o[x * 4 + 0] = static_cast<uint8_t>(v >> 16);
            o[x * 4 + 1] = static_cast<uint8_t>(v >> 8);
            o[x * 4 + 2] = static_cast<uint8_t>(v);
            o[x * 4 + 3] = m.softWindow ? 255 : static_cast<uint8_t>(v >> 24);
        }
    }
    SDL_UnlockSurface(m.surface);
    return out;
}

Color SdlRenderer::PixelAt(int x, int y) const {
    const Impl& m = *impl_;
    if (x < 0 || y < 0 || x >= m.width || y >= m.height || !m.framesDone) return Color::Clear();
    if (!m.surface) return Renderer::PixelAt(x, y);
    SDL_LockSurface(m.surface);
    Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(m.surface->pixels) + static_cast<size_t>(y) * m.surface->pitch)[x];
    SDL_UnlockSurface(m.surface);
    return Color::FromBytes(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF),
                            static_cast<int>(v >> 24));
}

bool SdlRenderer::SavePng(const std::filesystem::path& path) const {
    Image img;
    img.width = impl_->width;
    img.height = impl_->height;
    img.rgba = ReadPixels();
    if (img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
        Log::Error("[Render] no frame to save to " + path.string());
        return false;
    }
    return img.SavePng(path);
}

}  // namespace engine
