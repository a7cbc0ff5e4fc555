#include "Host/SdlDisplay.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Host/HostSettings.h"
#include "Host/TtfFontMetrics.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/Engine/SpriteRenderer.h"
#include "Platform/Engine/Utf8.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/IUIAtlas.h"
#include "Platform/UIKit/Sprite.h"
#include "Platform/UIKit/Texture.h"
#include "Platform/UIKit/UI2DSprite.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UIEventReceiver.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UISprite.h"
#include "Platform/UIKit/UITexture.h"

namespace Host {

namespace {

constexpr const char* kWindowTitle = "launcher-host";
// A sprite renderer whose image is missing still shows where it is, as a tinted box this big.
constexpr double kPlaceholderWidth = 256;
constexpr double kPlaceholderHeight = 128;
// The mouse's left button, as the kit numbers its touches.
constexpr int kLeftMouse = -1;

// Clamps before converting, since a float outside the byte's range has no defined result. The
// added 0.5 rounds to nearest: 0.5 becomes 128.
Uint8 Channel(float value) { return static_cast<Uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A rectangle of the design space: left, bottom, right, top.
struct DesignRect {
    // The y axis points up here, so top is the larger number; ToWindow turns it over for SDL.
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
};

// The right and bottom edges are left out, so a point on the border of two adjoining boxes belongs
// to one of them, and an empty box contains nothing.
bool Contains(const SDL_FRect& r, float x, float y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// A scene-supplied image name becomes a file below the images folder only when it stays there.
bool IsPlainImageName(const std::string& name) {
    // Joining an absolute name to the images folder would drop the folder, and a zero byte would
    // end the name early once it is passed on as a C string.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    // Compares whole path parts, so "icons/a..b" passes while "icons/../b" is refused.
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

// Where the colour markup of a label's text ("[rrggbb]", "[rrggbbaa]", closed by "[-]") changes
// the colour, by byte offset; `hasColour` is false where the text is back to the label's own.
struct ColourMark {
    // The offset of the tag's opening bracket; the colour holds from there until the next mark.
    size_t at = 0;
    bool hasColour = false;
    Color colour;
};

// Gives -1 for anything but a hex digit. ColourMarks tests every character first, so -1 never
// enters its arithmetic.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps the open colours on a stack, so that "[-]" returns to the enclosing one: in
// "[ff0000]a[00ff00]b[-]c[-]d" b is green, c is red again and d has the label's own colour. The
// marks come out in ascending offset order, which the lookup in DrawLabelPass relies on.
std::vector<ColourMark> ColourMarks(std::string_view text) {
    std::vector<ColourMark> marks;
    std::vector<Color> open;
    // The search goes on one byte after the bracket, not after its closing one, so in "[x[ff0000]"
    // the second bracket is still found as a tag.
    for (size_t pos = text.find('['); pos != std::string_view::npos; pos = text.find('[', pos + 1)) {
        const size_t close = text.find(']', pos);
        // With no closing bracket after this one, none can follow for a later one either.
        if (close == std::string_view::npos) break;
        const std::string_view body = text.substr(pos + 1, close - pos - 1);
        if (body == "-") {
            // A "[-]" with nothing open is still recorded as a mark, as a return to the label's
            // own colour.
            if (!open.empty()) open.pop_back();
        } else if ((body.size() == 6 || body.size() == 8) &&
                   std::all_of(body.begin(), body.end(), [](char c) { return HexValue(c) >= 0; })) {
            // Six digits leave the alpha at 1. "ff8000" gives red 1, green 128/255 (about 0.5) and
            // blue 0.
            float channels[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < body.size() / 2; ++i) {
                channels[i] =
                    static_cast<float>(HexValue(body[2 * i]) * 16 + HexValue(body[2 * i + 1])) / 255.0f;
            }
            open.push_back(Color(channels[0], channels[1], channels[2], channels[3]));
        } else {
            continue;
        }
        // Recorded after the stack has changed, so the mark describes the text that follows the
        // tag.
        marks.push_back(ColourMark{pos, !open.empty(), open.empty() ? Color() : open.back()});
    }
    return marks;
}
}  // namespace

struct SdlDisplay::State {
    struct Image {
        // Null in a cached entry means that the image was looked for and could not be used.
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    struct Text {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        // Set whenever a label asks for the text and cleared by the sweep at the end of the frame.
        bool used = false;
    };
    using TextKey = std::tuple<TtfFontMetrics::Script, int, std::string>;
    // One widget as it was drawn, for the pointer to find it again.
    struct Drawn {
        // Weak, because the scene may destroy the object between the frame and the next pointer
        // event.
        Engine::WeakRef<Engine::GameObject> object;
        SDL_FRect rect{};
        std::optional<SDL_Rect> clip;
    };
    struct Mapping {
        // Pixels per design unit. The origin is the pixel where the design space's (0, 0) lies,
        // the middle of the frame.
        double scale = 1;
        double originX = 0;
        double originY = 0;
    };

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Every frame is drawn here first, so that the last one can still be read for a screenshot.
    SDL_Texture* frame = nullptr;
    // The renderer's output size in pixels, which may be zero although the texture is then made
    // one pixel wide or high.
    int frameWidth = 0;
    int frameHeight = 0;
    // True once the present frame texture holds a picture; a new texture resets it, and
    // screenshots are refused until the next draw.
    bool drawn = false;
    bool quit = false;
    bool imageStarted = false;
    // The design size while the scene has no UIRoot.
    int fallbackDesignWidth = 1280;
    int fallbackDesignHeight = 720;
    std::filesystem::path imagesFolder;
    std::shared_ptr<TtfFontMetrics> metrics;
    std::unordered_map<std::string, Image> images;
    std::map<TextKey, Text> texts;
    std::vector<Drawn> drawnWidgets;
    // The object that took the press. Release, drag and click depend on it, wherever the pointer
    // has gone since.
    Engine::WeakRef<Engine::GameObject> pressed;
    Engine::WeakRef<Engine::GameObject> hovered;
    bool leftDown = false;
    // In window pixels; the next movement's drag distance is measured from here.
    Engine::Vector2 lastPointer;

    ~State() {
        // Takes the metrics out of use only if they are still the installed ones, so that metrics
        // installed later by someone else stay.
        if (metrics && &FontMetrics::Current() == metrics.get()) FontMetrics::Use(nullptr);
        for (auto& [name, image] : images) {
            if (image.texture != nullptr) SDL_DestroyTexture(image.texture);
        }
        // Textures must go before the renderer that made them, and the renderer before its window.
        for (auto& [key, text] : texts) {
            if (text.texture != nullptr) SDL_DestroyTexture(text.texture);
        }
        if (frame != nullptr) SDL_DestroyTexture(frame);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        // Given up here by hand: as a plain member it would be released only after this body, when
        // SDL has already been shut down.
        metrics.reset();
        if (imageStarted) IMG_Quit();
        // Matches the one SDL_InitSubSystem in Open, after which a State always exists. SDL counts
        // these calls, and the full SDL_Quit follows only when no other subsystem is running.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }

    // ----- geometry -----

    static UIRoot* Root() {
        const auto& roots = UIRoot::list();
        // With several roots the first in the list sets the design space for drawing and input.
        return roots.empty() ? nullptr : roots.front();
    }

    // Fits the whole design into the frame and centres it. A 1280x720 design in a 1600x720 frame
    // has the scales 1.25 and 1, takes 1, and puts the origin at (800, 360), which leaves 160
    // pixels free on either side.
    Mapping CurrentMapping() const {
        const UIRoot* root = Root();
        const int designWidth = root != nullptr ? root->manualWidth : fallbackDesignWidth;
        const int designHeight = root != nullptr ? root->manualHeight : fallbackDesignHeight;
        Mapping m;
        // If any size is zero the scale stays 1, so the input code can divide by it.
        if (designWidth > 0 && designHeight > 0 && frameWidth > 0 && frameHeight > 0) {
            m.scale = std::min(static_cast<double>(frameWidth) / designWidth,
                               static_cast<double>(frameHeight) / designHeight);
        }
        m.originX = frameWidth / 2.0;
        m.originY = frameHeight / 2.0;
        return m;
    }

    // World space to the root's local units, which are the design space.
    static Engine::Vector3 ToDesignSpace(const Engine::Vector3& world) {
        // Without a root, world units are taken as design units; FromDesignSpace does the same in
        // reverse, so the two stay inverses.
        const UIRoot* root = Root();
        return root != nullptr ? root->transform()->InverseTransformPoint(world) : world;
    }
    static Engine::Vector3 FromDesignSpace(const Engine::Vector3& design) {
        const UIRoot* root = Root();
        return root != nullptr ? root->transform()->TransformPoint(design) : design;
    }

    // Gives the upright box around the four corners, so a rotated widget is drawn and hit as its
    // enclosing box.
    static DesignRect Bounds(const std::array<Engine::Vector3, 4>& worldCorners) {
        // Starts inside out, so that the first corner replaces all four sides.
        DesignRect r{1e300, 1e300, -1e300, -1e300};
        for (const auto& corner : worldCorners) {
            const Engine::Vector3 p = ToDesignSpace(corner);
            r.left = std::min(r.left, p.x);
            r.right = std::max(r.right, p.x);
            r.bottom = std::min(r.bottom, p.y);
            r.top = std::max(r.top, p.y);
        }
        return r;
    }

    // SDL measures y downwards from the top edge, hence the minus sign and the use of top. With
    // the origin at (640, 360) and scale 1, a box from (-100, -20) to (100, 20) becomes x 540, y
    // 340, 200 wide and 40 high.
    static SDL_FRect ToWindow(const Mapping& m, const DesignRect& r) {
        return SDL_FRect{static_cast<float>(m.originX + r.left * m.scale),
                         static_cast<float>(m.originY - r.top * m.scale),
                         static_cast<float>((r.right - r.left) * m.scale),
                         static_cast<float>((r.top - r.bottom) * m.scale)};
    }

    // The intersection of the clip regions of every clipping panel at or above the widget; empty
    // optional when nothing clips, a zero-sized rectangle when the regions do not meet.
    static std::optional<SDL_Rect> ClipOf(const Mapping& m, const UIWidget& widget) {
        std::optional<SDL_Rect> clip;
        for (const UIPanel* panel = widget.panel(); panel != nullptr; panel = panel->parentPanel()) {
            if (!panel->hasClipping()) continue;
            // The region is a centre (x, y) and a size (z, w) in the panel's own space: (0, 0,
            // 400, 200) spans -200 to 200 across and -100 to 100 upwards.
            const Vector4 region = panel->finalClipRegion();
            const Engine::Transform* t = panel->transform();
            const std::array<Engine::Vector3, 4> corners{
                t->TransformPoint({region.x - region.z / 2, region.y - region.w / 2}),
                t->TransformPoint({region.x - region.z / 2, region.y + region.w / 2}),
                t->TransformPoint({region.x + region.z / 2, region.y + region.w / 2}),
                t->TransformPoint({region.x + region.z / 2, region.y - region.w / 2})};
            const SDL_FRect f = ToWindow(m, Bounds(corners));
            SDL_Rect r{static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(f.y)),
                       static_cast<int>(std::lround(f.w)), static_cast<int>(std::lround(f.h))};
            if (clip) {
                SDL_Rect both{};
                // The zero size has to be set and kept: an empty optional would mean no clipping,
                // and each further panel's intersection with it stays empty.
                if (SDL_IntersectRect(&*clip, &r, &both) == SDL_FALSE) both = SDL_Rect{0, 0, 0, 0};
                r = both;
            }
            clip = r;
        }
        return clip;
    }

    // ----- resources -----

    void EnsureFrame() {
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        // Keeps the texture while the size holds. After a failed creation the frame is null, so
        // the next call tries again.
        if (frame != nullptr && w == frameWidth && h == frameHeight) return;
        if (frame != nullptr) SDL_DestroyTexture(frame);
        // SDL refuses a texture with no width or height, hence the minimum of one pixel.
        frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET,
                                  std::max(w, 1), std::max(h, 1));
        // The frame replaces the window's pixels whole.
        if (frame != nullptr) SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
        frameWidth = w;
        frameHeight = h;
        drawn = false;
    }

    // Loads an image on first use and answers from the cache afterwards. The pointer stays valid
    // while other images are added, since an unordered_map does not move its elements.
    const Image* FindImage(const std::string& name) {
        if (imagesFolder.empty() || !IsPlainImageName(name)) return nullptr;
        auto found = images.find(name);
        if (found == images.end()) {
            Image image;
            // The PNG is preferred; the JPG is tried when there is no PNG or it cannot be read.
            for (const char* extension : {".png", ".jpg"}) {
                const std::filesystem::path file = imagesFolder / (name + extension);
                // The form with an error code does not throw, so an unreadable folder counts as an
                // absent image.
                std::error_code error;
                if (!std::filesystem::is_regular_file(file, error)) continue;
                if (SDL_Surface* surface = IMG_Load(file.c_str())) {
                    image.texture = SDL_CreateTextureFromSurface(renderer, surface);
                    image.width = surface->w;
                    image.height = surface->h;
                    SDL_FreeSurface(surface);
                    if (image.texture != nullptr) SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
                    break;
                }
            }
            // Absent images are remembered too, so the folder is not searched every frame.
            found = images.emplace(name, image).first;
        }
        return found->second.texture != nullptr ? &found->second : nullptr;
    }

    // Returns one run of text as a texture at its final pixel size. The colour is not part of the
    // key: the text is rendered in white and tinted when drawn, so a label and its shadow share
    // one texture.
    Text* FindText(TtfFontMetrics::Script script, int pixelSize, const std::string& text) {
        TextKey key{script, pixelSize, text};
        auto found = texts.find(key);
        if (found == texts.end()) {
            Text entry;
            if (TTF_Font* face = metrics->Face(script, pixelSize)) {
                if (SDL_Surface* surface =
                        TTF_RenderUTF8_Blended(face, text.c_str(), SDL_Color{255, 255, 255, 255})) {
                    entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
                    entry.width = surface->w;
                    entry.height = surface->h;
                    SDL_FreeSurface(surface);
                    if (entry.texture != nullptr) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                }
            }
            found = texts.emplace(std::move(key), entry).first;
        }
        // Marked even if rendering failed, so a text that cannot be rendered is not tried again
        // every frame while a label shows it.
        found->second.used = true;
        return found->second.texture != nullptr ? &found->second : nullptr;
    }

    // Texts no label showed this frame are let go, so a counting label does not pile them up.
    void SweepTexts() {
        // A text survives as long as each frame asks for it again. This must run after all labels
        // are drawn, or texts still in use would be destroyed.
        for (auto it = texts.begin(); it != texts.end();) {
            if (!it->second.used) {
                if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                it->second.used = false;
                ++it;
            }
        }
    }

    // ----- drawing -----

    void Fill(const SDL_FRect& rect, const Color& tint, float alpha) {
        // The opacity comes from `alpha` alone; the tint's own alpha is not read, here or in Blit.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, Channel(tint.r), Channel(tint.g), Channel(tint.b), Channel(alpha));
        SDL_RenderFillRectF(renderer, &rect);
    }

    void Blit(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& rect, const Color& tint,
              float alpha) {
        // SDL keeps the colour and alpha factors on the texture, and cached textures are shared
        // between widgets, so both are set anew for every draw.
        SDL_SetTextureColorMod(texture, Channel(tint.r), Channel(tint.g), Channel(tint.b));
        SDL_SetTextureAlphaMod(texture, Channel(alpha));
        SDL_RenderCopyF(renderer, texture, source, &rect);
    }

    // A texture-like widget: its image (or the part the UV rectangle names), else its tint.
    // `fill` is the share of the width shown, for filled sprites and bars.
    void DrawImage(const Image* image, std::optional<SDL_Rect> source, SDL_FRect rect, const Color& tint,
                   float alpha, float fill) {
        // Box and source are cut by the same share, so the image is cropped from the right and not
        // squeezed: a fill of 0.25 turns a 200 pixel box into 50 and an 80 pixel source into 20.
        fill = std::clamp(fill, 0.0f, 1.0f);
        rect.w *= fill;
        if (rect.w <= 0) return;
        if (image == nullptr) {
            Fill(rect, tint, alpha);
            return;
        }
        SDL_Rect src = source.value_or(SDL_Rect{0, 0, image->width, image->height});
        src.w = static_cast<int>(std::lround(src.w * fill));
        Blit(image->texture, &src, rect, tint, alpha);
    }

    // UV coordinates count from the bottom, image rows from the top. For an image 100 pixels high,
    // y 0 with height 0.25 gives the source row (1 - 0 - 0.25) * 100 = 75, the bottom quarter.
    static SDL_Rect UvSource(const Image& image, const Rect& uv) {
        return SDL_Rect{static_cast<int>(std::lround(uv.x * image.width)),
                        static_cast<int>(std::lround((1 - uv.y - uv.height) * image.height)),
                        static_cast<int>(std::lround(uv.width * image.width)),
                        static_cast<int>(std::lround(uv.height * image.height))};
    }

    void DrawTexture(UITexture& widget, const SDL_FRect& rect, float alpha) {
        const std::shared_ptr<Texture> texture = widget.mainTexture();
        const Image* image = texture ? FindImage(texture->name()) : nullptr;
        std::optional<SDL_Rect> source;
        // UV fractions can become pixels only once the image's size is known; without an image
        // DrawImage draws the tinted box.
        if (image != nullptr) source = UvSource(*image, widget.uvRect());
        DrawImage(image, source, rect, widget.color(), alpha, 1);
    }

    void DrawSprite(UISprite& widget, const SDL_FRect& rect, float alpha) {
        // The fill amount counts only for the Filled type; other sprites are drawn at full width
        // whatever it holds.
        const float fill = widget.type == UISprite::Type::Filled ? widget.fillAmount() : 1.0f;
        // The sprite's own image first; else its place in the atlas texture's image.
        const Image* image = FindImage(widget.spriteName());
        std::optional<SDL_Rect> source;
        if (image == nullptr) {
            IUIAtlas* atlas = widget.atlas();
            UISpriteData* data = widget.GetAtlasSprite();
            const std::shared_ptr<Texture> texture = atlas != nullptr ? atlas->texture() : nullptr;
            if (data != nullptr && texture != nullptr && (image = FindImage(texture->name())) != nullptr) {
                // Atlas entries are used directly as pixels from the image's top left, so unlike
                // UV rectangles they are not turned over.
                source = SDL_Rect{data->x, data->y, data->width, data->height};
            }
        }
        DrawImage(image, source, rect, widget.color(), alpha, fill);
    }

    void DrawSprite2D(UI2DSprite& widget, const SDL_FRect& rect, float alpha) {
        const std::shared_ptr<Sprite>& sprite = widget.sprite2D();
        const Image* image = sprite ? FindImage(sprite->name()) : nullptr;
        std::optional<SDL_Rect> source;
        // The sprite's own image is drawn whole; the UV rectangle applies only to the main texture
        // used in its place.
        if (image == nullptr) {
            const std::shared_ptr<Texture> texture = widget.mainTexture();
            if (texture && (image = FindImage(texture->name())) != nullptr)
                source = UvSource(*image, widget.uvRect());
        }
        DrawImage(image, source, rect, widget.color(), alpha, 1);
    }

    // One pass of a label's lines, shifted by (dx, dy) design units. Each line starts where the
    // label places it (its alignment and pivot). The main pass (`marks` given) tints spans of
    // colour markup with their colour times the label's; effect passes draw everything in the
    // effect's colour.
    void DrawLabelPass(UILabel& label, const Mapping& m, double dx, double dy, const Color& tint, float alpha,
                       const std::vector<ColourMark>* marks) {
        const UITextLayout::Result& layout = label.layout();
        const int pixelSize = std::max(1, static_cast<int>(std::lround(label.finalFontSize() * m.scale)));
        auto colourAt = [marks](size_t sourceIndex) -> const ColourMark* {
            if (marks == nullptr) return nullptr;
            const ColourMark* found = nullptr;
            for (const ColourMark& mark : *marks) {
                if (mark.at > sourceIndex) break;
                found = &mark;
            }
            return found != nullptr && found->hasColour ? found : nullptr;
        };
        for (size_t index = 0; index < layout.lines.size(); ++index) {
            const UITextLayout::Line& line = layout.lines[index];
            const Engine::Vector2 local = label.LineOrigin(index);
            const Engine::Vector3 origin =
                ToDesignSpace(label.transform()->TransformPoint({local.x, local.y, 0}));
            const double lineLeft = origin.x + dx;
            const double lineTop = origin.y + dy;
            // Each run of one script and one colour is drawn with its face, where the layout put
            // its first glyph.
            size_t i = 0;
            while (i < line.glyphs.size()) {
                const TtfFontMetrics::Script script = TtfFontMetrics::ScriptOf(line.glyphs[i].codePoint);
                const ColourMark* mark = colourAt(line.glyphs[i].sourceIndex);
                const double runX = line.glyphs[i].x;
                std::string run;
                while (i < line.glyphs.size() &&
                       TtfFontMetrics::ScriptOf(line.glyphs[i].codePoint) == script &&
                       colourAt(line.glyphs[i].sourceIndex) == mark) {
                    Engine::Utf8::AppendCodePoint(run, line.glyphs[i].codePoint);
                    ++i;
                }
                if (run.find_first_not_of(' ') == std::string::npos) continue;
                Color runTint = tint;
                float runAlpha = alpha;
                if (mark != nullptr) {
                    runTint =
                        Color(tint.r * mark->colour.r, tint.g * mark->colour.g, tint.b * mark->colour.b);
                    runAlpha = alpha * mark->colour.a;
                }
                if (Text* text = FindText(script, pixelSize, run)) {
                    const SDL_FRect rect{static_cast<float>(m.originX + (lineLeft + runX) * m.scale),
                                         static_cast<float>(m.originY - lineTop * m.scale),
                                         static_cast<float>(text->width), static_cast<float>(text->height)};
                    Blit(text->texture, nullptr, rect, runTint, runAlpha);
                }
            }
        }
    }

    void DrawLabel(UILabel& label, const Mapping& m, float alpha) {
        const Engine::Vector2 d = label.effectDistance();
        const float effectAlpha = alpha * std::clamp(label.effectColor().a, 0.0f, 1.0f);
        switch (label.effectStyle()) {
            case UILabel::Effect::None:
                break;
            case UILabel::Effect::Shadow:
                DrawLabelPass(label, m, d.x, -d.y, label.effectColor(), effectAlpha, nullptr);
                break;
            case UILabel::Effect::Outline:
            case UILabel::Effect::Outline8:
                for (int sx : {-1, 1}) {
                    for (int sy : {-1, 1})
                        DrawLabelPass(label, m, sx * d.x, sy * d.y, label.effectColor(), effectAlpha,
                                      nullptr);
                }
                if (label.effectStyle() == UILabel::Effect::Outline8) {
                    for (auto [sx, sy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                        DrawLabelPass(label, m, sx * d.x, sy * d.y, label.effectColor(), effectAlpha,
                                      nullptr);
                    }
                }
                break;
        }
        const std::vector<ColourMark> marks =
            label.supportEncoding() ? ColourMarks(label.text()) : std::vector<ColourMark>();
        DrawLabelPass(label, m, 0, 0, label.color(), alpha, &marks);
    }

    void DrawWidget(UIWidget& widget, const Mapping& m) {
        const float alpha = std::clamp(widget.finalAlpha(), 0.0f, 1.0f);
        const DesignRect bounds = Bounds(widget.worldCorners());
        const SDL_FRect rect = ToWindow(m, bounds);
        const std::optional<SDL_Rect> clip = ClipOf(m, widget);
        if (clip && (clip->w <= 0 || clip->h <= 0)) return;
        // Hidden widgets still take the pointer in the kit only through their colliders, which
        // the hit test reads; what is not drawn is not hit here.
        if (alpha <= 0) return;
        SDL_RenderSetClipRect(renderer, clip ? &*clip : nullptr);
        if (auto* label = dynamic_cast<UILabel*>(&widget)) {
            DrawLabel(*label, m, alpha);
        } else if (auto* sprite = dynamic_cast<UISprite*>(&widget)) {
            DrawSprite(*sprite, rect, alpha);
        } else if (auto* sprite2D = dynamic_cast<UI2DSprite*>(&widget)) {
            DrawSprite2D(*sprite2D, rect, alpha);
        } else if (auto* texture = dynamic_cast<UITexture*>(&widget)) {
            DrawTexture(*texture, rect, alpha);
        } else {
            return;
        }
        drawnWidgets.push_back(Drawn{widget.gameObject(), rect, clip});
    }

    void DrawSpriteRenderer(Engine::SpriteRenderer& renderer_, const Mapping& m) {
        if (renderer_.sprite().empty()) return;
        const Engine::Color& color = renderer_.color();
        const float alpha = std::clamp(color.a, 0.0f, 1.0f);
        if (alpha <= 0) return;
        const Image* image = FindImage(renderer_.sprite());
        const Engine::Transform* t = renderer_.transform();
        const Engine::Vector3 scale = t->lossyScale();
        // One image pixel counts as one design unit before the object's scale: an image 100 pixels
        // wide at scale 2 takes 200 units. The absolute value keeps a mirrored object's size
        // positive; it is drawn unmirrored.
        const double w = (image != nullptr ? image->width : kPlaceholderWidth) * std::fabs(scale.x);
        const double h = (image != nullptr ? image->height : kPlaceholderHeight) * std::fabs(scale.y);
        const Engine::Vector3 centre = ToDesignSpace(t->position());
        const SDL_FRect rect =
            ToWindow(m, DesignRect{centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2});
        // Panels do not clip these sprites, so the last widget's clip rectangle must be lifted.
        // They are not recorded either, so the pointer passes through them.
        SDL_RenderSetClipRect(renderer, nullptr);
        if (image != nullptr) {
            Blit(image->texture, nullptr, rect, color, alpha);
        } else {
            Fill(rect, color, alpha);
        }
    }

    void Draw() {
        // Must come before the mapping, which is worked out from the frame's size.
        EnsureFrame();
        if (frame == nullptr) return;
        const Mapping m = CurrentMapping();
        SDL_SetRenderTarget(renderer, frame);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);

        struct Item {
            int panelDepth;
            int panelOrder;
            int depth;
            int order;
            UIWidget* widget;
        };
        std::vector<Item> items;
        std::vector<Engine::SpriteRenderer*> sprites;
        std::unordered_map<const UIPanel*, int> panelOrder;
        const auto& components = Engine::SceneRegistry::Instance().ComponentsInOrder();
        // The panels are numbered in a pass of their own, so a widget that comes before its panel
        // in the list still finds the panel's number.
        for (size_t i = 0; i < components.size(); ++i) {
            if (auto* panel = dynamic_cast<UIPanel*>(components[i]))
                panelOrder.emplace(panel, static_cast<int>(i));
        }
        for (size_t i = 0; i < components.size(); ++i) {
            Engine::Component* component = components[i];
            if (!component->IsAlive() || !component->isActiveAndEnabled()) continue;
            if (auto* widget = dynamic_cast<UIWidget*>(component)) {
                const UIPanel* panel = widget->panel();
                const auto found = panel != nullptr ? panelOrder.find(panel) : panelOrder.end();
                // A widget without a panel gets depth 0 and order -1, which puts it behind the
                // panels of depth 0.
                items.push_back(Item{panel != nullptr ? panel->depth() : 0,
                                     found != panelOrder.end() ? found->second : -1, widget->depth(),
                                     static_cast<int>(i), widget});
            } else if (auto* sprite = dynamic_cast<Engine::SpriteRenderer*>(component)) {
                sprites.push_back(sprite);
            }
        }
        // Panel by panel in depth order, then by depth inside a panel; ties keep creation order.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return std::tie(a.panelDepth, a.panelOrder, a.depth, a.order) <
                   std::tie(b.panelDepth, b.panelOrder, b.depth, b.order);
        });
        // Emptied just before drawing, so the hit test sees one frame's widgets and not a mixture
        // of two.
        drawnWidgets.clear();
        for (const Item& item : items) DrawWidget(*item.widget, m);
        // These come after all widgets, so they cover the widgets where they overlap.
        for (Engine::SpriteRenderer* sprite : sprites) DrawSpriteRenderer(*sprite, m);

        // The window has to be the target again before the frame is copied, since a texture cannot
        // be drawn onto itself.
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_RenderCopy(renderer, frame, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SweepTexts();
        drawn = true;
    }

    // ----- input -----

    // The object the pointer's events go to: the nearest receiver at or above the topmost drawn
    // widget under the pointer. A widget with no receiver above it lets the pointer through; a
    // disabled collider on the way makes it untouchable.
    Engine::GameObject* HitTest(float x, float y) const {
        // Goes from the last drawn widget to the first, so the topmost comes first. Objects
        // destroyed or deactivated since the frame are passed over.
        for (auto it = drawnWidgets.rbegin(); it != drawnWidgets.rend(); ++it) {
            Engine::GameObject* object = it->object.get();
            if (object == nullptr || !object->activeInHierarchy() || !Contains(it->rect, x, y)) continue;
            if (it->clip) {
                const SDL_FRect clip{static_cast<float>(it->clip->x), static_cast<float>(it->clip->y),
                                     static_cast<float>(it->clip->w), static_cast<float>(it->clip->h)};
                if (!Contains(clip, x, y)) continue;
            }
            // For a caption on a button the climb starts at the caption, finds no receiver there
            // and returns the button above it.
            for (Engine::Transform* t = object->transform(); t != nullptr; t = t->parent()) {
                Engine::GameObject* candidate = t->gameObject();
                if (auto* collider = candidate->GetComponent<BoxCollider>();
                    collider != nullptr && !collider->enabled()) {
                    // Ends the climb for this widget only; the search goes on with the widgets
                    // drawn below it.
                    break;
                }
                const auto components = candidate->components();
                const bool receives = std::any_of(
                    components.begin(), components.end(),
                    [](Engine::Component* c) { return dynamic_cast<UIEventReceiver*>(c) != nullptr; });
                if (receives) return candidate;
            }
        }
        return nullptr;
    }

    // The reverse of the drawing path. With the origin at (640, 360) and scale 2, the pixel (840,
    // 260) is the design point (100, 50), which the root then takes to world space.
    Engine::Vector3 WorldAt(float x, float y) const {
        const Mapping m = CurrentMapping();
        return FromDesignSpace({(x - m.originX) / m.scale, (m.originY - y) / m.scale});
    }

    void OnMouseDown(float x, float y) {
        leftDown = true;
        lastPointer = {x, y};
        Engine::GameObject* target = HitTest(x, y);
        // Stored before Press is called, because the handlers it runs may destroy the target; the
        // weak reference then turns null.
        pressed = target;
        if (target != nullptr) UICamera::Press(target, kLeftMouse, WorldAt(x, y));
    }

    void OnMouseUp(float x, float y) {
        leftDown = false;
        // Taken and cleared before any handler runs, so the press is already over for code that
        // Release calls. A press that met nothing, or whose object is gone, sends neither a
        // release nor a click.
        Engine::GameObject* was = pressed.get();
        pressed.reset();
        if (was == nullptr) return;
        UICamera::Release(kLeftMouse);
        // The release may have changed the scene; the click goes only where the press went.
        Engine::GameObject* target = HitTest(x, y);
        // `was` is only compared here, not used, as a handler of the release may have destroyed
        // it.
        if (target != nullptr && target == was) UICamera::Click(target, kLeftMouse, WorldAt(x, y));
    }

    void OnMouseMove(float x, float y) {
        Engine::GameObject* target = HitTest(x, y);
        // Hover is sent only on a change, including with null when the pointer leaves the last
        // object for empty space.
        if (target != hovered.get()) {
            hovered = target;
            UICamera::Hover(target);
        }
        if (leftDown && pressed.get() != nullptr) {
            const Mapping m = CurrentMapping();
            // In design units with y up: moving 20 pixels down at scale 2 gives -10. The drag goes
            // on while the pressed object lives, even when the pointer has left it.
            const Engine::Vector2 delta{(x - lastPointer.x) / m.scale, (lastPointer.y - y) / m.scale};
            UICamera::Drag(delta, kLeftMouse);
        }
        // Updated on every movement, so each drag reports only the step since the last event.
        lastPointer = {x, y};
    }
};

std::unique_ptr<Display> Display::CreateWindowed(const HostSettings& settings, std::string* problem) {
    return SdlDisplay::Open(settings, problem);
}

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const HostSettings& settings, std::string* problem) {
    Engine::MainThread::Check("SdlDisplay::Open");
    // Every failure ends here with a null result; the reason is handed over only if the caller
    // asked for it.
    auto fail = [problem](const std::string& reason) -> std::unique_ptr<SdlDisplay> {
        if (problem != nullptr) *problem = reason;
        return nullptr;
    };
    // The software renderer draws into the window's own pixels (shared memory on X11), not
    // through a GL context, so no GL driver is loaded for a launcher's few rectangles.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // The message is copied before SDL_Quit, which may clear SDL's error text.
        const std::string reason = std::string("no window can be opened: ") + SDL_GetError();
        if (SDL_WasInit(0) == 0) SDL_Quit();
        return fail(reason);
    }
    // From here the state's destructor undoes whatever was set up.
    auto state = std::make_unique<State>();
    // SDL falls back to drivers that draw into memory when no display server answers; that is no
    // window, so the host runs headless then, unless the user asked for such a driver by name.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        return fail("no window can be opened: no display server answered (only the " + driver +
                    " video driver)");
    }
    // Only PNG support is required. Without JPG support the start still succeeds and files of that
    // kind may fail to load.
    state->imageStarted = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) != 0;
    if (!state->imageStarted) return fail(std::string("SDL_image cannot read PNG files: ") + IMG_GetError());
    const int width = settings.app.screenWidth > 0 ? settings.app.screenWidth : 1280;
    const int height = settings.app.screenHeight > 0 ? settings.app.screenHeight : 720;
    // The same size serves as the design size until the scene has a root, so the scale starts at 1
    // if the window gets the size asked for.
    state->fallbackDesignWidth = width;
    state->fallbackDesignHeight = height;
    state->window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, SDL_WINDOW_RESIZABLE);
    if (state->window == nullptr) return fail(std::string("no window can be opened: ") + SDL_GetError());
    // The software renderer draws the same pixels on every machine, display server or not, and a
    // launcher's few rectangles need nothing faster.
    state->renderer =
        SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (state->renderer == nullptr) return fail(std::string("no renderer for the window: ") + SDL_GetError());
    std::string fontProblem;
    state->metrics = TtfFontMetrics::Open(&fontProblem);
    if (!state->metrics) return fail(fontProblem);
    // Installs the metrics whose faces also render the text, so that layout and drawing measure
    // with the same fonts.
    FontMetrics::Use(state->metrics);
    state->imagesFolder = settings.imagesFolder;
    // Gives width, height and the coordinate conversions real values before the first frame is
    // drawn.
    state->EnsureFrame();
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(std::move(state)));
}

SdlDisplay::SdlDisplay(std::unique_ptr<State> state) : mState(std::move(state)) {}

// Defined here because the unique_ptr can delete State only where its full definition is known.
SdlDisplay::~SdlDisplay() = default;

// Empties the event queue and sends each event on before returning. The quit flag is never reset,
// so once the window is closed every later call returns false as well.
bool SdlDisplay::PumpEvents() {
    Engine::MainThread::Check("SdlDisplay::PumpEvents");
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                mState->quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) mState->quit = true;
                break;
            case SDL_KEYDOWN:
                // A held key repeats its event; only the first counts, so one long press does not
                // act as several. Android's back key is treated as Escape.
                if (event.key.repeat == 0 &&
                    (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)) {
                    Engine::Input::PressKey(Engine::KeyCode::Escape);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    mState->OnMouseDown(static_cast<float>(event.button.x),
                                        static_cast<float>(event.button.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    mState->OnMouseUp(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                mState->OnMouseMove(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
                break;
            default:
                break;
        }
    }
    return !mState->quit;
}

void SdlDisplay::DrawFrame() {
    Engine::MainThread::Check("SdlDisplay::DrawFrame");
    mState->Draw();
}

bool SdlDisplay::SaveScreenshot(const std::string& path) {
    Engine::MainThread::Check("SdlDisplay::SaveScreenshot");
    // Refuses before the first frame and after a change of size, when the new texture has no
    // picture yet.
    if (!mState->drawn || mState->frame == nullptr) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, mState->frameWidth, mState->frameHeight, 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    // SDL reads from the current render target, so the kept frame is made the target for the read
    // and the window is restored afterwards, whether the read succeeded or not.
    SDL_SetRenderTarget(mState->renderer, mState->frame);
    const bool read = SDL_RenderReadPixels(mState->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                           surface->pitch) == 0;
    SDL_SetRenderTarget(mState->renderer, nullptr);
    // Nothing is written when the pixels could not be read.
    const bool saved = read && IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

// The drawn frame's size in pixels, which changes only when the frame is checked against the
// window, not at the moment the user resizes it.
int SdlDisplay::width() const { return mState->frameWidth; }

int SdlDisplay::height() const { return mState->frameHeight; }

void SdlDisplay::Resize(int width, int height) {
    Engine::MainThread::Check("SdlDisplay::Resize");
    SDL_SetWindowSize(mState->window, width, height);
    // The window system confirms the new size through events; take them now, so the next frame
    // is drawn at the new size.
    SDL_PumpEvents();
    // Brings width, height and the conversions up to date at once. If the size changed, a
    // screenshot needs a new DrawFrame first.
    mState->EnsureFrame();
}

// Design points count from the middle with y up: at scale 1 in a 1280x720 frame, (100, 50) becomes
// (740, 310).
Engine::Vector2 SdlDisplay::ToWindow(Engine::Vector2 design) const {
    const State::Mapping m = mState->CurrentMapping();
    return {m.originX + design.x * m.scale, m.originY - design.y * m.scale};
}

Engine::GameObject* SdlDisplay::ObjectAt(Engine::Vector2 window) const {
    return mState->HitTest(static_cast<float>(window.x), static_cast<float>(window.y));
}

// The exact reverse of ToWindow, for the same frame size and root: (740, 310) gives (100, 50)
// again.
Engine::Vector2 SdlDisplay::ToDesign(Engine::Vector2 window) const {
    const State::Mapping m = mState->CurrentMapping();
    return {(window.x - m.originX) / m.scale, (m.originY - window.y) / m.scale};
}

}  // namespace Host

// Sanitizer builds: SDL opens a D-Bus connection for its desktop services that libdbus keeps
// until the process ends (only dbus_shutdown, which SDL never calls, frees it), so the leak
// checker is told that this one library's memory outlives the window.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
