#include "game/board/CFillShape.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CConstantsRegistry.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CFillShape)

namespace tg {

namespace {

// Names of the constants group.
const char kGroup[] = "fill_shape";
const char kScepterImageKey[] = "scepter_image";
const char kScepterAngleKey[] = "scepter_angle";
const char kGemImageKey[] = "sceptergem_image";

const char kCaption[] = "Message";
const char kNoGemText[] = "Gem image not loaded!";
const char kNoArtText[] = "Gem and scepter images not loaded!";

const int kNoPointerCursor = 11;
const int kNormalCursor = 0;

struct Settings {
    Sexy::Image* scepter = nullptr;
    float angle = 0;
    Sexy::Image* gem = nullptr;
    // The missing art is reported once, from an update: a box raised on
    // every draw would never let the player go on, and none may block a draw.
    bool missingArtNoted = false;
    bool missingArtReported = false;
};

Settings& FillSettings() {
    static Settings settings;
    return settings;
}

using GemEntry = std::pair<Sexy::Color, std::unique_ptr<Sexy::MemoryImage>>;

std::vector<GemEntry>& Gems() {
    static std::vector<GemEntry> gems;
    return gems;
}

Sexy::Image* FindGem(const Sexy::Color& colour) {
    for (const GemEntry& entry : Gems())
        if (entry.first == colour)
            return entry.second.get();
    return nullptr;
}

// False when the copy cannot be made.
bool MakeGem(const Sexy::Color& colour) {
    if (FindGem(colour))
        return true;
    std::unique_ptr<Sexy::MemoryImage> gem(Sexy::CreateColorizedImage(FillSettings().gem, colour));
    if (!gem)
        return false;
    Gems().emplace_back(colour, std::move(gem));
    return true;
}

Sexy::Image* ImageByName(const std::string& name) {
    if (name.empty() || !kv::gui::g_ResourceManager)
        return nullptr;
    return kv::gui::GetImageResource(name);
}

std::string Value(const CConstantsRegistry::Group& group, const char* key) {
    const auto found = group.find(key);
    return found == group.end() ? std::string() : found->second;
}

}  // namespace

CFillShape::CFillShape(float period) : CShape(kFillShapeId, Sexy::Color(0, 0, 0, 255)), mPeriod(period) {}

CFillShape::CFillShape() { SetStoredShapeID(kFillShapeId); }

CFillShape::~CFillShape() = default;

void CFillShape::AddColor(const Sexy::Color& colour) {
    if (!FillSettings().gem) {
        platform::ShowMessageBox(kNoGemText, kCaption);
        return;
    }
    if (std::find(mColours.begin(), mColours.end(), colour) == mColours.end()) {
        mColours.push_back(colour);
        if (mColours.size() == 1) {
            mIndex = 0;
            SetShapeColor(colour);
        }
    }
    MakeGem(colour);
}

void CFillShape::Draw(Sexy::Graphics* g) {
    CWidgetComposition::Draw(g);
    Settings& settings = FillSettings();
    if (!settings.gem || !settings.scepter) {
        settings.missingArtNoted = true;
        return;
    }
    if (mColours.empty())
        return;
    Sexy::GraphicsState outer(g);
    const double angle = settings.angle * 3.1415925 / 180;
    const Sexy::FRect& r = GetRect();
    const int scepterW = settings.scepter->GetWidth();
    const int scepterH = settings.scepter->GetHeight();
    if (mCarried)
        g->Translate(r.mX + r.mWidth * 0.5f, r.mY + r.mHeight * 0.5f);
    else
        g->Translate(r.mX + (r.mWidth - static_cast<float>(scepterW)) * 0.5f,
                     r.mY + (r.mHeight - static_cast<float>(scepterH)) * 0.5f);
    if (mIndex < 0 || mIndex >= static_cast<int>(mColours.size()))
        return;
    Sexy::Image* gem = FindGem(mColours[static_cast<size_t>(mIndex)]);
    if (!gem)
        return;
    Sexy::GraphicsState inner(g);
    // A fading shape fades its scepter and gem with it.
    const Sexy::Color& fade = GetImage().GetColor();
    if (fade.mAlpha != 255) {
        g->SetColorizeImages(true);
        g->SetColor(fade);
    }
    g->DrawImageRotated(settings.scepter, 0, 0, angle, scepterW / 2, scepterH / 2);
    g->DrawImageRotated(gem, 0, 0, angle, gem->GetWidth() / 2, gem->GetHeight() / 2);
}

void CFillShape::Update(float dt) {
    CShape::Update(dt);
    Settings& settings = FillSettings();
    if (settings.missingArtNoted && !settings.missingArtReported) {
        settings.missingArtReported = true;
        platform::ShowMessageBox(kNoArtText, kCaption);
    }
    if (mColours.empty() || !mCycling)
        return;
    mElapsed += dt;
    if (mElapsed >= mPeriod) {
        mElapsed = 0;
        ++mIndex;
        if (mIndex >= static_cast<int>(mColours.size()))
            mIndex = 0;
        SetShapeColor(mColours[static_cast<size_t>(mIndex)]);
    }
}

void CFillShape::MouseMove(int /*x*/, int /*y*/) {
    if (mCarried)
        kv::gui::CCursorManager::Instance().SetCursor(kNoPointerCursor, false);
}

bool CFillShape::IsEqualID(int id) const { return id != kNoShape; }

void CFillShape::OnInsertShape() {
    mCarried = false;
    kv::gui::CCursorManager::Instance().SetCursor(kNormalCursor, true);
    kv::gui::CCursorManager::Instance().ApplyCursor();
}

void CFillShape::OnPickupShape() {
    mCarried = true;
    kv::gui::CCursorManager::Instance().SetCursor(kNoPointerCursor, false);
    kv::gui::CCursorManager::Instance().ApplyCursor();
}

const std::string& CFillShape::GetType() const {
    static const std::string type = "CFillShape";
    return type;
}

template <class Archive>
void CFillShape::save(Archive& ar, const unsigned int /*version*/) const {
    archive_checks::SaveCount(ar, mColours.size());
    for (const Sexy::Color& colour : mColours)
        ar << colour;
    ar << mIndex;
    ar << mPeriod;
    ar << mElapsed;
    ar << mCycling;
    ar << mCarried;
    ar << boost::serialization::base_object<CShape>(*this);
}

template <class Archive>
void CFillShape::load(Archive& ar, const unsigned int /*version*/) {
    const size_t count = archive_checks::LoadCount(ar, 4 * sizeof(int32_t), "fill shape colour");
    std::vector<Sexy::Color> colours(count);
    for (Sexy::Color& colour : colours)
        ar >> colour;
    int32_t index = 0;
    ar >> index;
    if (index < 0 || (!colours.empty() && index >= static_cast<int32_t>(colours.size())) ||
        (colours.empty() && index != 0))
        throw CDamagedArchive("a fill shape's index is outside its colour list");
    mColours.swap(colours);
    mIndex = index;
    ar >> mPeriod;
    ar >> mElapsed;
    mCycling = archive_checks::LoadBool(ar);
    mCarried = archive_checks::LoadBool(ar);
    ar >> boost::serialization::base_object<CShape>(*this);
    if (!FillSettings().gem) {
        platform::ShowMessageBox(kNoGemText, kCaption);
        return;
    }
    // Every colour gets its gem, whatever gems other shapes made before.
    for (const Sexy::Color& colour : mColours)
        if (!MakeGem(colour))
            break;
}

template void CFillShape::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void CFillShape::load(boost::archive::binary_iarchive&, const unsigned int);

void ReadFillShapeSettings() {
    Settings& settings = FillSettings();
    const CConstantsRegistry::Group& group = constants_registry().GetGroup(kGroup);
    if (!settings.scepter) {
        settings.scepter = ImageByName(Value(group, kScepterImageKey));
        settings.angle = static_cast<float>(std::atof(Value(group, kScepterAngleKey).c_str()));
    }
    if (!settings.gem)
        settings.gem = ImageByName(Value(group, kGemImageKey));
}

Sexy::Image* GetScepterImage() { return FillSettings().scepter; }
float GetScepterAngle() { return FillSettings().angle; }
Sexy::Image* GetGemImage() { return FillSettings().gem; }
size_t CountGemImages() { return Gems().size(); }

void ResetFillShapeSettings() {
    FillSettings() = Settings();
    Gems().clear();
}

}  // namespace tg
