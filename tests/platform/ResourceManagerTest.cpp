#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/ResourceManager.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A w x h PNG of one colour (0xAARRGGBB), written with libpng directly.
void WritePngFile(const std::string& path, int w, int h, uint32_t argb) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in little-endian memory
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Manifest paths are relative to the working folder, as in the game.
class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    void TearDown() override { std::filesystem::current_path(mOldCwd); }

    std::string Manifest(const std::string& name, const std::string& body) {
        mDir.Write(name, body);
        return name;
    }

    TempDir mDir;
    std::filesystem::path mOldCwd;
};

// The example of the manifest documentation, verbatim.
const char* const kExample = R"(<resources>
  <group id="Init">
    <image id="IMAGE_LOADING_BACK" path="images\loading\back.jpg"/>
    <font id="FONT_LOADING" path="fonts\DejaVuSans.ttf" size="18"/>
  </group>
  <group id="General">
    <image id="IMAGE_SPARK" path="images\fx\spark.png" cols="8" anim="loop" delay="40"/>
    <image id="IMAGE_GOD_EYES" path="images\gods\eyes.png" cols="3" anim="once" delays="1500,80,80" frames="0,1,2"/>
    <sound id="sound_discard_over" path="sounds\discard_over.ogg" volume="0.8"/>
    <music id="1" path="music\main_theme.ogg"/>
  </group>
</resources>
)";

TEST_F(ResourceManagerTest, TheExampleManifestParses) {
    Sexy::ResourceManager rm;
    ASSERT_TRUE(rm.ParseResourcesFile(Manifest("properties/resources.xml", kExample))) << rm.GetErrorText();
    EXPECT_FALSE(rm.HadError());
    EXPECT_EQ(rm.GetNumResources("Init"), 2);
    EXPECT_EQ(rm.GetNumResources("General"), 4);
    EXPECT_EQ(rm.GetNumResources("general"), 0);  // group names are exact too
    EXPECT_FALSE(rm.IsGroupLoaded("Init"));
    // Parsing loads nothing.
    EXPECT_EQ(rm.GetImage("IMAGE_SPARK"), nullptr);
}

struct FaultCase {
    const char* name;
    std::string entry;  // one line inside <group id="G">, which is line 3
    int line;
    const char* what;
};

TEST_F(ResourceManagerTest, EachManifestFaultFailsWithItsFileAndLine) {
    const FaultCase cases[] = {
        {"unknown element", R"(<sprite id="A" path="a.png"/>)", 3, "unknown element <sprite>"},
        {"misspelt attribute", R"(<image id="A" pth="a.png"/>)", 3, "unknown attribute \"pth\""},
        {"unknown animation kind", R"(<image id="A" path="a.png" cols="2" anim="pingpong"/>)", 3,
         "unknown animation kind \"pingpong\""},
        {"delay count against the cels", R"(<image id="A" path="a.png" cols="3" anim="once" delays="100,80"/>)", 3,
         "2 delays for 3 frames"},
        {"delay count against the frame map",
         R"(<image id="A" path="a.png" cols="3" anim="once" delays="1,2,3" frames="0,1,2,1"/>)", 3,
         "3 delays for 4 frames"},
        {"delays adding up to nothing", R"(<image id="A" path="a.png" cols="2" anim="loop" delays="0,0"/>)", 3,
         "add up to 0"},
        {"repeated id", "<image id=\"A\" path=\"a.png\"/>\n<font id=\"A\" path=\"f.ttf\" size=\"9\"/>", 4,
         "repeated id \"A\" (first at res.xml:3)"},
        {"size that is no number", R"(<font id="F" path="f.ttf" size="abc"/>)", 3, "bad number \"abc\" for \"size\""},
        {"size too large", R"(<font id="F" path="f.ttf" size="201"/>)", 3, "bad number \"201\""},
        {"size too small", R"(<font id="F" path="f.ttf" size="3"/>)", 3, "bad number \"3\""},
        {"font without size", R"(<font id="F" path="f.ttf"/>)", 3, "without attribute \"size\""},
        {"number with junk", R"(<image id="A" path="a.png" cols="3x"/>)", 3, "bad number \"3x\""},
        {"no columns", R"(<image id="A" path="a.png" cols="0"/>)", 3, "bad number \"0\""},
        {"zero delay", R"(<image id="A" path="a.png" delay="0"/>)", 3, "bad number \"0\""},
        {"frame beyond the cels", R"(<image id="A" path="a.png" cols="2" frames="0,2"/>)", 3, "bad number list"},
        {"volume above 1", R"(<sound id="S" path="s.ogg" volume="1.5"/>)", 3, "bad number \"1.5\""},
        {"volume that is no number", R"(<sound id="S" path="s.ogg" volume="loud"/>)", 3, "bad number \"loud\""},
        {"music id that is no number", R"(<music id="theme" path="m.ogg"/>)", 3, "bad number \"theme\""},
        {"missing path", R"(<image id="A"/>)", 3, "without attribute \"path\""},
        {"empty id", R"(<image id="" path="a.png"/>)", 3, "empty attribute \"id\""},
        {"text in a group", "stray words", 3, "unexpected text"},
        {"an entry with content", R"(<image id="A" path="a.png"><frame/></image>)", 3, "with content"},
    };
    for (const FaultCase& c : cases) {
        Sexy::ResourceManager rm;
        const std::string text = "<resources>\n<group id=\"G\">\n<image id=\"OK\" path=\"ok.png\"/>" + c.entry +
                                 "\n</group>\n</resources>\n";
        // The good entry shares line 3 with the faulty one.
        const std::string file = Manifest("res.xml", text);
        EXPECT_FALSE(rm.ParseResourcesFile(file)) << c.name;
        EXPECT_TRUE(rm.HadError()) << c.name;
        const std::string expect = "res.xml:" + std::to_string(c.line) + ": ";
        EXPECT_TRUE(StartsWith(rm.GetErrorText(), expect)) << c.name << ": " << rm.GetErrorText();
        EXPECT_NE(rm.GetErrorText().find(c.what), std::string::npos) << c.name << ": " << rm.GetErrorText();
        // A faulty file adds nothing, not even its good entries.
        EXPECT_EQ(rm.GetNumResources("G"), 0) << c.name;
    }
}

TEST_F(ResourceManagerTest, DocumentFaultsNameTheFile) {
    struct Case {
        const char* name;
        std::string text;
        const char* prefix;
        const char* what;
    };
    const Case cases[] = {
        {"another root", "<resource>\n</resource>\n", "doc.xml:1: ", "unknown element <resource>"},
        {"element beside the groups", "<resources>\n<image id=\"A\" path=\"a\"/>\n</resources>\n", "doc.xml:2: ",
         "unknown element <image>"},
        {"group without id", "<resources>\n<group>\n</group>\n</resources>\n", "doc.xml:2: ", "without attribute"},
        {"attribute on the root", "<resources version=\"2\">\n</resources>\n", "doc.xml:1: ", "unknown attribute"},
        {"broken XML", "<resources>\n<group id=\"G\">\n<image id=\"A\" path=\"a.png\">\n</resources>\n", "doc.xml:",
         ""},
        {"empty file", "", "doc.xml", ""},
    };
    for (const Case& c : cases) {
        Sexy::ResourceManager rm;
        EXPECT_FALSE(rm.ParseResourcesFile(Manifest("doc.xml", c.text))) << c.name;
        EXPECT_TRUE(StartsWith(rm.GetErrorText(), c.prefix)) << c.name << ": " << rm.GetErrorText();
        EXPECT_NE(rm.GetErrorText().find(c.what), std::string::npos) << c.name << ": " << rm.GetErrorText();
    }
    Sexy::ResourceManager rm;
    EXPECT_FALSE(rm.ParseResourcesFile("properties\\missing.xml"));
    EXPECT_NE(rm.GetErrorText().find("properties\\missing.xml"), std::string::npos) << rm.GetErrorText();
}

TEST_F(ResourceManagerTest, LaterFilesExtendGroupsButNeverRepeatAnId) {
    Sexy::ResourceManager rm;
    ASSERT_TRUE(rm.ParseResourcesFile(Manifest("a.xml", R"(<resources>
<group id="G"><image id="A" path="a.png"/></group>
</resources>)")));
    ASSERT_TRUE(rm.ParseResourcesFile(Manifest("b.xml", R"(<resources>
<group id="G"><image id="B" path="b.png"/></group>
<group id="H"><image id="C" path="c.png"/></group>
<group id="G"><image id="D" path="d.png"/></group>
</resources>)")));
    EXPECT_EQ(rm.GetNumResources("G"), 3);
    EXPECT_EQ(rm.GetNumResources("H"), 1);
    EXPECT_FALSE(rm.ParseResourcesFile(Manifest("c.xml", R"(<resources>
<group id="K">
  <image id="A" path="again.png"/>
</group>
</resources>)")));
    EXPECT_EQ(rm.GetErrorText(), "c.xml:3: repeated id \"A\" (first at a.xml:2)");
    EXPECT_EQ(rm.GetNumResources("K"), 0);
}

const char* const kGame = R"(<resources>
  <group id="Init">
    <image id="IMAGE_LOADING_BACK" path="images\loading\back.png"/>
    <font id="FONT_LOADING" path="Fonts\dejavusans.TTF" size="18"/>
  </group>
  <group id="General">
    <image id="IMAGE_GUI_BUTTON" path="Images\GUI\Button.PNG" cols="4"/>
    <image id="IMAGE_SPARK" path="images\fx\spark.png" cols="8" anim="loop" delay="40"/>
    <image id="IMAGE_GOD_EYES" path="images\gods\eyes.png" cols="3" anim="once" delays="1500,80,80" frames="0,1,2"/>
    <image id="IMAGE_STRIP" path="images\fx\spark.png" cols="2" anim="none" delay="70"/>
  </group>
</resources>
)";

class LoadedGame : public ResourceManagerTest {
protected:
    void SetUp() override {
        ResourceManagerTest::SetUp();
        WritePngFile(mDir / "images/loading/back.png", 80, 60, 0xFF102030);
        WritePngFile(mDir / "images/gui/button.png", 120, 30, 0xFF00FF00);
        WritePngFile(mDir / "images/fx/spark.png", 64, 8, 0x80FFFFFF);
        WritePngFile(mDir / "images/gods/eyes.png", 30, 10, 0xFFFF0000);
        std::filesystem::create_directories(mDir / "fonts");
        std::filesystem::copy_file(kDejaVu, mDir / "fonts/DejaVuSans.ttf");
        ASSERT_TRUE(mRm.ParseResourcesFile(Manifest("properties/resources.xml", kGame))) << mRm.GetErrorText();
    }
    Sexy::ResourceManager mRm;
};

TEST_F(LoadedGame, MixedCasePathsLoadButIdsMatchExactly) {
    ASSERT_TRUE(mRm.LoadResources("General")) << mRm.GetErrorText();
    EXPECT_TRUE(mRm.IsGroupLoaded("General"));
    EXPECT_FALSE(mRm.IsGroupLoaded("Init"));
    Sexy::Image* button = mRm.GetImage("IMAGE_GUI_BUTTON");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetWidth(), 120);
    EXPECT_EQ(button->GetHeight(), 30);
    EXPECT_EQ(button->mNumCols, 4);
    EXPECT_EQ(button->GetCelWidth(), 30);
    EXPECT_EQ(button->GetBits()[0], 0xFF00FF00u);
    EXPECT_EQ(mRm.GetImage("image_gui_button"), nullptr);
    EXPECT_EQ(mRm.GetImage(""), nullptr);
    EXPECT_EQ(mRm.GetFont("IMAGE_GUI_BUTTON"), nullptr);  // an image is not a font
    EXPECT_EQ(mRm.GetSound("IMAGE_GUI_BUTTON"), -1);
    EXPECT_FALSE(mRm.HadError());  // unknown ids are quiet
    // Loading a loaded group again is a no-op that succeeds.
    EXPECT_TRUE(mRm.LoadResources("General"));
    EXPECT_EQ(mRm.GetImage("IMAGE_GUI_BUTTON"), button);
}

TEST_F(LoadedGame, ImageEntriesCarryTheirAnimation) {
    ASSERT_TRUE(mRm.LoadResources("General")) << mRm.GetErrorText();
    struct Case {
        const char* id;
        int cols, type, delay, total;
        std::vector<int> delays, frames;
    };
    const Case cases[] = {
        {"IMAGE_SPARK", 8, Sexy::AnimInfo::AnimType_Loop, 40, 8 * 40, {}, {}},
        {"IMAGE_GOD_EYES", 3, Sexy::AnimInfo::AnimType_Once, 100, 1660, {1500, 80, 80}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Sexy::Image* img = mRm.GetImage(c.id);
        ASSERT_NE(img, nullptr) << c.id;
        EXPECT_EQ(img->mNumCols, c.cols) << c.id;
        const Sexy::AnimInfo* anim = img->GetAnimInfo();
        ASSERT_NE(anim, nullptr) << c.id;
        EXPECT_EQ(anim->mAnimType, c.type) << c.id;
        EXPECT_EQ(anim->mFrameDelay, c.delay) << c.id;
        EXPECT_EQ(anim->mNumCels, c.cols) << c.id;
        EXPECT_EQ(anim->mTotalAnimTime, c.total) << c.id;
        EXPECT_EQ(anim->mPerFrameDelay, c.delays) << c.id;
        EXPECT_EQ(anim->mFrameMap, c.frames) << c.id;
    }
    // anim="none" gives no animation, whatever the delay says.
    EXPECT_EQ(mRm.GetImage("IMAGE_STRIP")->GetAnimInfo(), nullptr);
    EXPECT_EQ(mRm.GetImage("IMAGE_GUI_BUTTON")->GetAnimInfo(), nullptr);
}

TEST_F(LoadedGame, DeletingInitFreesOnlyInit) {
    ASSERT_TRUE(mRm.LoadResources("Init")) << mRm.GetErrorText();
    ASSERT_TRUE(mRm.LoadResources("General")) << mRm.GetErrorText();
    Sexy::Font* font = mRm.GetFont("FONT_LOADING");
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->GetHeight(), 0);
    Sexy::Image* spark = mRm.GetImage("IMAGE_SPARK");
    ASSERT_NE(spark, nullptr);

    mRm.DeleteResources("Init");
    EXPECT_EQ(mRm.GetImage("IMAGE_LOADING_BACK"), nullptr);
    EXPECT_EQ(mRm.GetFont("FONT_LOADING"), nullptr);
    EXPECT_FALSE(mRm.IsGroupLoaded("Init"));
    EXPECT_TRUE(mRm.IsGroupLoaded("General"));
    // The kept pointer still reaches live pixels (ASan watches this read).
    EXPECT_EQ(mRm.GetImage("IMAGE_SPARK"), spark);
    EXPECT_EQ(spark->GetBits()[spark->GetWidth() * spark->GetHeight() - 1], 0x80FFFFFFu);

    // A freed group loads again.
    ASSERT_TRUE(mRm.LoadResources("Init"));
    EXPECT_NE(mRm.GetImage("IMAGE_LOADING_BACK"), nullptr);

    mRm.DeleteResources("");
    EXPECT_EQ(mRm.GetImage("IMAGE_SPARK"), nullptr);
    EXPECT_EQ(mRm.GetImage("IMAGE_LOADING_BACK"), nullptr);
    EXPECT_FALSE(mRm.IsGroupLoaded("General"));
    EXPECT_EQ(mRm.GetNumResources("General"), 4);  // the manifest stays
}

TEST_F(ResourceManagerTest, AMissingFileIsNamedByItsPathAndStopsTheGroup) {
    WritePngFile(mDir / "images/first.png", 4, 4, 0xFF000000);
    WritePngFile(mDir / "images/third.png", 4, 4, 0xFF000000);
    Sexy::ResourceManager rm;
    ASSERT_TRUE(rm.ParseResourcesFile(Manifest("properties/resources.xml", R"(<resources>
<group id="General">
  <image id="FIRST" path="images\first.png"/>
  <image id="IMAGE_MISSING" path="images\missing.png"/>
  <image id="THIRD" path="images\third.png"/>
</group>
</resources>)")));
    EXPECT_FALSE(rm.LoadResources("General"));
    EXPECT_TRUE(rm.HadError());
    const std::string prefix =
        "properties/resources.xml: group \"General\": cannot load image \"IMAGE_MISSING\" from "
        "\"images\\missing.png\": ";
    EXPECT_TRUE(StartsWith(rm.GetErrorText(), prefix)) << rm.GetErrorText();
    EXPECT_GT(rm.GetErrorText().size(), prefix.size());
    EXPECT_NE(rm.GetImage("FIRST"), nullptr);
    EXPECT_EQ(rm.GetImage("THIRD"), nullptr);
    EXPECT_FALSE(rm.IsGroupLoaded("General"));
    // The error stays until cleared; a later success does not hide it.
    WritePngFile(mDir / "images/missing.png", 4, 4, 0xFF000000);
    EXPECT_TRUE(rm.LoadResources("General"));
    EXPECT_TRUE(rm.HadError());
    rm.ClearError();
    EXPECT_FALSE(rm.HadError());
    EXPECT_EQ(rm.GetErrorText(), "");
}

TEST_F(ResourceManagerTest, DataFaultsAtLoadTimeGiveTheirReason) {
    WritePngFile(mDir / "narrow.png", 3, 4, 0xFF000000);
    mDir.Write("broken.png", "\x89PNG\r\n\x1a\n garbage");
    mDir.Write("junk.ttf", std::string(2048, 'x'));
    struct Case {
        const char* name;
        std::string entry;
        std::string message;  // the start of the error text
    };
    const Case cases[] = {
        {"more columns than pixels", R"(<image id="I" path="narrow.png" cols="4"/>)",
         "r.xml: group \"G\": cannot load image \"I\" from \"narrow.png\": the image is 3 pixels wide, too "
         "narrow for 4 columns"},
        {"a damaged picture", R"(<image id="I" path="broken.png"/>)",
         "r.xml: group \"G\": cannot load image \"I\" from \"broken.png\": "},
        {"a file that is no font", R"(<font id="F" path="junk.ttf" size="12"/>)",
         "r.xml: group \"G\": cannot load font \"F\" from \"junk.ttf\": "},
        {"a missing font", R"(<font id="F" path="fonts\none.ttf" size="12"/>)",
         "r.xml: group \"G\": cannot load font \"F\" from \"fonts\\none.ttf\": "},
    };
    for (const Case& c : cases) {
        Sexy::ResourceManager rm;
        ASSERT_TRUE(rm.ParseResourcesFile(Manifest("r.xml", "<resources><group id=\"G\">" + c.entry +
                                                                "</group></resources>")))
            << c.name << ": " << rm.GetErrorText();
        EXPECT_FALSE(rm.LoadResources("G")) << c.name;
        EXPECT_TRUE(StartsWith(rm.GetErrorText(), c.message)) << c.name << ": " << rm.GetErrorText();
        // The decoder's own copy of the path is not repeated.
        EXPECT_EQ(rm.GetErrorText().find(": broken.png:"), std::string::npos) << rm.GetErrorText();
    }
}

TEST_F(ResourceManagerTest, UnknownGroupsFailWithATextAndCountNothing) {
    Sexy::ResourceManager rm;
    ASSERT_TRUE(rm.ParseResourcesFile(Manifest("r.xml", "<resources><group id=\"Empty\"/></resources>")));
    EXPECT_TRUE(rm.LoadResources("Empty"));
    EXPECT_TRUE(rm.IsGroupLoaded("Empty"));
    EXPECT_FALSE(rm.HadError());
    EXPECT_EQ(rm.GetNumResources("Nope"), 0);
    EXPECT_FALSE(rm.IsGroupLoaded("Nope"));
    EXPECT_FALSE(rm.LoadResources("Nope"));
    EXPECT_TRUE(rm.HadError());
    EXPECT_NE(rm.GetErrorText().find("\"Nope\""), std::string::npos);
    rm.ClearError();
    rm.StartLoadResources("Nope");
    EXPECT_FALSE(rm.LoadNextResource());
    EXPECT_TRUE(rm.HadError());
    rm.DeleteResources("Nope");  // harmless
}

// Records what the manager asks of the sound layer.
class FakeAudio : public Sexy::ResourceAudio {
public:
    int LoadSound(const std::string& path, double volume, std::string& error) override {
        if (path.find("bad") != std::string::npos) {
            error = "not a sound";
            return -1;
        }
        loads.push_back(path + "@" + std::to_string(volume).substr(0, 3));
        return nextId++;
    }
    void ReleaseSound(int id) override { released.push_back(id); }
    bool LoadMusic(int id, const std::string& path, std::string& error) override {
        music.push_back(std::to_string(id) + ":" + path);
        return true;
    }
    int nextId = 0;
    std::vector<std::string> loads, music;
    std::vector<int> released;
};

TEST_F(ResourceManagerTest, SoundsAndMusicGoThroughTheAudioLayer) {
    const std::string manifest = Manifest("r.xml", R"(<resources>
<group id="Sounds">
  <sound id="sound_discard_over" path="sounds\discard_over.ogg" volume="0.8"/>
  <sound id="sound_click" path="sounds\click.wav"/>
  <music id="1" path="music\main_theme.ogg"/>
</group>
<group id="Bad"><sound id="sound_bad" path="sounds\bad.ogg"/></group>
</resources>)");
    {
        // Without a sound layer sounds play nothing and music is accepted.
        Sexy::ResourceManager rm;
        ASSERT_TRUE(rm.ParseResourcesFile(manifest));
        EXPECT_TRUE(rm.LoadResources("Sounds"));
        EXPECT_EQ(rm.GetSound("sound_click"), -1);
        EXPECT_TRUE(rm.LoadResources("Bad"));
    }
    FakeAudio audio;
    Sexy::ResourceManager rm;
    rm.SetAudio(&audio);
    ASSERT_TRUE(rm.ParseResourcesFile(manifest));
    ASSERT_TRUE(rm.LoadResources("Sounds")) << rm.GetErrorText();
    EXPECT_EQ(rm.GetSound("sound_discard_over"), 0);
    EXPECT_EQ(rm.GetSound("sound_click"), 1);
    EXPECT_EQ(rm.GetSound("Sound_Click"), -1);
    EXPECT_EQ(audio.loads, (std::vector<std::string>{"sounds\\discard_over.ogg@0.8", "sounds\\click.wav@1.0"}));
    EXPECT_EQ(audio.music, (std::vector<std::string>{"1:music\\main_theme.ogg"}));
    rm.DeleteResources("Sounds");
    EXPECT_EQ(audio.released, (std::vector<int>{0, 1}));
    EXPECT_EQ(rm.GetSound("sound_click"), -1);

    EXPECT_FALSE(rm.LoadResources("Bad"));
    EXPECT_EQ(rm.GetErrorText(),
              "r.xml: group \"Bad\": cannot load sound \"sound_bad\" from \"sounds\\bad.ogg\": not a sound");
}

TEST_F(LoadedGame, LoadNextResourceCountsEveryEntryOnce) {
    const int total = mRm.GetNumResources("General");
    ASSERT_EQ(total, 4);
    mRm.StartLoadResources("General");
    int trues = 0;
    while (mRm.LoadNextResource()) {
        ++trues;
        if (trues == 1) {
            EXPECT_NE(mRm.GetImage("IMAGE_GUI_BUTTON"), nullptr);
            EXPECT_EQ(mRm.GetImage("IMAGE_SPARK"), nullptr);  // one resource per call
        }
        EXPECT_EQ(mRm.IsGroupLoaded("General"), trues == total);
    }
    EXPECT_EQ(trues, total);
    EXPECT_FALSE(mRm.LoadNextResource());
    EXPECT_FALSE(mRm.HadError());

    // Entries present already still count, so progress reaches its total.
    mRm.DeleteResources("General");
    ASSERT_TRUE(mRm.LoadResources("General"));
    mRm.StartLoadResources("General");
    trues = 0;
    while (mRm.LoadNextResource()) ++trues;
    EXPECT_EQ(trues, total);
}

TEST_F(LoadedGame, LoadNextResourceStopsAtAFailure) {
    std::filesystem::remove(mDir / "images/fx/spark.png");
    mRm.StartLoadResources("General");
    EXPECT_TRUE(mRm.LoadNextResource());   // the button
    EXPECT_FALSE(mRm.LoadNextResource());  // the spark is missing
    EXPECT_TRUE(mRm.HadError());
    EXPECT_NE(mRm.GetErrorText().find("\"IMAGE_SPARK\""), std::string::npos);
    EXPECT_FALSE(mRm.LoadNextResource());  // failed stays failed
    EXPECT_EQ(mRm.GetImage("IMAGE_GOD_EYES"), nullptr);
}

// The error of any operation stays until ClearError, so a script's failed
// load made before the loading thread started used to make a whole "General"
// look failed. The incremental load keeps its own error, for its group only.
TEST_F(LoadedGame, AnEarlierFailedLoadDoesNotMakeTheIncrementalGroupFail) {
    struct Case {
        const char* name;
        std::function<void(Sexy::ResourceManager&)> before;
        bool generalMissesAFile;
    };
    const Case cases[] = {
        {"nothing before, General loads", [](Sexy::ResourceManager&) {}, false},
        {"failed group load before", [](Sexy::ResourceManager& rm) { rm.LoadResources("Nope"); }, false},
        {"failed manifest before", [](Sexy::ResourceManager& rm) { rm.ParseResourcesFile("none.xml"); }, false},
        {"failed incremental load before",
         [](Sexy::ResourceManager& rm) {
             rm.StartLoadResources("Nope");
             rm.LoadNextResource();
         },
         false},
        {"nothing before, General fails", [](Sexy::ResourceManager&) {}, true},
        {"failed group load before, General fails",
         [](Sexy::ResourceManager& rm) { rm.LoadResources("Nope"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.generalMissesAFile)
            std::filesystem::rename(mDir / "images/gods/eyes.png", mDir / "eyes.png");
        Sexy::ResourceManager rm;
        ASSERT_TRUE(rm.ParseResourcesFile("properties/resources.xml"));
        c.before(rm);
        const bool failedBefore = rm.HadError();
        rm.StartLoadResources("General");
        EXPECT_FALSE(rm.HadIncrementalError()) << "a new incremental load starts clean";
        while (rm.LoadNextResource()) {
        }
        EXPECT_EQ(rm.HadIncrementalError(), c.generalMissesAFile);
        EXPECT_EQ(rm.IsGroupLoaded("General"), !c.generalMissesAFile);
        EXPECT_EQ(rm.HadError(), failedBefore || c.generalMissesAFile);
        if (c.generalMissesAFile) {
            EXPECT_NE(rm.GetErrorText().find("\"IMAGE_GOD_EYES\""), std::string::npos) << rm.GetErrorText();
            std::filesystem::rename(mDir / "eyes.png", mDir / "images/gods/eyes.png");
        }
    }
    // An undefined group fails the incremental load at once.
    mRm.StartLoadResources("Nope");
    EXPECT_TRUE(mRm.HadIncrementalError());
    EXPECT_FALSE(mRm.LoadNextResource());
}

// The loading thread loads while the main thread keeps looking ids up; a
// lookup sees nothing or a whole picture.
TEST_F(ResourceManagerTest, LookupsDuringLoadingSeeOnlyWholeImages) {
    const int kImages = 24;
    std::string body = "<resources><group id=\"General\">\n";
    for (int i = 0; i < kImages; ++i) {
        WritePngFile(mDir / ("img/" + std::to_string(i) + ".png"), 96, 64, 0xFF000000u | static_cast<uint32_t>(i));
        body += "<image id=\"IMG" + std::to_string(i) + "\" path=\"IMG\\" + std::to_string(i) + ".PNG\"/>\n";
    }
    body += "</group></resources>\n";
    Sexy::ResourceManager rm;
    ASSERT_TRUE(rm.ParseResourcesFile(Manifest("r.xml", body)));
    const int total = rm.GetNumResources("General");
    ASSERT_EQ(total, kImages);

    std::atomic<bool> done{false};
    int trues = 0;
    std::thread loader([&] {
        rm.StartLoadResources("General");
        while (rm.LoadNextResource()) ++trues;
        done = true;
    });
    int seen = 0, bad = 0;
    for (;;) {
        // A scan begun after the loader finished must see every image.
        const bool finished = done;
        seen = 0;
        for (int i = 0; i < kImages; ++i) {
            Sexy::Image* img = rm.GetImage("IMG" + std::to_string(i));
            if (!img) continue;
            ++seen;
            const uint32_t* bits = img->GetBits();
            const uint32_t want = 0xFF000000u | static_cast<uint32_t>(i);
            if (img->GetWidth() != 96 || img->GetHeight() != 64 || bits[0] != want || bits[96 * 64 - 1] != want)
                ++bad;
        }
        rm.IsGroupLoaded("General");
        rm.HadError();
        if (finished) break;
    }
    loader.join();
    EXPECT_EQ(trues, total);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(seen, kImages);
    EXPECT_TRUE(rm.IsGroupLoaded("General"));
}

// A script may load a group on the main thread while the loading thread works.
TEST_F(LoadedGame, AScriptLoadDuringIncrementalLoadingIsSerialised) {
    std::thread loader([&] {
        mRm.StartLoadResources("General");
        while (mRm.LoadNextResource()) {
        }
    });
    EXPECT_TRUE(mRm.LoadResources("Init")) << mRm.GetErrorText();
    EXPECT_TRUE(mRm.LoadResources("General")) << mRm.GetErrorText();
    loader.join();
    EXPECT_TRUE(mRm.IsGroupLoaded("General"));
    EXPECT_TRUE(mRm.IsGroupLoaded("Init"));
    EXPECT_FALSE(mRm.HadError());
}

}  // namespace
