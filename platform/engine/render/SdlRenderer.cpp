// SdlRenderer: viewport and frame, textures (upload, grey look, placeholder, changed
// pictures), batching, triangles, read-back.
#include "platform/engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/engine/image/Image.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/render/DrawUtils.h"

namespace engine {

namespace {

// Pictures are straight alpha (as decoded), so both alpha blends draw as SDL's blend; a
// destination factor of one adds. SDL's software renderer knows no other modes.
SDL_BlendMode blendMode(const BlendFunc& b) {
    // The destination is tested first, so a source and destination factor of One means adding, not
    // overwriting.
    if (b.dst == BlendFunc::One) return SDL_BLENDMODE_ADD;
    if (b.src == BlendFunc::One && b.dst == BlendFunc::Zero) return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

std::vector<unsigned char> greyPixels(const Image& image) {
    std::vector<unsigned char> grey(image.getData(), image.getData() + image.getDataLen());
    for (size_t i = 0; i + 3 < grey.size(); i += 4) grey[i] = grey[i + 1] = grey[i + 2] = luminance(grey[i], grey[i + 1], grey[i + 2]);
    return grey;
}

SDL_Texture* createTexture(SDL_Renderer* target, const unsigned char* rgba, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    // Pixels are expected as tightly packed rows of four bytes. A texture that cannot be filled is
    // destroyed, so callers get either a complete texture or null.
    if (SDL_UpdateTexture(t, nullptr, rgba, w * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

}  // namespace

// --- viewport and frame ---

SdlRenderer::SdlRenderer(SDL_Renderer* target, Size design)
    : target_(target), design_(design) {
    Texture2D::addObserver(this);
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    Texture2D::removeObserver(this);
    for (auto& kv : uploaded_) {
        if (kv.second.normal) SDL_DestroyTexture(kv.second.normal);
        if (kv.second.grey) SDL_DestroyTexture(kv.second.grey);
    }
    if (placeholder_) SDL_DestroyTexture(placeholder_);
    for (SDL_Surface* view : scratchViews_)
        if (view) SDL_FreeSurface(view);
    if (scratch_) SDL_DestroyRenderer(scratch_);
    if (scratchSurface_) SDL_FreeSurface(scratchSurface_);
    if (ownRenderer_) SDL_DestroyRenderer(ownRenderer_);
    if (ownSurface_) SDL_FreeSurface(ownSurface_);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height, Size design, std::string* error) {
    // Sizes are checked before anything is allocated; a rejected one returns null with the reason
    // in error, if the caller passed one.
    if (width <= 0 || height <= 0 || width > Image::kMaxDimension || height > Image::kMaxDimension) {
        if (error) *error = "offscreen size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        if (error) *error = std::string("software renderer: ") + SDL_GetError();
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    auto r = std::make_unique<SdlRenderer>(renderer, design);
    // A renderer passed to the constructor is borrowed. Here the surface and the renderer are
    // handed over, so the destructor frees both.
    r->ownSurface_ = surface;
    r->ownRenderer_ = renderer;
    return r;
}

Vec2 SdlRenderer::toWorld(float px, float py) const {
    // Undoes the viewport: the bars are subtracted, the scale divided out and y flipped. With a
    // 1920 x 1080 design on a 1920 x 1200 output, the scale is 1 and the top bar 60, so pixel (0,
    // 60) is world (0, 1080). A scale of zero counts as 1 to avoid dividing by it.
    float s = viewport_.scale > 0 ? viewport_.scale : 1;
    return Vec2((px - viewport_.x) / s, design_.height - (py - viewport_.y) / s);
}

void SdlRenderer::beginFrame() {
    Renderer::beginFrame();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(target_, &w, &h);
    viewport_.outputWidth = w;
    viewport_.outputHeight = h;
    if (design_.width > 0 && design_.height > 0 && w > 0 && h > 0) {
        viewport_.scale = std::min(float(w) / design_.width, float(h) / design_.height);
        viewport_.x = (float(w) - design_.width * viewport_.scale) / 2;
        viewport_.y = (float(h) - design_.height * viewport_.scale) / 2;
    }
    // Anything submitted outside a frame is dropped, as the clear would hide it anyway.
    for (size_t i = 0; i < pending_; ++i) {
        batches_[i].vertices.clear();
        batches_[i].indices.clear();
    }
    pending_ = 0;
    open_ = nullptr;
    if (framesBegun() % kIdleFrames == 0) releaseUnheld();
    SDL_RenderSetClipRect(target_, nullptr);
    SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
    SDL_RenderClear(target_);
    current_ = Stats();
}

void SdlRenderer::endFrame() {
    flush();
    last_ = current_;
}

// --- textures ---

void SdlRenderer::textureDestroyed(const Texture2D* texture) {
    // A lookup with find leaves no entry behind for a texture that was never uploaded, and such a
    // texture causes no flush.
    auto it = uploaded_.find(texture);
    if (it == uploaded_.end()) return;
    // Pending batches may hold the texture: they are drawn (with its latest picture) before it goes.
    flush();
    if (it->second.normal) SDL_DestroyTexture(it->second.normal);
    if (it->second.grey) SDL_DestroyTexture(it->second.grey);
    uploaded_.erase(it);
}

void SdlRenderer::releaseUnheld() {
    for (auto it = uploaded_.begin(); it != uploaded_.end();) {
        const Uploaded& up = it->second;
        // One reference: the cache's, or the owner's that draws it every frame (a glyph page).
        if (up.broken || up.stale || framesBegun() - up.drawnInFrame < kIdleFrames || it->first->getReferenceCount() > 1) {
            ++it;
            continue;
        }
        if (up.normal) SDL_DestroyTexture(up.normal);
        if (up.grey) SDL_DestroyTexture(up.grey);
        it = uploaded_.erase(it);
    }
}

void SdlRenderer::releaseTextures() {
    flush();
    stale_.clear();
    for (auto& kv : uploaded_) {
        if (kv.second.normal) SDL_DestroyTexture(kv.second.normal);
        if (kv.second.grey) SDL_DestroyTexture(kv.second.grey);
    }
    uploaded_.clear();
}

void SdlRenderer::refreshStale() {
    for (const Texture2D* texture : stale_) {
        Uploaded& up = uploaded_[texture];
        up.stale = false;
        const Image* image = texture->getImage();
        up.revision = texture->getRevision();
        if (!image || !up.normal) continue;
        SDL_UpdateTexture(up.normal, nullptr, image->getData(), image->getWidth() * 4);
        ++current_.textureUploads;
        if (up.grey) {
            std::vector<unsigned char> grey = greyPixels(*image);
            SDL_UpdateTexture(up.grey, nullptr, grey.data(), image->getWidth() * 4);
            ++current_.textureUploads;
        }
        image->releasePixels();
    }
    stale_.clear();
}

SDL_Texture* SdlRenderer::placeholder() {
    if (!placeholder_) {
        const unsigned char magenta[4 * 4] = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
        // Made on first need and kept. If SDL cannot create it, the result is null, the quad is
        // drawn in its plain vertex colour, and the next call tries again.
        placeholder_ = createTexture(target_, magenta, 2, 2);
    }
    return placeholder_;
}

void SdlRenderer::reportBroken(const std::string& what, const std::string& why) {
    // The set remembers names already reported, so a broken picture drawn in each frame warns
    // once.
    if (!reported_.insert(what).second) return;
    std::fprintf(stderr, "warning: picture '%s' cannot be drawn (%s); shown in magenta\n", what.c_str(), why.c_str());
}

SDL_Texture* SdlRenderer::textureFor(const DrawCommand& command) {
    const Texture2D* texture = command.texture;
    Uploaded& up = uploaded_[texture];
    up.drawnInFrame = framesBegun();
    // Named only when something is wrong: the usual path builds no text.
    auto nameOf = [&] {
        std::string name = texture->getPath().empty() ? std::string(command.what) : texture->getPath();
        return name.empty() ? std::string("unnamed") : name;
    };
    if (up.broken) {
        reportBroken(nameOf(), "not loaded");
        return placeholder();
    }
    const Image* image = texture->getImage();
    if (!up.normal) {
        if (!image || !image->isValid()) {
            up.broken = true;
            reportBroken(nameOf(), "no picture");
            return placeholder();
        }
        up.normal = createTexture(target_, image->getData(), image->getWidth(), image->getHeight());
        if (!up.normal) {
            up.broken = true;
            reportBroken(nameOf(), SDL_GetError());
            return placeholder();
        }
        ++current_.textureUploads;
        up.revision = texture->getRevision();
        image->releasePixels();  // SDL holds its own copy now
        up.linear = !texture->isLinearFilter();  // forces the scale mode below
    }
    if (up.revision != texture->getRevision() && !up.stale) {
        up.stale = true;
        stale_.push_back(texture);
    }
    if (up.linear != texture->isLinearFilter()) {
        up.linear = texture->isLinearFilter();
        SDL_ScaleMode mode = up.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        SDL_SetTextureScaleMode(up.normal, mode);
        if (up.grey) SDL_SetTextureScaleMode(up.grey, mode);
    }
    if (command.look != ShaderLook::Greyscale) return up.normal;
    if (!up.grey) {
        std::vector<unsigned char> grey = greyPixels(*image);
        image->releasePixels();
        up.grey = createTexture(target_, grey.data(), image->getWidth(), image->getHeight());
        if (!up.grey) return up.normal;
        SDL_SetTextureScaleMode(up.grey, up.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        ++current_.textureUploads;
    }
    return up.grey;
}

// --- batching ---

bool SdlRenderer::BatchKey::operator==(const BatchKey& o) const {
    // Clips are compared in whole output pixels, so two scissors that round to the same rectangle
    // can share a batch.
    return texture == o.texture && blend == o.blend && clip[0] == o.clip[0] && clip[1] == o.clip[1] &&
           clip[2] == o.clip[2] && clip[3] == o.clip[3];
}

namespace {
// How far back a command looks for a batch to join; beyond it, a new batch is cheaper than the search.
constexpr size_t kLookBack = 32;
// Pending batches drawn at once when there are this many.
constexpr size_t kMaxPending = 4096;
}  // namespace

Rect SdlRenderer::pixelBox(const Rect& world) const {
    // World y grows upwards and output y downwards, so the world's top-left corner becomes the
    // origin here and the size stays positive.
    Vec2 a = toPixels(Vec2(world.getMinX(), world.getMaxY())), b = toPixels(Vec2(world.getMaxX(), world.getMinY()));
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

// Chooses the batch for the coming vertices and leaves it in open_, where the append methods
// write. The box is in output pixels and is used to detect overlap. False means that the clip
// leaves nothing to draw, and open_ is then not set for this command.
bool SdlRenderer::useBatch(SDL_Texture* texture, const BlendFunc& blend, const Rect& box) {
    // Everything is clipped to the design area, so nothing spills into the letterbox bars.
    Rect area(0, 0, design_.width, design_.height);
    Rect clip = hasScissor() ? currentScissor().intersection(area) : area;
    if (clip.isEmpty()) return false;
    BatchKey key;
    key.texture = texture;
    key.blend = int(blendMode(blend));
    Vec2 a = toPixels(Vec2(clip.getMinX(), clip.getMaxY())), b = toPixels(Vec2(clip.getMaxX(), clip.getMinY()));
    key.clip[0] = int(std::lround(a.x));
    key.clip[1] = int(std::lround(a.y));
    // The edges are rounded and the size derived from them, so neighbouring clips share an edge
    // without a gap. Edges at 10.4 and 20.6 become 10 and 21, which is 11 wide, while rounding the
    // width of 10.2 would give 10.
    key.clip[2] = int(std::lround(b.x)) - key.clip[0];
    key.clip[3] = int(std::lround(b.y)) - key.clip[1];
    // A clip thinner than a pixel can round to nothing.
    if (key.clip[2] <= 0 || key.clip[3] <= 0) return false;
    if (open_ && open_->key == key && batching_) {
        open_->box = open_->box.unionWithRect(box);
        return true;
    }
    if (batching_) {
        // Walks back from the newest batch. Joining an older batch draws the command before the
        // ones passed over, so the walk ends at the first of them whose box it overlaps.
        for (size_t n = 0; n < pending_ && n < kLookBack; ++n) {
            Batch& candidate = batches_[pending_ - 1 - n];
            if (candidate.key == key) {
                open_ = &candidate;
                open_->box = open_->box.unionWithRect(box);
                return true;
            }
            if (candidate.box.intersectsRect(box)) break;  // it would end up under this one
        }
    }
    if (pending_ >= kMaxPending) flush();
    // Slots beyond pending_ are left from earlier flushes and are reused with their buffers.
    // Growing has to happen before the address is taken, since it may move the batches.
    if (pending_ == batches_.size()) batches_.emplace_back();
    open_ = &batches_[pending_++];
    open_->key = key;
    open_->box = box;
    return true;
}

void SdlRenderer::flush() {
    refreshStale();
    for (size_t i = 0; i < pending_; ++i) {
        Batch& batch = batches_[i];
        if (!batch.indices.empty()) {
            SDL_Rect clip{batch.key.clip[0], batch.key.clip[1], batch.key.clip[2], batch.key.clip[3]};
            SDL_RenderSetClipRect(target_, &clip);
            auto mode = SDL_BlendMode(batch.key.blend);
            if (!batch.key.texture && mode != SDL_BLENDMODE_NONE && ownSurface_ && blendFills(batch, clip)) {
                ++current_.drawCalls;
                current_.vertices += batch.vertices.size();
                batch.vertices.clear();
                batch.indices.clear();
                continue;
            }
            if (batch.key.texture) SDL_SetTextureBlendMode(batch.key.texture, mode);
            else SDL_SetRenderDrawBlendMode(target_, mode);
            // engine::Vertex is read in place: position, colour (r, g, b, a bytes like SDL_Color), uv.
            const Vertex* v = batch.vertices.data();
            SDL_RenderGeometryRaw(target_, batch.key.texture, &v->position.x, int(sizeof(Vertex)),
                                  reinterpret_cast<const SDL_Color*>(&v->color), int(sizeof(Vertex)),
                                  batch.key.texture ? &v->uv.x : nullptr, int(sizeof(Vertex)), int(batch.vertices.size()),
                                  batch.indices.data(), int(batch.indices.size()), int(sizeof(int)));
            ++current_.drawCalls;
            current_.vertices += batch.vertices.size();
        }
        batch.vertices.clear();
        batch.indices.clear();
    }
    pending_ = 0;
    open_ = nullptr;
}

// SDL's software renderer blends an untextured triangle through a surface of the triangle's
// box that it makes and frees for every triangle (a full-screen dim layer: two 3.5 MiB
// allocations a frame at 1280 x 720). The same steps on a scratch surface kept from frame to
// frame: each triangle drawn unblended into cleared scratch pixels, which are then blended onto
// the output with the same blit, so the picture is the same to the bit.
bool SdlRenderer::blendFills(const Batch& batch, const SDL_Rect& clip) {
    if (!scratchSurface_) {
        const Uint32 format = ownSurface_->format->Amask ? ownSurface_->format->format : Uint32(SDL_PIXELFORMAT_ARGB8888);
        scratchSurface_ = SDL_CreateRGBSurfaceWithFormat(0, ownSurface_->w, ownSurface_->h, 32, format);
        scratch_ = scratchSurface_ ? SDL_CreateSoftwareRenderer(scratchSurface_) : nullptr;
        if (!scratch_) {
            if (scratchSurface_) SDL_FreeSurface(scratchSurface_);
            scratchSurface_ = nullptr;
            return false;
        }
        SDL_SetRenderDrawBlendMode(scratch_, SDL_BLENDMODE_NONE);
    }
    const auto mode = SDL_BlendMode(batch.key.blend);
    // A surface over the scratch pixels per blend mode: changing a surface's mode makes SDL map
    // its blit again, which allocates.
    const size_t slot = mode == SDL_BLENDMODE_BLEND ? 0 : mode == SDL_BLENDMODE_ADD ? 1 : mode == SDL_BLENDMODE_MOD ? 2 : 3;
    SDL_Surface*& view = scratchViews_[slot];
    if (!view) {
        view = SDL_CreateRGBSurfaceWithFormatFrom(scratchSurface_->pixels, scratchSurface_->w, scratchSurface_->h, 32,
                                                  scratchSurface_->pitch, scratchSurface_->format->format);
        if (!view) return false;
        SDL_SetSurfaceBlendMode(view, mode);
    }
    // What is queued lands on the output before these pixels are blended onto it.
    SDL_RenderFlush(target_);
    SDL_RenderSetClipRect(scratch_, &clip);
    SDL_Rect outputClip;
    SDL_GetClipRect(ownSurface_, &outputClip);
    SDL_SetClipRect(ownSurface_, &clip);
    const Uint32 clear = mode == SDL_BLENDMODE_MOD ? SDL_MapRGBA(scratchSurface_->format, 255, 255, 255, 255) : 0;
    const Vertex* v = batch.vertices.data();
    const SDL_Rect whole{0, 0, scratchSurface_->w, scratchSurface_->h};
    for (size_t q = 0; q + 2 < batch.indices.size(); q += 3) {
        const int* tri = &batch.indices[q];
        float x0 = v[tri[0]].position.x, x1 = x0, y0 = v[tri[0]].position.y, y1 = y0;
        for (int k = 1; k < 3; ++k) {
            x0 = std::min(x0, v[tri[k]].position.x);
            x1 = std::max(x1, v[tri[k]].position.x);
            y0 = std::min(y0, v[tri[k]].position.y);
            y1 = std::max(y1, v[tri[k]].position.y);
        }
        // A pixel wider than the triangle on every side: what lies outside it stays clear,
        // and clear pixels blend to nothing.
        const int bx = int(std::floor(std::max(x0, -1e6f))) - 1, by = int(std::floor(std::max(y0, -1e6f))) - 1;
        const SDL_Rect wide{bx, by, int(std::ceil(std::min(x1, 1e6f))) + 1 - bx, int(std::ceil(std::min(y1, 1e6f))) + 1 - by};
        SDL_Rect onSurface, box;
        if (!SDL_IntersectRect(&wide, &whole, &onSurface) || !SDL_IntersectRect(&onSurface, &clip, &box)) continue;
        SDL_FillRect(scratchSurface_, &box, clear);
        SDL_RenderGeometryRaw(scratch_, nullptr, &v->position.x, int(sizeof(Vertex)),
                              reinterpret_cast<const SDL_Color*>(&v->color), int(sizeof(Vertex)), nullptr, 0,
                              int(batch.vertices.size()), tri, 3, int(sizeof(int)));
        SDL_RenderFlush(scratch_);
        SDL_Rect to = box;
        SDL_BlitSurface(view, &box, ownSurface_, &to);
    }
    SDL_SetClipRect(ownSurface_, &outputClip);
    return true;
}

// --- commands ---

void SdlRenderer::submit(const DrawCommand& command) {
    ++current_.commands;
    if (command.vertices.empty()) return;
    SDL_Texture* texture = command.texture ? textureFor(command) : nullptr;
    // What the triangles cover, from the vertices themselves (a command's bounds are advisory).
    float x0 = command.vertices[0].position.x, x1 = x0, y0 = command.vertices[0].position.y, y1 = y0;
    for (const Vertex& v : command.vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    if (!useBatch(texture, command.blend, pixelBox(Rect(x0, y0, x1 - x0, y1 - y0)))) return;
    appendTriangles(command, texture);
}

void SdlRenderer::appendTriangles(const DrawCommand& command, SDL_Texture* texture) {
    std::vector<Vertex>& vertices_ = open_->vertices;
    // The command's indices start at 0, while the batch may already hold vertices. After one
    // earlier quad, base is 4 and the indices 0, 1, 2 become 4, 5, 6.
    int base = int(vertices_.size());
    // A grey texture keeps a tint's colour, so the tint is greyed as well.
    bool grey = command.look == ShaderLook::Greyscale;
    for (const Vertex& v : command.vertices) {
        Vertex p = v;
        // Batches hold output pixels, because the command's world points are converted once here
        // and SDL is given no transform.
        p.position = toPixels(v.position);
        if (grey) p.color = greyOf(v.color);
        vertices_.push_back(p);
    }
    int n = int(command.vertices.size());
    const bool split = software_ && texture;
    if (command.indices.empty()) {
        // Without indices, three vertices in a row make one triangle; seven vertices give two, and
        // the seventh is not used.
        for (int i = 0; i + 2 < n; i += 3) addTriangle(base + i, base + i + 1, base + i + 2, split);
        return;
    }
    const Span<uint16_t>& idx = command.indices;
    for (size_t q = 0; q + 2 < idx.size(); q += 3) {
        if (idx[q] >= n || idx[q + 1] >= n || idx[q + 2] >= n) continue;  // a stray index: that triangle only
        // Recognises two triangles that form a quad in the order 0, 1, 2, 0, 2, 3, as appendQuad
        // writes it. The index of the fourth corner is the one not yet checked against n, so that
        // is done before it is read.
        if (software_ && texture && q + 5 < idx.size() && idx[q + 3] == idx[q] && idx[q + 4] == idx[q + 2] &&
            idx[q + 5] < n && isTurnedQuad(&vertices_[size_t(base)], idx[q], idx[q + 1], idx[q + 2])) {
            // SDL's software renderer copies an upright quad as a rectangle, which loses a
            // picture turned by a quarter: a centre vertex keeps it four plain triangles.
            int corners[4] = {base + idx[q], base + idx[q + 1], base + idx[q + 2], base + idx[q + 5]};
            Vertex centre = vertices_[size_t(corners[0])];
            // Corners 0 and 2 lie on a diagonal, so halfway between them is the centre of the
            // quad, in position as well as in texture coordinates.
            centre.position = (vertices_[size_t(corners[0])].position + vertices_[size_t(corners[2])].position) * 0.5f;
            centre.uv = (vertices_[size_t(corners[0])].uv + vertices_[size_t(corners[2])].uv) * 0.5f;
            int mid = int(vertices_.size());
            vertices_.push_back(centre);
            // The four triangles are 0-1-m, 1-2-m, 2-3-m and 3-0-m, which keep the winding of the
            // quad.
            for (int k = 0; k < 4; ++k) addTriangle(corners[k], corners[(k + 1) % 4], mid, split);
            // Skips the quad's second triangle; the loop's own step skips the first.
            q += 3;
            continue;
        }
        addTriangle(base + int(idx[q]), base + int(idx[q + 1]), base + int(idx[q + 2]), split);
    }
}

namespace {
// Longest triangle edge, in output pixels, that SDL's software rasteriser gets right with a
// texture: it multiplies the doubled area by texel coordinates in 32 bits, so a full-screen
// background (or the map under the battle) would come out smeared or crash inside SDL.
constexpr float kMaxSoftwareEdge = 256;
// Bounds the recursion for huge coordinates; a triangle at this depth is emitted as it is.
constexpr int kMaxSplits = 24;
}  // namespace

// Adds one triangle to the open batch, halving it while an edge is too long. A right triangle with
// corners (0, 0), (400, 0), (0, 100) is cut first at (200, 50) on its 412 pixel edge, and the half
// that still has the 400 pixel edge is cut at (200, 0). Three triangles result, with no edge above
// 207. Corners are passed as indices, because adding a vertex may move the array.
void SdlRenderer::addTriangle(int a, int b, int c, bool split, int depth) {
    std::vector<Vertex>& v = open_->vertices;
    if (split && depth < kMaxSplits) {
        auto length2 = [&v](int i, int j) {
            Vec2 d = v[size_t(i)].position - v[size_t(j)].position;
            return d.x * d.x + d.y * d.y;
        };
        const float ab = length2(a, b), bc = length2(b, c), ca = length2(c, a);
        const float longest = std::max(ab, std::max(bc, ca));
        // Squared lengths are compared, so no square root is needed: the limit is 256 * 256 =
        // 65536.
        if (longest > kMaxSoftwareEdge * kMaxSoftwareEdge) {
            // Halve the longest edge (i, j); k is the opposite corner; the winding is kept.
            int i = a, j = b, k = c;
            if (longest == bc) i = b, j = c, k = a;
            else if (longest == ca) i = c, j = a, k = b;
            const Vertex p = v[size_t(i)], q = v[size_t(j)];
            Vertex m;
            m.position = (p.position + q.position) * 0.5f;
            m.uv = (p.uv + q.uv) * 0.5f;
            // The channels are added as int, so 255 + 255 does not wrap before it is halved.
            m.color = Color4B(uint8_t((p.color.r + q.color.r) / 2), uint8_t((p.color.g + q.color.g) / 2),
                              uint8_t((p.color.b + q.color.b) / 2), uint8_t((p.color.a + q.color.a) / 2));
            const int mid = int(v.size());
            v.push_back(m);
            addTriangle(i, mid, k, split, depth + 1);
            addTriangle(mid, j, k, split, depth + 1);
            return;
        }
    }
    std::vector<int>& out = open_->indices;
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// An upright quad whose picture runs across it: the edge from its first to its second corner
// is level on screen while the picture moves along v (or upright while it moves along u).
bool SdlRenderer::isTurnedQuad(const Vertex* v, int a, int b, int c) {
    constexpr float eps = 1e-4f;
    const Vertex &p = v[a], &q = v[b], &r = v[c];
    auto level = [](const Vertex& s, const Vertex& t) { return std::fabs(s.position.y - t.position.y) < 0.01f; };
    auto upright = [](const Vertex& s, const Vertex& t) { return std::fabs(s.position.x - t.position.x) < 0.01f; };
    // A quad counts as upright when its first two edges run along the screen axes, whichever comes
    // first. One turned by another angle is left to the plain path.
    bool aligned = (level(p, q) && upright(q, r)) || (upright(p, q) && level(q, r));
    if (!aligned) return false;
    // In an appendQuad quad the first edge keeps u and changes v. Unturned, that edge is upright
    // and v differs, so the result is false; after a quarter turn it is level with the same u, so
    // it is true.
    return (level(p, q) && std::fabs(p.uv.x - q.uv.x) < eps) || (upright(p, q) && std::fabs(p.uv.y - q.uv.y) < eps);
}

// --- read-back ---

bool SdlRenderer::readPixels(Image& out, std::string* error) {
    flush();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(target_, &w, &h);
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    if (w <= 0 || h <= 0 ||
        SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // The frame is opaque wherever it was cleared; keep it so in the picture.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return out.initWithRawData(std::move(rgba), w, h);
}

bool SdlRenderer::saveSnapshot(const std::string& path, std::string* error) {
    Image frame;
    if (!readPixels(frame, error)) return false;
    std::vector<unsigned char> png = frame.encodePng();
    std::string bytes(png.begin(), png.end());
    // An empty encoding counts as a failure and is tested first, so no empty file is written for
    // it.
    if (png.empty() || !FileUtils::getInstance()->writeStringToFile(bytes, path)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
