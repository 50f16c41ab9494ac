#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/image/Texture2D.h"
#include "platform/engine/render/Renderer.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Image;

// The drawing back end on an SDL renderer: a window's, or a software renderer drawing into a
// surface of its own (offscreen snapshots). The design area is letterboxed into the output
// and y is flipped (world y grows upwards). A command joins the latest pending batch with
// its texture, blend, look and clip when nothing drawn after that batch overlaps it, so what
// overlaps keeps the painter's order; each batch is one geometry call at the frame's end.
// Textures are uploaded on first use, again (before the next drawing) when their revision
// grew, and freed with their Texture2D, when the screen changes, or when only their cache has
// held them for a second of frames (uploaded again from the picture when next drawn). Text arrives as triangles like any picture. A picture
// that cannot be drawn shows in magenta and is reported once.
// Main thread only; callers: the Director's draw phase, the desktop app, tests, benchmarks.
class SdlRenderer : public Renderer, private Texture2D::Observer {
public:
    // Draws into `target`, which the caller keeps alive for as long as this renderer.
    SdlRenderer(SDL_Renderer* target, Size design);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // A software renderer on a width x height surface it owns; null, with `error` set, when
    // SDL refuses. Needs no display.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height, Size design, std::string* error = nullptr);

    void beginFrame() override;
    void endFrame() override;
    void submit(const DrawCommand& command) override;
    float pixelsPerPoint() const override { return viewport_.scale; }
    void releaseTextures() override;
    // Frames a picture only its cache holds stays uploaded undrawn (see releaseUnheld).
    static constexpr uint64_t kIdleFrames = 60;

    // Where the design area lands in the output: `scale` pixels per point, offset by the bars.
    struct Viewport {
        float x = 0, y = 0, scale = 1;
        int outputWidth = 0, outputHeight = 0;
    };
    const Viewport& viewport() const { return viewport_; }
    Size getDesignSize() const { return design_; }
    // Output pixel (y down, from the top-left corner) to world point.
    Vec2 toWorld(float px, float py) const;

    struct Stats {
        int commands = 0;
        int drawCalls = 0;       // geometry calls after batching
        int textureUploads = 0;  // pictures (and their grey looks) uploaded, or uploaded again, this frame
        size_t vertices = 0;
    };
    const Stats& lastFrame() const { return last_; }
    // Off: every command gets its own geometry call (to measure what batching saves).
    void setBatching(bool on) { batching_ = on; }
    size_t uploadedTextureCount() const { return uploaded_.size(); }

    // The output as drawn so far (RGBA8).
    bool readPixels(Image& out, std::string* error = nullptr);
    // Writes the output as a PNG file; false with `error` when it cannot be written.
    bool saveSnapshot(const std::string& path, std::string* error = nullptr);
    SDL_Renderer* target() const { return target_; }

private:
    struct Uploaded {
        SDL_Texture* normal = nullptr;
        SDL_Texture* grey = nullptr;
        uint64_t revision = 0;  // of the picture uploaded
        bool linear = true;
        bool broken = false;
        bool stale = false;  // listed in stale_
        uint64_t drawnInFrame = 0;  // framesBegun() when last drawn
    };
    struct BatchKey {
        SDL_Texture* texture = nullptr;
        int blend = 0;  // SDL_BlendMode
        int clip[4] = {0, 0, 0, 0};
        bool operator==(const BatchKey& o) const;
    };

    // Every kIdleFrames frames: frees the uploads of textures that went undrawn that long and
    // that nothing but one owner holds, the texture cache keeping a picture whose sprites are
    // gone (a thumbnail faded out); a popup that holds its pictures keeps them uploaded.
    void releaseUnheld();
    void textureDestroyed(const Texture2D* texture) override;
    SDL_Texture* textureFor(const DrawCommand& command);
    SDL_Texture* placeholder();
    // Uploads the pictures of the textures in `stale_` again.
    void refreshStale();
    void reportBroken(const std::string& what, const std::string& why);
    // Points the open batch at one for this state that the command (`box`, output pixels)
    // may join without changing what is on top: the latest with the same state, when nothing
    // drawn after it overlaps the box; else a new one. False when the clip leaves nothing visible.
    bool useBatch(SDL_Texture* texture, const BlendFunc& blend, const Rect& box);
    // Draws every pending batch in order.
    void flush();
    struct Batch;
    // Blends an untextured batch onto the offscreen output through the scratch surface; false
    // when that cannot be made (the batch is then drawn the usual way).
    bool blendFills(const Batch& batch, const SDL_Rect& clip);
    Rect pixelBox(const Rect& world) const;
    void appendTriangles(const DrawCommand& command, SDL_Texture* texture);
    static bool isTurnedQuad(const Vertex* v, int a, int b, int c);
    // Adds triangle (a, b, c) of the open batch's vertices; with `split`, cut into pieces small
    // enough for the software rasteriser's 32-bit arithmetic.
    void addTriangle(int a, int b, int c, bool split, int depth = 0);
    Vec2 toPixels(const Vec2& world) const {
        return Vec2(viewport_.x + world.x * viewport_.scale, viewport_.y + (design_.height - world.y) * viewport_.scale);
    }

    SDL_Renderer* target_;
    bool software_ = false;
    bool batching_ = true;
    SDL_Surface* ownSurface_ = nullptr;  // offscreen only
    SDL_Renderer* ownRenderer_ = nullptr;
    SDL_Surface* scratchSurface_ = nullptr;  // offscreen only: see blendFills
    SDL_Renderer* scratch_ = nullptr;
    SDL_Surface* scratchViews_[4] = {};  // the scratch pixels as the source of each blend mode
    Size design_;
    Viewport viewport_;
    std::unordered_map<const Texture2D*, Uploaded> uploaded_;
    // Uploaded textures whose picture changed since: uploaded again once, just before the
    // pending batches are drawn (they only gain content within a frame, as atlas pages do).
    std::vector<const Texture2D*> stale_;
    SDL_Texture* placeholder_ = nullptr;
    std::unordered_set<std::string> reported_;

    // Batches waiting to be drawn, in drawing order: the first `pending_` of a pool whose
    // buffers are emptied, not freed, so a warm frame allocates nothing.
    struct Batch {
        BatchKey key;
        Rect box;  // output pixels covered by what it holds
        std::vector<Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Batch> batches_;
    size_t pending_ = 0;
    Batch* open_ = nullptr;
    Stats current_, last_;
};

}  // namespace engine
