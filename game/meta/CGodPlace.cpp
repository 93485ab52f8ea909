/*
 * Runs and draws the god beside the board. One god table and one set of constants, shared by all
 * places, are filled from the XML file and the constants group. ShowGod and HideGod start the
 * fades, and Update carries the place through its modes; while the god is present, a shown
 * satisfaction follows the set one gradually and steers the sky and the danger sound. LoadGods has
 * to run before ShowGod, because with an empty table no god is chosen and Draw stops after the
 * sky.
 */
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/meta/CGodPlace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "framework/data/CXmlTable.h"
#include "game/app/CApplication.h"
#include "game/app/CConstantsRegistry.h"
#include "game/app/GameLuaApi.h"
#include "game/board/BoardImages.h"
#include "game/board/ShapeTint.h"
#include "game/meta/CAmulet.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"

// Instantiates the serialization code for the archive types whose headers are included above, so
// those includes have to stay. Saved data identifies the class by the key text in the header, so
// changing that text breaks existing saves.
BOOST_CLASS_EXPORT_IMPLEMENT(tg::CGodPlace)

namespace tg {

namespace {

const char kCaption[] = "Message";
const char kTable[] = "god";
// The bubble and the amulet fade in and out over this many milliseconds.
constexpr float kBubbleFade = 200.0f;
// Indexed by Mood, so the order has to match the enum.
const char* const kMoodSuffixes[3] = {"_angry", "_normal", "_happy"};

// Built at the first call, so the table can be used even while other static objects are still
// being constructed.
CGodPlace::GodTable& Gods() {
    static CGodPlace::GodTable table;
    return table;
}

CGodPlace::Constants& Settings() {
    static CGodPlace::Constants constants;
    return constants;
}

// The integer part of value kept to lo..hi; NaN gives lo. Saved games,
// scripts and constants can hold any float, and none may reach a cast
// unchecked.
int TruncTo(float value, int lo, int hi) {
    // The negated test also catches NaN, for which every ordering comparison is false.
    if (!(value > static_cast<float>(lo)))
        return lo;
    // As a float, INT_MAX rounds up to 2147483648. The next float below is 2147483520, which fits
    // an int, so whatever passes this test can be cast.
    if (!(value < static_cast<float>(hi)))
        return hi;
    return static_cast<int>(value);
}

int Trunc(float value) { return TruncTo(value, INT_MIN, INT_MAX); }

// Missing keys read as 0 and add nothing; values that are no finite number
// ("nan", "inf") read as 0 too, since every one of them divides or is
// divided by.
float FloatConstant(const CConstantsRegistry::Group& group, const char* key) {
    const auto it = group.find(key);
    if (it == group.end())
        return 0.0f;
    // atof reads a leading number and ignores what follows it; text that starts with no number
    // gives 0.
    const float value = static_cast<float>(std::atof(it->second.c_str()));
    return std::isfinite(value) ? value : 0.0f;
}

void ReadGodPlaceConstants(const CConstantsRegistry::Group& group) {
    CGodPlace::Constants& c = Settings();
    c.dark = FloatConstant(group, "dark");
    c.flash = FloatConstant(group, "flash");
    c.aFlashPeriod = FloatConstant(group, "aflashperiod");
    c.bFlashPeriod = FloatConstant(group, "bflashperiod");
    c.satChangeSpeed = FloatConstant(group, "satchangespeed");
    // Set before the lookup, so a group read again without the key goes back to opaque black and
    // does not keep the earlier colour.
    c.highlightColour = Sexy::Color(0, 0, 0, 255);
    const auto colour = group.find("highlight_color");
    if (colour != group.end())
        ParseColor(colour->second, c.highlightColour);
}

const CConstantsGroupRegistrar gGodPlaceConstants(CGodPlace::kConstantsGroup, &ReadGodPlaceConstants);

// "%i %i %i %i" into alpha, red, green, blue: decimal, octal or hexadecimal,
// from the first number that cannot be read on the rest keep their values.
void ReadColourNumbers(const std::string& text, Sexy::Color& colour) {
    // Alpha comes first in the text. "0x80 10 20" gives alpha 128, red 10 and green 20, and leaves
    // blue as it was.
    int* const components[] = {&colour.mAlpha, &colour.mRed, &colour.mGreen, &colour.mBlue};
    const char* p = text.c_str();
    for (int* component : components) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(p, &end, 0);
        // strtol leaves end at the start when it finds no digits, which covers both the end of the
        // text and a stray character.
        if (end == p)
            return;
        *component = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
        // The next strtol skips the blanks in front of its number itself.
        p = end;
    }
}

// A pick of 0..n-1 from the 15-bit generator, as the game has always made
// it: the integer part of rand() / 32767 × n, the top value folded down.
size_t PickIndex(size_t n) {
    // With n = 3, a roll of 16384 scales to about 1.5 and picks 1; a roll of 32767 scales to 3 and
    // is folded to 2. n must not be 0, as n - 1 would wrap around.
    const double scaled = platform::Rand() / static_cast<double>(platform::kRandMax) * static_cast<double>(n);
    const size_t index = static_cast<size_t>(scaled);
    return index < n ? index : n - 1;
}

}  // namespace

// ---- the god table ----

std::vector<Sexy::Color> CGodPlace::ParseHairColours(const std::string& value) {
    std::vector<Sexy::Color> colours;
    // Anything before the first '#' is ignored, and a value without one gives an empty list.
    size_t hash = value.find('#');
    while (hash != std::string::npos) {
        const size_t start = hash + 1;
        // In "#255 1 2 3 #255 4 5 6" the second '#' is at 11, so the first text runs from 1 for 9
        // characters, without the blank before the '#'.
        const size_t next = value.find('#', start);
        std::string text;
        if (next == std::string::npos)
            text = value.substr(start);
        else if (next > start + 1)
            // The character just before the next '#' separates the colours.
            text = value.substr(start, next - 1 - start);
        // An entry with no readable number still counts, as opaque black.
        Sexy::Color colour(0, 0, 0, 255);
        ReadColourNumbers(text, colour);
        colours.push_back(colour);
        hash = next;
    }
    return colours;
}

void CGodPlace::LoadGods() { LoadGods(kGodsFile); }

void CGodPlace::LoadGods(const std::string& path) {
    try {
        kv::CXmlTable file;
        file.AddColumn(kTable, "images", "");
        file.AddColumn(kTable, "hair_colors", "");
        file.Load(path);
        // The old table goes only after Load has succeeded, so an error there leaves it untouched.
        Gods().clear();
        const int rows = file.GetRowCount(kTable);
        for (int i = 0; i < rows; ++i) {
            std::string name, hair;
            // The values arrive in the order in which the columns were added above. When two rows
            // share a name the first one stays, since emplace does not overwrite.
            file.GetRow(kTable, i, name, hair);
            std::vector<Sexy::Color> colours = ParseHairColours(hair);
            // A god without any colour could never be drawn with one.
            if (!colours.empty())
                Gods().emplace(name, std::move(colours));
        }
    } catch (const char* error) {
        platform::ShowMessageBox(std::string("Error in gods.xml: ") + (error ? error : ""), kCaption);
    }
}

const CGodPlace::GodTable& CGodPlace::GetGods() { return Gods(); }

void CGodPlace::ResetGods() { Gods().clear(); }

const CGodPlace::Constants& CGodPlace::GetConstants() { return Settings(); }

// ---- construction and template ----

CGodPlace::CGodPlace(const kv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    // During construction the virtual call ends at this class, so an override in a derived class
    // would not run here.
    if (t)
        LoadTemplate(*t);
}

CGodPlace::CGodPlace() : CWidgetComposition("", 0) {}

CGodPlace::~CGodPlace() = default;

void CGodPlace::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    try {
        // The base goes first, so that the children exist when they are looked up below.
        CWidgetComposition::LoadTemplate(t);
        t.GetAttribute("bubble_period", mBubblePeriod);
        t.GetAttribute("bubble_show_time", mBubbleShowTime);
        std::string skyImage;
        t.GetAttribute("skyimage", skyImage);
        // A child of another widget type gives null just like a missing one, so every later use
        // tests the pointer.
        mBubble = boost::dynamic_pointer_cast<kv::gui::CImageWidget>(GetWidget("bubble"));
        mAmulet = boost::dynamic_pointer_cast<kv::gui::CImageWidget>(GetWidget("amulet"));
        if (mAmulet)
            mAmulet->Hide(true);
        if (mBubble)
            mBubble->Hide(true);
        // Without an id there is nothing to look up.
        const kv::gui::CImage picture = skyImage.empty() ? kv::gui::CImage() : kv::gui::CImage(skyImage);
        mSky = boost::make_shared<kv::gui::CImageWidget>(picture, "", 0);
        mSky->Hide(true);
        ParkSky();
        // Fully transparent until the fade in Update raises the alpha.
        mSky->GetImage().SetColor(Sexy::Color(255, 255, 255, 0));
    } catch (const std::exception& e) {
        platform::ShowMessageBox(e.what(), kCaption);
    }
}

void CGodPlace::ParkSky() {
    // A sky 900 wide in a place 300 wide goes to x = -600, which puts its right edge at 300.
    if (mSky)
        mSky->MoveTo(-(mSky->GetRect().mWidth - GetRect().mWidth), 0);
}

CGodPlace::ImagePtr CGodPlace::Owned(const ImagePtr& part) const {
    // The shared pointer keeps a detached widget alive, so a non-null pointer alone does not show
    // that it still belongs here; the parent does.
    return part && part->GetParent() == this ? part : ImagePtr();
}

void CGodPlace::SetAlpha(const ImagePtr& part, int alpha) {
    if (part)
        part->GetImage().SetColor(Sexy::Color(255, 255, 255, alpha));
}

Sexy::Image* CGodPlace::GetMoodImage(int mood) const {
    return mood >= angry && mood <= happy ? mMoods[mood] : nullptr;
}

// ---- the god ----

void CGodPlace::UpdateGodImages(bool pickColour) {
    mBody = FindBoardImage(mGodName + "_body");
    Sexy::Image* hairSource = FindBoardImage(mGodName + "_hair");
    // Body, hair and all three moods are required: a single missing picture keeps Draw from
    // showing the god.
    mImagesComplete = mBody && hairSource;
    for (int mood = angry; mood <= happy; ++mood) {
        mMoods[mood] = FindBoardImage(mGodName + kMoodSuffixes[mood]);
        if (!mMoods[mood])
            mImagesComplete = false;
    }
    // Loading a save passes false, so the god keeps its stored colour. The tinted hair is not
    // saved and is made again from that colour below.
    if (pickColour) {
        const auto god = Gods().find(mGodName);
        if (god != Gods().end() && !god->second.empty())
            mHairColour = god->second[PickIndex(god->second.size())];
    }
    // The tinted picture belongs to this place through mHair, while the source stays with the
    // resource manager.
    if (hairSource)
        mHair.reset(TintImage(hairSource, mHairColour));
    else
        mHair.reset();
}

void CGodPlace::ChangeGod() {
    mBubbleTimer = 0;
    mMood = happy;
    // Cleared before the early return, so that with an empty table the previous god is no longer
    // drawn.
    mImagesComplete = false;
    const GodTable& gods = Gods();
    const size_t n = gods.size();
    if (n == 0)
        return;
    // A table with one god gives that god again.
    auto taken = gods.begin();
    if (n > 1) {
        // Another god than the current one: k counts the others. When the
        // current one is not in the table (none yet), every god is another.
        const bool listed = gods.count(mGodName) != 0;
        // With gods A, B and C and B current, k is 0 or 1. The loop passes over B without counting
        // it, so 0 takes A and 1 takes C.
        const size_t k = static_cast<size_t>(platform::Rand()) % (listed ? n - 1 : n);
        size_t i = 0;
        for (auto it = gods.begin(); it != gods.end(); ++it) {
            if (it->first == mGodName)
                continue;
            if (i >= k) {
                taken = it;
                break;
            }
            ++i;
        }
    }
    mGodName = taken->first;
    UpdateGodImages(true);
}

void CGodPlace::ShowGod(float time) {
    mShowTime = time == time ? time : 0.0f;
    // With no current name ChangeGod counts every god, so the one shown last may come back.
    mGodName.clear();
    ChangeGod();
    mFadeTimer = 0;
    // While the god appears, Update overwrites the satisfaction with the fade's percentage, so a
    // value set during that time does not last.
    mSatisfaction = 0;
    mMode = appearing;
    try {
        ParkSky();
    } catch (const std::exception& e) {
        platform::ShowMessageBox(e.what(), kCaption);
    }
}

void CGodPlace::HideGod(float time) {
    if (mGodName.empty())
        return;
    mHideTime = time == time ? time : 0.0f;
    mMode = disappearing;
    mFadeTimer = 0;
    // The amulet and bubble vanish at once instead of fading with the god. The end of the next
    // appearance shows them again.
    if (const ImagePtr amulet = Owned(mAmulet))
        amulet->Hide(true);
    if (const ImagePtr bubble = Owned(mBubble))
        bubble->Hide(true);
    mBubbleTimer = 0;
}

void CGodPlace::EndLevel() {
    // What is left over after whole periods, without stepping through them
    // one by one: a long time over a short period would never end.
    if (mDangerPeriod > 0 && mDangerTimer > mDangerPeriod && std::isfinite(mDangerTimer)) {
        // A timer of 2500 over a period of 1000 leaves 500.
        mDangerTimer = std::fmod(mDangerTimer, mDangerPeriod);
        // An exact multiple, such as 2000 over 1000, keeps one whole period, so a sound that was
        // due is still due after StartLevel.
        if (mDangerTimer == 0)
            mDangerTimer = mDangerPeriod;
    }
    mLevelEnded = true;
}

void CGodPlace::Highlight(float time) {
    // Zero means that no highlight is running, and NaN is turned into that. A negative time is
    // ended by the next Update.
    mHighlightTime = time == time ? time : 0.0f;
    mHighlightTimer = 0;
}

void CGodPlace::SetSatisfaction(float value) {
    mSatisfaction = !(value > 0) ? 0.0f : value > 100 ? 100.0f : value;
}

void CGodPlace::SetAmulet(const CAmulet& amulet) {
    const ImagePtr child = boost::dynamic_pointer_cast<kv::gui::CImageWidget>(GetWidget("amulet"));
    if (!child)
        return;
    // The size is taken before the picture is exchanged and put back afterwards, so the child
    // keeps its place in the layout whatever the picture measures.
    const float width = child->GetRect().mWidth, height = child->GetRect().mHeight;
    child->SetImage(amulet.GetImage());
    child->Resize(width, height);
    // The source rectangle has to span the new picture, whose size may differ from the previous
    // one.
    const kv::gui::CIntVector cel = child->GetImage().GetImageSize();
    child->GetImage().SetSourceRect(Sexy::TRect<int>(0, 0, cel.x, cel.y));
}

void CGodPlace::PlayDangerSound() {
    if (HasApplication())
        PlaySoundByName(kDangerSound);
}

void CGodPlace::ReportError(const std::string& text) {
    // Only the latest text is compared, so an error is shown again once a different one has come
    // between.
    if (text == mLastError)
        return;
    mLastError = text;
    platform::ShowMessageBox(text, kCaption);
}

// ---- update ----

void CGodPlace::Update(float dt) {
    // Parts a script removed or moved elsewhere are no longer ours to keep.
    if (!Owned(mBubble))
        mBubble.reset();
    if (!Owned(mAmulet))
        mAmulet.reset();
    // This stands before the switch because some cases there return early, and the highlight has
    // to run in every mode. dt is in milliseconds, the highlight in seconds.
    if (mHighlightTime != 0) {
        mHighlightTimer += dt / 1000.0f;
        if (mHighlightTime <= mHighlightTimer)
            mHighlightTime = 0;
    }
    try {
        switch (mMode) {
            case appearing: {
                // No time (or none that can be divided by) appears at once.
                const float p =
                    mShowTime > 0 ? std::clamp(mFadeTimer * 100.0f / mShowTime, 0.0f, 100.0f) : 100.0f;
                // clamp lets NaN through, as from an infinite timer over an infinite time, so it
                // is caught here.
                mSatisfaction = p == p ? p : 0.0f;
                if (mSky)
                    mSky->GetImage().SetColor(
                        Sexy::Color(255, 255, 255, TruncTo(mSatisfaction * 255.0f / 100.0f, 0, 255)));
                // The timer is tested before dt is added. With a show time of 1000 and steps of
                // 250 the fade goes 0, 25, 50, 75, 100, and the fifth update ends it.
                if (!(mFadeTimer < mShowTime)) {
                    mFadeTimer = 0;
                    // Both values start level, so the sky does not begin to pan merely because the
                    // god has arrived.
                    mShownSatisfaction = mSatisfaction;
                    mMode = present;
                    if (const ImagePtr amulet = Owned(mAmulet))
                        amulet->Hide(false);
                    if (const ImagePtr bubble = Owned(mBubble))
                        bubble->Hide(false);
                    mBubbleTimer = 0;
                }
                if (mShowTime == 0)
                    return;
                mFadeTimer += dt;
                break;
            }
            case disappearing:
                if (mHideTime == 0)
                    return;
                mFadeTimer += dt;
                // The satisfaction doubles as the fade's progress: 250 of 1000 ms gives 75,
                // whatever it was before, and Draw turns it into the god's alpha.
                SetSatisfaction((mHideTime - mFadeTimer) * 100.0f / mHideTime);
                if (mSky)
                    mSky->GetImage().SetColor(
                        Sexy::Color(255, 255, 255, TruncTo(mSatisfaction * 255.0f / 100.0f, 0, 255)));
                if (mHideTime <= mFadeTimer) {
                    mFadeTimer = 0;
                    mMode = hidden;
                }
                break;
            case present: UpdatePresent(dt); break;
            case hidden: break;
        }
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
}

void CGodPlace::UpdateBubble(float dt) {
    const ImagePtr amulet = Owned(mAmulet), bubble = Owned(mBubble);
    mBubbleTimer += dt;
    const float t = mBubbleTimer;
    // With a show time of 3000 the alpha is 63 at 50 ms, full from 200 to 2800 and 127 at 2900.
    // After that both parts stay transparent until the period is over.
    if (t < mBubbleShowTime) {
        float alpha = 255.0f;
        if (t < kBubbleFade)
            alpha = (1.0f - (kBubbleFade - t) / kBubbleFade) * 255.0f;
        else if (t > mBubbleShowTime - kBubbleFade)
            alpha = (1.0f - (t - (mBubbleShowTime - kBubbleFade)) / kBubbleFade) * 255.0f;
        const int a = TruncTo(alpha, 0, 255);
        SetAlpha(amulet, a);
        SetAlpha(bubble, a);
    } else if (mBubblePeriod <= mBubbleTimer) {
        // Reached only after the show time, so a period shorter than the show time does not cut
        // the bubble off.
        mBubbleTimer = 0;
    } else {
        SetAlpha(amulet, 0);
        SetAlpha(bubble, 0);
    }
}

void CGodPlace::UpdatePresent(float dt) {
    const Constants& c = Settings();

    // 0..32.99 angry, 33..65.99 normal, 66 and above happy.
    const int mood = TruncTo(mSatisfaction / 33.0f, angry, happy);
    if (mood != mMood) {
        // A change of mood shows the bubble at once when it is not showing.
        const ImagePtr amulet = Owned(mAmulet);
        // Alpha 0 is how UpdateBubble leaves the amulet between two showings.
        if (amulet && amulet->GetImage().GetColor().mAlpha == 0)
            mBubbleTimer = 0;
    }
    // The mood follows the set satisfaction, so the face changes at once while the sky and the
    // sound follow the slower shown value.
    mMood = mood;

    UpdateBubble(dt);

    // At a speed of 20 units per second, a dt of 50 ms moves the shown value by 1. The max and min
    // below stop it at the target.
    const float step = c.satChangeSpeed * dt / 1000.0f;
    // The fall pauses in an update that leaves the bubble timer at 0, as when its period wraps;
    // the rise below does not.
    if (mBubbleTimer != 0 && mSatisfaction < mShownSatisfaction)
        mShownSatisfaction = std::max(mSatisfaction, mShownSatisfaction - step);
    if (mSatisfaction > mShownSatisfaction)
        mShownSatisfaction = std::min(mSatisfaction, mShownSatisfaction + step);

    if (mShownSatisfaction >= c.flash) {
        mDangerTimer = 0;
    } else {
        mDangerTimer += dt;
        // The period is 0 at first, so the first update below the threshold sounds at once and
        // sets the next period. After EndLevel the timer goes on counting in silence.
        if (mDangerPeriod <= mDangerTimer && !mLevelEnded) {
            PlayDangerSound();
            // What is left of the timer after whole periods, both counted in
            // whole milliseconds; in floating point, so no size overflows.
            const double period = std::trunc(static_cast<double>(mDangerPeriod));
            // A timer of 1016 over a period of 1000 leaves 16. A period below one millisecond
            // truncates to 0, which fmod cannot divide by, so nothing is left over.
            const double left = period == 0 || !std::isfinite(period)
                                    ? 0.0
                                    : std::fmod(std::trunc(static_cast<double>(mDangerTimer)), period);
            mDangerTimer = std::isfinite(left) ? static_cast<float>(left) : 0.0f;
            // From "aflashperiod" just below "flash" to "bflashperiod" at 0;
            // a "flash" of 0 is never above a shown satisfaction, but a
            // damaged save could still bring one here.
            const float ratio = c.flash != 0 ? mShownSatisfaction / c.flash : 0.0f;
            // With periods of 2000 just below a threshold of 40 and 500 at 0, a shown value of 20
            // gives 500 + 1500 × 0.5 = 1250.
            float next = c.bFlashPeriod + (c.aFlashPeriod - c.bFlashPeriod) * ratio;
            if (!std::isfinite(next))
                next = c.bFlashPeriod;
            // The remainder keeps its share of the period: 16 of 1000 becomes 20 of 1250.
            if (mDangerPeriod != 0 && std::isfinite(mDangerPeriod))
                mDangerTimer = mDangerTimer * next / mDangerPeriod;
            mDangerPeriod = next;
        }
    }

    if (mSky) {
        const float span = static_cast<float>(mSky->GetImage().GetImageSize().x) - GetRect().mWidth;
        // From "dark" upwards the sky stays parked at its right end. With a span of 600 and "dark"
        // at 50, a shown value of 25 moves it to -300, and 0 brings its left edge to 0.
        float x = -span;
        if (mShownSatisfaction < c.dark && c.dark > 0)
            x = span * (c.dark - mShownSatisfaction) / c.dark - span;
        mSky->MoveTo(x, 0);
    }
}

// ---- drawing ----

void CGodPlace::DrawGodImages(Sexy::Graphics* g, int x, int y) {
    // The body is not tested here, because Draw returns earlier when a picture is missing. All
    // layers share one origin, with the hair on top.
    g->DrawImage(mBody, x, y);
    if (Sexy::Image* mood = GetMoodImage(mMood))
        g->DrawImage(mood, x, y);
    if (mHair)
        g->DrawImage(mHair.get(), x, y);
}

void CGodPlace::Draw(Sexy::Graphics* g) {
    const Sexy::FRect& r = GetRect();
    {
        Sexy::GraphicsState outer(g);
        g->Translate(r.mX, r.mY);
        {
            // The clip has its own scope, so it holds for the sky and not for the god drawn after
            // it.
            Sexy::GraphicsState clip(g);
            g->ClipRect(0, 0, Trunc(r.mWidth), Trunc(r.mHeight));
            if (mSky)
                mSky->Draw(g);
        }
        // This leaves the whole method, so the children are not drawn either. It also guards the
        // body's size below against a null picture.
        if (mGodName.empty() || !mImagesComplete || mMode == hidden)
            return;
        const int x = Trunc(r.mWidth * 0.5f - static_cast<float>(mBody->GetWidth()) * 0.5f);
        const int y = Trunc(r.mHeight * 0.5f - static_cast<float>(mBody->GetHeight()) * 0.5f);
        if (mMode == appearing || mMode == disappearing) {
            g->SetColorizeImages(true);
            g->SetColor(Sexy::Color(255, 255, 255, TruncTo(mSatisfaction * 255.0f / 100.0f, 0, 255)));
        }
        DrawGodImages(g, x, y);
        if (mHighlightTime != 0) {
            // The colour is added to what is already drawn, so the default black shows nothing.
            g->SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
            // The alpha rises to the middle and falls again: for 0.5 seconds it is 127 at 0.125,
            // 255 at 0.25 and 127 at 0.375.
            const float half = mHighlightTime * 0.5f;
            const float alpha = mHighlightTimer < half ? mHighlightTimer * 255.0f / half
                                                       : (mHighlightTime - mHighlightTimer) * 255.0f / half;
            const Sexy::Color& colour = Settings().highlightColour;
            g->SetColor(Sexy::Color(colour.mRed, colour.mGreen, colour.mBlue, TruncTo(alpha, 0, 255)));
            g->FillRect(0, 0, Trunc(r.mWidth), Trunc(r.mHeight));
            g->SetDrawMode(Sexy::Graphics::DRAWMODE_NORMAL);
        }
    }
    CWidgetComposition::Draw(g);
}

}  // namespace tg
