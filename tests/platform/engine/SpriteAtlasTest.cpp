// Sprite atlases with their sprites and page, as bundles carry them and scripts see them.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "EngineTestSupport.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/lua/EngineSpriteBindings.h"
#include "platform/packages/atlasbake/AtlasBake.h"
#include "support/ErrorText.h"
#include "support/LuaScripts.h"

using namespace Engine;
using namespace EngineTest;

namespace {

// A 4 x 2 page: the left half red, the right half blue.
std::string PagePng() {
    // The false leaves out the smaller mip levels. Full red and full blue survive the eight-bit
    // format exactly, so later tests can compare channels with 1.
    Texture2D page(4, 2, TextureFormat::RGBA32, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) page.SetPixel(x, y, x < 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1));
    return AtlasBake::Png::Encode(page);
}

// Builds the text form: a version line, the given lines, then the byte count of the page and its
// raw bytes. The count is needed because image data may contain line breaks. The argument lines
// must end in a line break, or the png line would run into the last of them.
std::string AtlasData(const std::string& lines, const std::string& png) {
    return "spriteatlas 1\n" + lines + "png " + std::to_string(png.size()) + "\n" + png;
}

TEST(SpriteAtlasTest, AnAtlasHoldsItsSpritesCutFromItsPage) {
    // The comment and the empty line are skipped. Red gives only its rectangle and so gets the
    // defaults checked below, a pivot of 0.5 and 100 pixels per unit, while Blue sets pivot 0, 1
    // and 32.
    auto atlas = SpriteAtlas::Parse("Assets/Arts/Atlas/Icons/Icons.spriteatlas",
                                    AtlasData("tag Icons\n# two halves\n\nsprite Red 0 0 2 2\n"
                                              "sprite Blue 2 0 2 2 0 1 32\n",
                                              PagePng()));
    EXPECT_EQ(atlas->tag(), "Icons");
    EXPECT_EQ(atlas->name(), "Icons");
    ASSERT_EQ(atlas->spriteCount(), 2);
    ASSERT_TRUE(atlas->texture());
    EXPECT_EQ(atlas->texture()->width(), 4);
    auto red = atlas->FindSprite("Red"), blue = atlas->FindSprite("Blue");
    ASSERT_TRUE(red && blue);
    // Sprites keep the order of their lines.
    EXPECT_EQ(atlas->sprites()[0], red);
    EXPECT_EQ(red->texture(), atlas->texture());
    EXPECT_EQ(red->pivot().x, 0.5f);
    EXPECT_EQ(red->pixelsPerUnit(), 100);
    EXPECT_EQ(blue->pivot().y, 1);
    EXPECT_EQ(blue->pixelsPerUnit(), 32);
    // The uv rectangle is the pixel rectangle divided by the page size: x is 2 / 4 = 0.5, width 2
    // / 4 = 0.5 and height 2 / 2 = 1.
    Rect uv = blue->uvRect();
    EXPECT_EQ(uv.x, 0.5f);
    EXPECT_EQ(uv.width, 0.5f);
    EXPECT_EQ(uv.height, 1);
    // The page's pixels: red under the red sprite, blue under the blue one.
    Rect r = blue->rect();
    EXPECT_EQ(atlas->texture()->GetPixel(static_cast<int>(r.x), 1).b, 1);
    EXPECT_EQ(atlas->texture()->GetPixel(static_cast<int>(red->rect().x), 0).r, 1);
    // An unknown name gives null, not an exception.
    EXPECT_FALSE(atlas->FindSprite("Green"));

    // Without a page: sprites without a texture, tag from the file name.
    auto plain = SpriteAtlas::Parse("Assets/A/Units.spriteatlas", "spriteatlas 1\r\nsprite Tank 0 0 64 32\r\n");
    // The data above also uses carriage returns before its line feeds, and these must not end up
    // in names or numbers.
    EXPECT_EQ(plain->tag(), "Units");
    ASSERT_EQ(plain->spriteCount(), 1);
    EXPECT_FALSE(plain->sprites()[0]->texture());
    // With no page to divide by, the uv rectangle spans the full width.
    EXPECT_EQ(plain->sprites()[0]->uvRect().width, 1);
    // The older form: the data is the tag.
    EXPECT_EQ(SpriteAtlas::Parse("Assets/A/X.spriteatlas", "Tagged")->tag(), "Tagged");
    // Empty data is no error; it gives an atlas without sprites.
    EXPECT_EQ(SpriteAtlas::Parse("Assets/A/X.spriteatlas", "")->spriteCount(), 0);
}

TEST(SpriteAtlasTest, DamagedAtlasesAreRefused) {
    const std::string png = PagePng();
    // The error is a fragment that must occur in the message, not the whole text.
    struct Case {
        std::string data;
        std::string error;
    };
    // The loop includes 4096 itself, so it writes 4097 sprites, one more than allowed.
    std::string many = "spriteatlas 1\n";
    for (int i = 0; i <= 4096; ++i) many += "sprite s" + std::to_string(i) + " 0 0 1 1\n";
    // A header that claims a 4097 x 1 page (nothing behind it is read).
    std::string big = png.substr(0, 16) + std::string("\0\0\x10\x01\0\0\0\x01", 8) + png.substr(24);
    // Each entry breaks one rule. In the first, x 2 plus width 3 makes 5 on a page 4 wide. The
    // second has no page at all, yet a width of 16385 is still refused. The last must be turned
    // down for the size its header claims, before the damage behind it matters.
    const Case cases[] = {
        {AtlasData("sprite A 2 0 3 2\n", png), "the rectangle of \"A\" leaves the page"},
        {"spriteatlas 1\nsprite A 0 0 16385 1\n", "leaves the page"},
        {"spriteatlas 1\nsprite A 0 0 0 1\n", "is empty or starts below 0"},
        {"spriteatlas 1\nsprite A -1 0 1 1\n", "is empty or starts below 0"},
        {"spriteatlas 1\nsprite A 0 0 1 1\nsprite A 1 0 1 1\n", "two sprites are named \"A\""},
        {"spriteatlas 1\nsprite A 0 0 1 nan\n", "bad number \"nan\""},
        {"spriteatlas 1\nsprite A 0 0 1 1x\n", "bad number \"1x\""},
        {"spriteatlas 1\nsprite A 0 0 1 1 0.5\n", "bad sprite line"},
        {"spriteatlas 1\nsprite A 0 0 1 1 0.5 0.5 0\n", "pixels per unit"},
        {"spriteatlas 1\nsprite " + std::string(257, 'n') + " 0 0 1 1\n", "longer than 256 bytes"},
        {"spriteatlas 1\nframe A\n", "unknown line \"frame A\""},
        {"spriteatlas 1\ntag\n", "\"tag\" takes one name"},
        {"spriteatlas 1\npng 10\nshort", "the page has 5 bytes, not 10"},
        {"spriteatlas 1\npng 5\nnopng", "its page is no PNG image"},
        {"spriteatlas 1\npng 12\n" + png.substr(0, 12), "its page is no PNG image"},
        {many, "more than 4096 sprites"},
        {"spriteatlas 1\npng " + std::to_string(big.size()) + "\n" + big, "its page is larger than 4096 on a side"},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters because the data can hold image bytes or thousands of lines.
        SCOPED_TRACE(c.data.substr(0, 60));
        std::string e = ErrorOf([&] { SpriteAtlas::Parse("Assets/X.spriteatlas", c.data); });
        EXPECT_NE(e.find(c.error), std::string::npos) << e;
        // Searching backwards from position 0 can only match at the start, so this checks the
        // prefix that every message carries.
        EXPECT_EQ(e.rfind("sprite atlas: ", 0), 0u) << e;
    }
}

TEST(SpriteAtlasTest, MutatedAtlasesLoadOrAreRefusedCleanly) {
    const std::string good = AtlasData("tag Icons\nsprite Red 0 0 2 2\nsprite Blue 2 0 2 2 0 1 32\n", PagePng());
    // A fixed seed gives the same edits on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        // Each round starts from the good data again; damage does not pile up across rounds.
        std::string data = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The remainder needs a size above zero, which the refill at the end of each edit
            // guarantees.
            const size_t at = rng() % data.size();
            switch (rng() % 3) {
                case 0: data[at] = static_cast<char>(rng()); break;
                // Removes one to eight bytes; near the end erase simply stops at the last one.
                case 1: data.erase(at, 1 + rng() % 8); break;
                // The literal has 16 characters and its closing zero byte, so index 16 inserts a
                // zero byte. The others are chosen to disturb numbers, line breaks and comments.
                default: data.insert(at, 1, "0123456789 -.\n#e"[rng() % 17]); break;
            }
            if (data.empty()) data = "x";
        }
        // Two outcomes are accepted: a usable atlas or std::invalid_argument. An exception of
        // another type leaves the loop and fails the test.
        try {
            auto atlas = SpriteAtlas::Parse("Assets/X.spriteatlas", data);
            for (const auto& sprite : atlas->sprites()) {
                const Rect r = sprite->rect();
                // Whatever still loads must keep the rule that rectangles are not empty and do not
                // start below 0. A NaN fails these comparisons as well.
                ASSERT_TRUE(r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0);
                // An edit can leave an atlas without a page, and then there is no size to compare
                // with.
                if (atlas->texture()) {
                    ASSERT_LE(r.x + r.width, atlas->texture()->width());
                    ASSERT_LE(r.y + r.height, atlas->texture()->height());
                }
            }
        } catch (const std::invalid_argument&) {
            ++refused;
        }
    }
    // Guards the test itself: if no round were refused, the edits would not be reaching the
    // checks.
    EXPECT_GT(refused, 0);
}

class SpriteAtlasBundleTest : public EngineFixture {
protected:
    // Bundles are registered in static state, so it is cleared even when a failed assertion skips
    // the Unload at the end of a test.
    void TearDown() override { AssetBundle::ResetForTests(); }
};

TEST_F(SpriteAtlasBundleTest, ABundleEntryLoadsAsAnAtlasOrAsNoneWithAnError) {
    // Each entry maps an asset path to a type name and its data. One good and one bad atlas share
    // the bundle, to show that the bad one does not spoil the other.
    auto bundle = AssetBundle::OpenMemory(
        AssetBundle::Write({{"Assets/Icons.spriteatlas", {"SpriteAtlas", AtlasData("sprite Red 0 0 2 2\n", PagePng())}},
                            {"Assets/Bad.spriteatlas", {"SpriteAtlas", "spriteatlas 1\nsprite Red 0 0 0 0\n"}}}),
        "atlases");
    ASSERT_TRUE(bundle);
    auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(bundle->LoadAsset("Assets/Icons.spriteatlas", "SpriteAtlas"));
    ASSERT_TRUE(atlas);
    // The data has no tag line, so the tag comes from the file name inside the bundle.
    EXPECT_EQ(atlas->tag(), "Icons");
    EXPECT_TRUE(atlas->FindSprite("Red"));
    // Unlike Parse, loading from a bundle does not throw: it returns null and logs the parser's
    // message behind the asset path.
    EXPECT_FALSE(bundle->LoadAsset("Assets/Bad.spriteatlas"));
    EXPECT_TRUE(log.Contains("Assets/Bad.spriteatlas: sprite atlas: the rectangle of \"Red\" is empty"));
    bundle->Unload(true);
}

class SpriteAtlasScripts : public LuaTest::Scripts<EngineFixture> {
protected:
    // The bindings must be in the environment before a script touches an atlas.
    void SetUp() override { Lua::Require(env, &Lua::RegisterEngineSpriteBindings); }
};

TEST_F(SpriteAtlasScripts, ScriptsReadTheSpritesOfAnAtlas) {
    auto atlas = SpriteAtlas::Parse("Assets/Icons.spriteatlas",
                                    AtlasData("sprite Red 0 0 2 2\nsprite Blue 2 0 2 2 0 1 32\n", PagePng()));
    SetGlobal("atlas", atlas);
    // rawequal compares identity and ignores any __eq metamethod, so the same texture or sprite
    // must reach Lua as the same value each time. Lua arrays start at 1, so all[1] is the sprite
    // at index 0 in C++.
    Run(R"(
        assert(atlas.tag == "Icons" and atlas.name == "Icons")
        assert(atlas.spriteCount == 2 and atlas.texture.width == 4)
        local blue = atlas:FindSprite("Blue")
        assert(blue.name == "Blue" and rawequal(blue.texture, atlas.texture))
        assert(blue.rect.x == 2 and blue.rect.width == 2 and blue.uvRect.x == 0.5)
        assert(blue.pivot.y == 1 and blue.pixelsPerUnit == 32)
        assert(atlas:FindSprite("Green") == nil)
        local all = atlas:GetSprites()
        assert(#all == 2 and rawequal(all[1], atlas:FindSprite("Red")))
    )");
}

}  // namespace
