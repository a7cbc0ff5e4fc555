// The desktop window under a private X server: a scene built here is drawn, and the pixels of
// its screenshot are read back; the mouse and keys are fed in as window events.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "Host/HostSettings.h"
#include "Host/SdlDisplay.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/SpriteRenderer.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/FontMetrics.h"
#include "Platform/UIKit/Texture.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIProgressBar.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UISprite.h"
#include "Platform/UIKit/UITexture.h"
#include "tests/Host/Window/Picture.h"
#include "tests/Host/Window/XvfbServer.h"
#include "tests/support/EngineTestBase.h"

namespace {

using TestSupport::Picture;
using TestSupport::Rgb;




// Draws small widget scenes in a real SDL window and judges them by the pixels of a saved
// screenshot, or by the clicks and keys that pushed SDL events cause. A test opens the display,
// builds a root and hangs widgets on it in design units, with the origin at the centre and y
// upwards. Taking a shot then steps a frame, draws it, saves it as a PNG and loads that file
// again. Input goes the other way: events are queued in window pixels, and nothing happens until
// the display pumps them. The display must be open before a scene is drawn or a design point is
// converted.
constexpr Rgb kBackground{51, 51, 51};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kWhite{255, 255, 255};

// Compares channel by channel, for blended colours whose rounding may differ by a step. With the
// default tolerance an expected 153 accepts 151 to 155 in each channel.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Each test gets its own X server and image folder, but no window: a test calls Open itself,
// because the window's size, or its absence, may be what it checks.
class SdlDisplayTest : public TestSupport::EngineTestBase {
protected:
    void SetUp() override {
        // The skip returns from here before anything is started, so the folder path stays empty,
        // which TearDown relies on.
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        std::string problem;
        ASSERT_TRUE(xvfb.Start(&problem)) << problem;
        // The process id keeps test processes running at the same time out of each other's images
        // and screenshots.
        folder = std::filesystem::temp_directory_path() / ("sdl-display-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "images");
        // A 64 x 32 image: red left half, blue right half.
        WriteImage("halves", 64, 32, [](int x, int) { return x < 32 ? kRed : kBlue; });
        // Open hands these settings to the display, so the image folder has to be in them before a
        // test opens its window.
        settings.imagesFolder = (folder / "images").string();
    }

    // GoogleTest calls this even when SetUp skipped or failed, so each step must cope with things
    // that were never created. The window is a client of the X server and is therefore closed
    // before the server stops.
    void TearDown() override {
        EngineTestBase::TearDown();
        display.reset();
        xvfb.Stop();
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    // Saves an opaque PNG whose colour at each pixel comes from paint(x, y), with y counted from
    // the top. The name is given without its extension, just as textures and sprites ask for it.
    template <class Paint>
    void WriteImage(const std::string& name, int w, int h, Paint paint) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < h; ++y) {
            // The pitch is the length of a row in bytes and may include padding, so rows are
            // stepped by it and not by w * 4.
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) {
                const Rgb c = paint(x, y);
                // RGBA32 means the byte order R, G, B, A in memory on little and big endian
                // machines alike, which is what allows writing single bytes here.
                row[x * 4 + 0] = static_cast<Uint8>(c.r);
                row[x * 4 + 1] = static_cast<Uint8>(c.g);
                row[x * 4 + 2] = static_cast<Uint8>(c.b);
                row[x * 4 + 3] = 255;
            }
        }
        ASSERT_EQ(IMG_SavePNG(s, (folder / "images" / (name + ".png")).c_str()), 0);
        SDL_FreeSurface(s);
    }

    // A failed assertion returns from this function only, not from the calling test. The
    // assignment creates the new display before it destroys an old one, so a test that opens
    // several resets the pointer in between.
    void Open(int width = 1280, int height = 720) {
        settings.app.screenWidth = width;
        settings.app.screenHeight = height;
        std::string problem;
        display = Host::SdlDisplay::Open(settings, &problem);
        ASSERT_NE(display, nullptr) << problem;
    }

    // The root of a 1280 x 720 design with a full-screen gray background.
    Engine::GameObject* BuildRoot() {
        root = Engine::GameObject::Create("UI Root");
        root->AddComponent<UIRoot>();
        root->AddComponent<UIPanel>();
        // Depth -10 puts the background beneath the widgets the tests add to this panel, whose
        // depths start at 1.
        auto* background = Add<UITexture>("Background", root, {0, 0}, 1280, 720, -10);
        // 0.2 * 255 = 51, the value of kBackground in each channel.
        background->SetColor(Color(0.2f, 0.2f, 0.2f, 1));
        return root;
    }

    // The position is local to the parent and marks the widget's centre unless the pivot is
    // changed afterwards. Under the root in a 1280 x 720 window, {-400, 200} lands on pixel (240,
    // 160): 640 - 400 across and 360 - 200 down.
    template <class T>
    T* Add(const char* name, Engine::GameObject* parent, Engine::Vector2 at, int w, int h, int depth) {
        auto* object = Engine::GameObject::Create(name, parent);
        object->transform()->SetLocalPosition({at.x, at.y});
        auto* widget = object->AddComponent<T>();
        widget->SetDimensions(w, h);
        widget->SetDepth(depth);
        return widget;
    }

    // Without a texture the widget is a solid rectangle of its tint, so its pixels can be compared
    // exactly.
    UITexture* Flat(const char* name, Engine::GameObject* parent, Engine::Vector2 at, int w, int h, int depth,
                    const Color& colour) {
        auto* widget = Add<UITexture>(name, parent, at, w, h, depth);
        widget->SetColor(colour);
        return widget;
    }

    // Steps one frame, draws it and reads the screenshot back.
    std::unique_ptr<Picture> Shot() {
        // The step comes before the draw so that what the test changed since the last frame has
        // been updated when the picture is taken.
        Step();
        display->DrawFrame();
        // Each shot overwrites the same file. Earlier pictures stay valid, since a Picture holds
        // its pixels in memory once it is constructed.
        const std::string path = (folder / "shot.png").string();
        // EXPECT and not ASSERT, because ASSERT only compiles in functions that return void.
        EXPECT_TRUE(display->SaveScreenshot(path));
        auto picture = std::make_unique<Picture>(path);
        EXPECT_TRUE(picture->loaded());
        return picture;
    }

    // Takes a design point, so a test can name places without knowing the window's size. Flooring
    // picks the pixel that contains the point. There is no range check: the point must lie inside
    // the window.
    Rgb At(const Picture& picture, Engine::Vector2 design) const {
        const Engine::Vector2 p = display->ToWindow(design);
        return picture.At(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    }

    // Queues a left button event at a position in window pixels, so design points go through
    // ToWindow first. The type must be button down or button up, since only the button part of the
    // event is filled in.
    static void PushMouse(Uint32 type, Engine::Vector2 at) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<Sint32>(at.x);
        event.button.y = static_cast<Sint32>(at.y);
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on an error.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Members are destroyed in reverse order, so the display declared further down goes before the
    // server it is connected to.
    TestSupport::XvfbServer xvfb;
    // Stays empty until the X server has started.
    std::filesystem::path folder;
    Host::HostSettings settings;
    std::unique_ptr<Host::SdlDisplay> display;
    // Null until BuildRoot is called.
    Engine::GameObject* root = nullptr;
};

TEST_F(SdlDisplayTest, DrawsImagesFlatTintsAndTheBackgroundAtTheirPlaces) {
    Open();
    BuildRoot();
    // The 64 pixel image is stretched to 128 units: red covers x from -464 to -400 and blue goes
    // on to -336, while y runs from 168 to 232. The points checked below lie near these edges, on
    // either side.
    auto* logo = Add<UITexture>("Logo", root, {-400, 200}, 128, 64, 1);
    logo->SetMainTexture(std::make_shared<Texture>("halves", 64, 32));
    // No image of that name: the widget shows its tint.
    auto* sprite = Add<UISprite>("Marker", root, {-400, -200}, 100, 50, 1);
    sprite->SetSpriteName("no-such-image");
    sprite->SetColor(Color(0, 1, 0, 1));
    // The right half of the image only, through the UV rectangle.
    auto* half = Add<UITexture>("Half", root, {400, 200}, 64, 64, 1);
    half->SetMainTexture(std::make_shared<Texture>("halves", 64, 32));
    // The rectangle starts halfway across and is half the width, so it takes image columns 32 to
    // 63, all blue. The point (370, 170) near the widget's lower left corner would be red if the
    // whole image were drawn.
    half->SetUVRect(Rect(0.5, 0, 0.5, 1));

    auto shot = Shot();
    ASSERT_EQ(shot->width(), 1280);
    ASSERT_EQ(shot->height(), 720);
    struct Case {
        Engine::Vector2 at;
        Rgb colour;
    } cases[] = {
        {{-440, 200}, kRed},         {{-360, 200}, kBlue},       {{-460, 225}, kRed},
        {{-340, 175}, kBlue},        {{-400, -200}, kGreen},     {{-445, -220}, kGreen},
        {{-400, -230}, kBackground}, {{-400, 240}, kBackground}, {{400, 200}, kBlue},
        {{370, 170}, kBlue},         {{0, 0}, kBackground},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(*shot, c.at), c.colour) << "at (" << c.at.x << ", " << c.at.y << ")";
    }
    // The image covers exactly its 128 units on its middle row.
    EXPECT_EQ(shot->CountInRow(160, 0, 640, kRed), 64);
    // Row 160 is design y 200. Stopping at column 640 keeps the blue of the Half widget, which
    // crosses the same row further right, out of the count.
    EXPECT_EQ(shot->CountInRow(160, 0, 640, kBlue), 64);
}

TEST_F(SdlDisplayTest, LabelsDrawTheirTextInTheirColourWhereTheyStand) {
    Open();
    BuildRoot();
    auto* label = Add<UILabel>("Title", root, {0, 250}, 400, 60, 1);
    label->SetOverflowMethod(UILabel::Overflow::ResizeFreely);
    // With a left pivot the position is the text's left edge, so the text starts at column 640 and
    // grows to the right.
    label->SetRawPivot(UIWidget::Pivot::Left);
    label->SetFontSize(40);
    label->SetColor(Color(1, 1, 0, 1));
    label->SetText("Hello World");
    auto* cjk = Add<UILabel>("Chinese", root, {0, -250}, 400, 60, 1);
    cjk->SetOverflowMethod(UILabel::Overflow::ResizeFreely);
    cjk->SetRawPivot(UIWidget::Pivot::Left);
    cjk->SetFontSize(40);
    cjk->SetText("\xE6\xAD\xA3\xE5\x9C\xA8\xE5\x8A\xA0\xE8\xBD\xBD");  // "loading", four wide glyphs

    // The kit measured with the desktop's fonts: wide glyphs take one font size each in this face.
    EXPECT_NEAR(cjk->printedSize().x, 160, 8);
    auto shot = Shot();
    // Text pixels: the yellow ones lie inside the label's printed width and nowhere else.
    int left = 1280;
    // Starting from an empty range, left above right, makes the assertion after the loop fail when
    // no text pixel is found.
    int right = -1;
    int outside = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            // Glyph edges blended into the gray fall outside this tolerance and count neither as
            // text nor as strays.
            if (!Near(shot->At(x, y), kYellow, 8)) continue;
            // The label's centre, design y 250, is row 110, so this band holds the whole line with
            // room to spare.
            if (y >= 40 && y < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            } else {
                ++outside;
            }
        }
    }
    ASSERT_GT(right, left) << "no text pixels where the label is";
    EXPECT_EQ(outside, 0);
    EXPECT_GE(left, 640);
    // The first glyph may leave a small gap before its ink begins, hence the 8 pixels of room.
    EXPECT_LT(left, 640 + 8);
    EXPECT_NEAR(right - 640, label->printedSize().x, 8);
    // The wide label draws white glyphs (not empty boxes) in its own place.
    int white = 0;
    // The columns take in the 160 units expected for the four glyphs and 20 more. The match is
    // exact, so only fully covered pixels count.
    for (int y = 600; y < 670; ++y) white += shot->CountInRow(y, 640, 820, kWhite);
    EXPECT_GT(white, 200);
}

TEST_F(SdlDisplayTest, LabelsDrawTheirLinesByTheirAlignmentAndPivot) {
    // A 400 x 100 label whose transform stands at the design's centre (640, 360 in the window).
    struct Case {
        const char* name;
        UIWidget::Pivot pivot;
        UILabel::Alignment alignment;
        // Where the text's pixels should lie: their box's left, centre or right edge, in pixels.
        double left;
        double centreX;
        double right;
        double centreY;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"centred both ways", UIWidget::Pivot::Center, UILabel::Alignment::Automatic, nan, 640, nan, 360},
        {"left edge, middle", UIWidget::Pivot::Left, UILabel::Alignment::Automatic, 640, nan, nan, 360},
        {"right-aligned in a centred box", UIWidget::Pivot::Center, UILabel::Alignment::Right, nan, nan, 840,
         360},
        {"from the top-left corner", UIWidget::Pivot::TopLeft, UILabel::Alignment::Automatic, 640, nan, nan,
         360 + 20},
    };
    Open();
    BuildRoot();
    auto* label = Add<UILabel>("Caption", root, {0, 0}, 400, 100, 1);
    label->SetFontSize(40);
    label->SetColor(Color(1, 1, 0, 1));
    label->SetText("Hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        label->SetRawPivot(c.pivot);
        label->SetAlignment(c.alignment);
        auto shot = Shot();
        int left = 1280, right = -1, top = 720, bottom = -1;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                if (!Near(shot->At(x, y), kYellow, 60)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GT(right, left) << "no text drawn";
        if (!std::isnan(c.left)) {
            EXPECT_NEAR(left, c.left, 4);
        }
        if (!std::isnan(c.centreX)) {
            EXPECT_NEAR((left + right) / 2.0, c.centreX, 3);
        }
        if (!std::isnan(c.right)) {
            EXPECT_NEAR(right, c.right, 4);
        }
        // The glyphs' ink sits a little off the line's box (ascent and descent differ).
        EXPECT_NEAR((top + bottom) / 2.0, c.centreY, 6);
    }
}

TEST_F(SdlDisplayTest, ColourMarkupTintsItsSpansOfALabel) {
    Open();
    BuildRoot();
    auto* label = Add<UILabel>("Mixed", root, {-600, 0}, 400, 60, 1);
    label->SetOverflowMethod(UILabel::Overflow::ResizeFreely);
    label->SetRawPivot(UIWidget::Pivot::Left);
    label->SetFontSize(40);
    // After [-] the text returns to the label's own colour, which is not set here and is expected
    // to be white.
    label->SetText("[ff0000]WWW[-]WWW[0000ff]WWW[-]");
    // Where each third of the text starts and ends on screen, from the kit's own layout.
    const auto& glyphs = label->layout().lines.at(0).glyphs;
    // Nine glyphs, not the length of the string: the colour codes take up no place in the layout,
    // so the indexes 0, 3 and 6 below start the three spans.
    ASSERT_EQ(glyphs.size(), 9u);
    // The fourth entry is the end of the text, so the last third has an upper bound at third + 1
    // as well.
    const double thirds[] = {glyphs[0].x, glyphs[3].x, glyphs[6].x, label->printedSize().x};

    auto shot = Shot();
    struct Case {
        int third;
        Rgb colour;
    } cases[] = {{0, kRed}, {1, kWhite}, {2, kBlue}};
    for (const Case& c : cases) {
        int inside = 0;
        int elsewhere = 0;
        for (int y = 300; y < 420; ++y) {
            for (int x = 0; x < 1280; ++x) {
                if (shot->At(x, y) != c.colour) continue;
                // Turns a window column into a distance from the label's left edge, which stands
                // at design x -600, or column 40. Column 40 gives 0.
                const double design = x - 640 + 600;
                // One unit of slack on either side allows for glyph pixels that touch the border
                // between two spans.
                const bool within = design >= thirds[c.third] - 1 && design < thirds[c.third + 1] + 1;
                (within ? inside : elsewhere) += 1;
            }
        }
        EXPECT_GT(inside, 100) << "third " << c.third << " " << c.colour;
        EXPECT_EQ(elsewhere, 0) << "third " << c.third << " " << c.colour;
    }
}

TEST_F(SdlDisplayTest, ClippingPanelsCutTheirWidgetsToTheirRegion) {
    Open();
    BuildRoot();
    auto* clipObject = Engine::GameObject::Create("Clip", root);
    clipObject->transform()->SetLocalPosition({300, 0});
    auto* clip = clipObject->AddComponent<UIPanel>();
    clip->SetDepth(1);
    clip->SetClipping(UIDrawCall::Clipping::SoftClip);
    // The region is centred on the panel at (300, 0) and so spans x 250 to 350 and y -50 to 50.
    // The content is 300 units wide and would reach far beyond it if it were not cut.
    clip->SetRect(0, 0, 100, 100);
    Flat("Content", clipObject, {0, 0}, 300, 300, 0, Color(1, 1, 0, 1));
    // A panel inside the clipped one clips again, to where both regions meet.
    auto* innerObject = Engine::GameObject::Create("Inner", clipObject);
    // Local to the clipped panel, so the centre is (350, 50) and the region spans x 320 to 380 and
    // y 20 to 80. Only x 320 to 350 and y 20 to 50 also lie in the outer region: (340, 40) is
    // blue, while (370, 70) stays background.
    innerObject->transform()->SetLocalPosition({50, 50});
    auto* inner = innerObject->AddComponent<UIPanel>();
    inner->SetDepth(2);
    inner->SetClipping(UIDrawCall::Clipping::SoftClip);
    inner->SetRect(0, 0, 60, 60);
    Flat("InnerContent", innerObject, {0, 0}, 300, 300, 0, Color(0, 0, 1, 1));

    auto shot = Shot();
    struct Case {
        Engine::Vector2 at;
        Rgb colour;
    } cases[] = {
        {{300, 0}, kYellow},     {{255, -45}, kYellow},    {{345, -45}, kYellow},
        {{260, 40}, kYellow},    {{300, 60}, kBackground}, {{300, -60}, kBackground},
        {{240, 0}, kBackground}, {{360, 0}, kBackground},  {{340, 40}, kBlue},
        {{325, 25}, kBlue},      {{370, 70}, kBackground},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(*shot, c.at), c.colour) << "at (" << c.at.x << ", " << c.at.y << ")";
    }
    // The clipped yellow row is the region's 100 units wide, less the inner blue square's part.
    EXPECT_EQ(shot->CountInRow(360, 0, 1280, kYellow), 100);
}

TEST_F(SdlDisplayTest, DepthOrderAndAlphaDecideWhatShows) {
    Open();
    BuildRoot();
    // Depth inside a panel, whatever the creation order.
    Flat("Green", root, {-300, 0}, 100, 100, 4, Color(0, 1, 0, 1));
    // Created after the green one at the same place but with a lower depth, so drawing in creation
    // order would show red.
    Flat("Red", root, {-300, 0}, 100, 100, 3, Color(1, 0, 0, 1));
    // A panel of greater depth draws over every widget of a lower one, even a deeper widget.
    auto* topObject = Engine::GameObject::Create("Top", root);
    auto* top = topObject->AddComponent<UIPanel>();
    top->SetDepth(5);
    Flat("Blue", topObject, {0, 0}, 100, 100, 0, Color(0, 0, 1, 1));
    // Depth 50 counts only among the widgets of the root's panel; the blue widget has depth 0 and
    // still covers this one.
    Flat("Yellow", root, {0, 0}, 100, 100, 50, Color(1, 1, 0, 1));
    // Alpha: the widget's own, times its panels'.
    Flat("HalfWhite", root, {300, 0}, 100, 100, 1, Color(1, 1, 1, 0.5f));
    auto* dimObject = Engine::GameObject::Create("Dim", root);
    // The two alphas multiply to 0.25, which leaves three quarters of the gray.
    dimObject->AddComponent<UIPanel>()->SetAlpha(0.5f);
    Flat("QuarterWhite", dimObject, {300, 200}, 100, 100, 1, Color(1, 1, 1, 0.5f));
    Flat("Hidden", root, {300, -200}, 100, 100, 1, Color(1, 1, 1, 0));

    auto shot = Shot();
    EXPECT_EQ(At(*shot, {-300, 0}), kGreen);
    EXPECT_EQ(At(*shot, {0, 0}), kBlue);
    // 51 + (255 - 51) / 2 and 51 + (255 - 51) / 4, each within a step of rounding.
    EXPECT_TRUE(Near(At(*shot, {300, 0}), {153, 153, 153})) << At(*shot, {300, 0});
    EXPECT_TRUE(Near(At(*shot, {300, 200}), {102, 102, 102})) << At(*shot, {300, 200});
    EXPECT_EQ(At(*shot, {300, -200}), kBackground);
}

TEST_F(SdlDisplayTest, ProgressBarFillsItsWidthByItsValue) {
    Open();
    BuildRoot();
    auto* barObject = Engine::GameObject::Create("Bar", root);
    barObject->transform()->SetLocalPosition({0, -300});
    auto* bar = barObject->AddComponent<UIProgressBar>();
    auto* back = Add<UISprite>("Back", barObject, {0, 0}, 400, 20, 1);
    back->SetColor(Color(0, 0, 1, 1));
    auto* fore = Add<UISprite>("Fore", barObject, {0, 0}, 400, 20, 2);
    fore->SetColor(Color(0, 1, 0, 1));
    fore->type = UISprite::Type::Filled;
    bar->backgroundWidget = back;
    bar->foregroundWidget = fore;

    // The bar's centre is at design y -300, which is 300 rows below the window's middle.
    const int row = 360 + 300;
    for (float value : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        bar->SetValue(value);
        auto shot = Shot();
        const int filled = shot->CountInRow(row, 0, 1280, kGreen);
        // Rounding keeps a float product just under a whole number, as 400 * 0.9f may be, from
        // losing a pixel by truncation.
        EXPECT_EQ(filled, static_cast<int>(std::lround(400 * value))) << "value " << value;
        EXPECT_EQ(shot->CountInRow(row, 0, 1280, kBlue), 400 - filled) << "value " << value;
        // The fill grows from the bar's left edge.
        if (filled > 0) {
            // The bar is 400 wide around column 640, so its left edge is column 440. At value 0
            // there is no fill to look for.
            EXPECT_EQ(shot->At(440, row), kGreen);
        }
    }
}

TEST_F(SdlDisplayTest, SplashLogosFadeWithTheirRendererAlpha) {
    Open();
    BuildRoot();
    // The object has no parent, so it is drawn without belonging to the widget tree under the
    // root.
    auto* logo = Engine::GameObject::Create("CI")->AddComponent<Engine::SpriteRenderer>();
    logo->SetSprite("halves");
    // Alphas outside 0 to 1 must act like the nearest bound: 1.25 is plain red and -0.1 shows
    // nothing. At 0.5 red is halfway from 51 to 255, which is 153, and the other channels are
    // halfway from 51 to 0, about 25.
    struct Case {
        float alpha;
        Rgb left;
    } cases[] = {{1.25f, kRed}, {1.0f, kRed}, {0.5f, {153, 25, 25}}, {-0.1f, kBackground}};
    for (const Case& c : cases) {
        logo->SetColor(Engine::Color(1, 1, 1, c.alpha));
        auto shot = Shot();
        // The 64 x 32 image is centred on its object at the origin: its left half is red.
        EXPECT_TRUE(Near(shot->At(640 - 16, 360), c.left))
            << "alpha " << c.alpha << ": " << shot->At(624, 360);
        // The image covers columns 608 to 671, so column 600 lies just outside it.
        EXPECT_EQ(shot->At(640 - 40, 360), kBackground);
    }
}

TEST_F(SdlDisplayTest, ScalesTheDesignToFitTheWindow) {
    struct Case {
        int width;
        int height;
        // Where the design point (-400, -200) lands, and the design's scale.
        Engine::Vector2 marker;
        // The smaller of the two ratios of window to design. For 640 x 480 these are 0.5 and 0.67,
        // so 0.5 is used, and the marker lands at x 320 - 200 = 120 and y 240 + 100 = 340.
        double scale;
    } cases[] = {
        {1280, 720, {240, 560}, 1.0},
        {640, 360, {120, 280}, 0.5},
        // Taller than the design: fitted to the width, centred vertically.
        {640, 480, {120, 340}, 0.5},
        // Wider: fitted to the height, centred horizontally.
        {1280, 360, {440, 280}, 0.5},
    };
    // The scene is built once, before any display is open, and is then drawn by four displays in
    // turn.
    BuildRoot();
    Flat("Marker", root, {-400, -200}, 100, 50, 1, Color(0, 1, 0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Open(c.width, c.height);
        auto shot = Shot();
        ASSERT_EQ(shot->width(), c.width);
        ASSERT_EQ(shot->height(), c.height);
        const Engine::Vector2 at = display->ToWindow({-400, -200});
        // Exact comparison works because the scales 1 and 0.5 and the resulting positions have
        // exact binary values.
        EXPECT_DOUBLE_EQ(at.x, c.marker.x);
        EXPECT_DOUBLE_EQ(at.y, c.marker.y);
        EXPECT_EQ(shot->At(static_cast<int>(c.marker.x), static_cast<int>(c.marker.y)), kGreen);
        EXPECT_EQ(shot->CountInRow(static_cast<int>(c.marker.y), 0, c.width, kGreen),
                  std::lround(100 * c.scale));
        // Closes this window before the next case opens its own; otherwise both would exist for a
        // moment.
        display.reset();
    }
}

TEST_F(SdlDisplayTest, AResizedWindowDrawsAtItsNewSize) {
    Open();
    BuildRoot();
    Flat("Marker", root, {-400, -200}, 100, 50, 1, Color(0, 1, 0, 1));
    display->Resize(640, 360);
    auto shot = Shot();
    ASSERT_EQ(shot->width(), 640);
    ASSERT_EQ(shot->height(), 360);
    // At half scale the marker's centre is on row 180 + 100 = 280 and its 100 units become 50
    // pixels.
    EXPECT_EQ(shot->CountInRow(280, 0, 640, kGreen), 50);
}

// Adds an open window with a tip panel and one button whose clicks are counted. The button's area
// is x -80 to 80 and y -85 to -35 in design units.
class SdlDisplayInputTest : public SdlDisplayTest {
protected:
    void SetUp() override {
        SdlDisplayTest::SetUp();
        // A skip or failed assertion in the base SetUp returns from that function only, so it has
        // to be checked here before a window is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        Open();
        BuildRoot();
        // A tip window: a panel above the rest with its background, its text and one button.
        auto* tip = Engine::GameObject::Create("Tip", root);
        tip->AddComponent<UIPanel>()->SetDepth(10);
        Flat("TipBack", tip, {0, 0}, 500, 260, 0, Color(0, 0, 1, 1));
        auto* text = Add<UILabel>("lblTip", tip, {0, 60}, 400, 40, 1);
        text->SetText("Retry?");
        auto* button = Flat("btnTipConfirm", tip, {0, -60}, 160, 50, 2, Color(0, 1, 0, 1));
        auto* ui = button->gameObject()->AddComponent<UIButton>();
        // The delegate captures the fixture and counts into its member, so the fixture must
        // outlive the button's clicks.
        EventDelegate::Set(ui->onClick, EventDelegate([this] { ++clicks; }));
        buttonObject = button->gameObject();
        // Brings the new scene through one full frame before a test sends its first event.
        Step();
        display->DrawFrame();
    }

    int clicks = 0;
    // A weak reference does not keep the button alive; the tests fetch the object from it when
    // they need it.
    Engine::WeakRef<Engine::GameObject> buttonObject;
};

TEST_F(SdlDisplayInputTest, AClickOnAButtonReachesItsOnClick) {
    // A click needs both press and release on the button, so the mixed cases expect 0. The corner
    // point (-75, -40) is 5 units inside two of the button's edges.
    struct Case {
        const char* name;
        Engine::Vector2 down;
        Engine::Vector2 up;
        int clicks;
    } cases[] = {
        {"on the button", {0, -60}, {0, -60}, 1},
        {"on the button's corner", {-75, -40}, {-75, -40}, 1},
        {"on the window's background", {0, 100}, {0, 100}, 0},
        {"outside the window", {-500, 0}, {-500, 0}, 0},
        {"down on the button, up elsewhere", {0, -60}, {0, 100}, 0},
        {"down elsewhere, up on the button", {0, 100}, {0, -60}, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        PushMouse(SDL_MOUSEBUTTONDOWN, display->ToWindow(c.down));
        ASSERT_TRUE(display->PumpEvents());
        // Selects the cases that press at the button's centre. Press and release are pumped
        // separately so that the pressed object can be looked at in between.
        if (c.down.x == 0 && c.down.y == -60) {
            EXPECT_EQ(UICamera::GetPressedObject(-1), buttonObject.get()) << c.name;
        }
        PushMouse(SDL_MOUSEBUTTONUP, display->ToWindow(c.up));
        ASSERT_TRUE(display->PumpEvents());
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // The release clears the pressed object wherever it happens, even when no click results.
        EXPECT_EQ(UICamera::GetPressedObject(-1), nullptr) << c.name;
    }
}

TEST_F(SdlDisplayInputTest, AButtonWithADisabledColliderCannotBeClicked) {
    // The press itself goes nowhere: the button is not merely refusing it.
    auto* collider = buttonObject->AddComponent<BoxCollider>();
    // Only the collider is switched, here and back on further down, so the same click failing and
    // then succeeding shows that the collider decides.
    collider->SetEnabled(false);
    PushMouse(SDL_MOUSEBUTTONDOWN, display->ToWindow({0, -60}));
    ASSERT_TRUE(display->PumpEvents());
    EXPECT_EQ(UICamera::GetPressedObject(-1), nullptr);
    PushMouse(SDL_MOUSEBUTTONUP, display->ToWindow({0, -60}));
    ASSERT_TRUE(display->PumpEvents());
    EXPECT_EQ(clicks, 0);
    collider->SetEnabled(true);
    PushMouse(SDL_MOUSEBUTTONDOWN, display->ToWindow({0, -60}));
    ASSERT_TRUE(display->PumpEvents());
    EXPECT_EQ(UICamera::GetPressedObject(-1), buttonObject.get());
    PushMouse(SDL_MOUSEBUTTONUP, display->ToWindow({0, -60}));
    ASSERT_TRUE(display->PumpEvents());
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlDisplayInputTest, ClicksFollowTheScaledWindow) {
    display->Resize(640, 360);
    Step();
    display->DrawFrame();
    // The button's centre is now at half the distance from the window's centre.
    PushMouse(SDL_MOUSEBUTTONDOWN, {320, 180 + 30});
    // Both events go through a single pump, which has to handle them in the order they were
    // queued. The position is worked out by hand and not by ToWindow, so a mistake in that
    // conversion cannot hide itself.
    PushMouse(SDL_MOUSEBUTTONUP, {320, 180 + 30});
    ASSERT_TRUE(display->PumpEvents());
    EXPECT_EQ(clicks, 1);
    // 45 pixels right of its centre was on the button at full size; at half size it is not.
    PushMouse(SDL_MOUSEBUTTONDOWN, {320 + 45, 180 + 30});
    // At half size the button reaches 40 pixels from its centre, so 45 misses it and the count
    // stays at 1.
    PushMouse(SDL_MOUSEBUTTONUP, {320 + 45, 180 + 30});
    ASSERT_TRUE(display->PumpEvents());
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlDisplayInputTest, EscapeIsTheBackKeyAndTheCloseButtonEndsThePump) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_TRUE(display->PumpEvents());
    // The key is read after a step, which makes it part of that frame's input.
    Step();
    EXPECT_TRUE(Engine::Input::GetKeyDown(Engine::KeyCode::Escape));
    // Key down lasts one frame: the next step ends it although no release was sent.
    Step();
    EXPECT_FALSE(Engine::Input::GetKeyDown(Engine::KeyCode::Escape));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(display->PumpEvents());
    // The queue no longer holds the quit event, so this shows that the display remembers having
    // been closed.
    EXPECT_FALSE(display->PumpEvents());
}

TEST_F(SdlDisplayTest, ScreenshotsNeedADrawnFrameAndAWritablePlace) {
    Open();
    BuildRoot();
    // No frame has been drawn yet, so there is nothing to save, and no file may be left behind
    // either.
    EXPECT_FALSE(display->SaveScreenshot((folder / "early.png").string()));
    EXPECT_FALSE(std::filesystem::exists(folder / "early.png"));
    Step();
    display->DrawFrame();
    // The folder does not exist and is not created for the caller. The failure does not use up the
    // frame, which the next call saves.
    EXPECT_FALSE(display->SaveScreenshot((folder / "missing" / "shot.png").string()));
    EXPECT_TRUE(display->SaveScreenshot((folder / "shot.png").string()));
    Picture picture((folder / "shot.png").string());
    ASSERT_TRUE(picture.loaded());
    EXPECT_EQ(picture.At(10, 10), kBackground);
}

TEST_F(SdlDisplayTest, NoWindowWithoutADisplayServer) {
    xvfb.Stop();
    // Names a display number where no X server is expected to answer, so connecting fails.
    setenv("DISPLAY", ":65000", 1);
    std::string problem;
    std::unique_ptr<Host::Display> none = Host::Display::CreateWindowed(settings, &problem);
    unsetenv("DISPLAY");
    EXPECT_EQ(none, nullptr);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the rest of the message to the cause.
    EXPECT_EQ(problem.rfind("no window can be opened: ", 0), 0u) << problem;
}

TEST_F(SdlDisplayTest, TheDisplayMeasuresTextWithItsFontsWhileItIsOpen) {
    // Kept by address, to show that opening the display puts other metrics in its place.
    const FontMetrics* before = &FontMetrics::Current();
    Open();
    EXPECT_NE(&FontMetrics::Current(), before);
    // A narrow and a wide glyph measured from the font files, not the default half-em rule.
    EXPECT_NE(FontMetrics::Current().Advance(nullptr, U'i', 40), 20);
    // The wide glyph takes about one full font size, where the half-em rule would give 20.
    EXPECT_NEAR(FontMetrics::Current().Advance(nullptr, U'\u4E2D', 40), 40, 2);
    display.reset();
    // Closing the display brings the default rule back: half of 40 is 20.
    EXPECT_EQ(FontMetrics::Current().Advance(nullptr, U'i', 40), 20);
}

}  // namespace
