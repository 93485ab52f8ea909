#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/board/CBonus.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "framework/data/CXmlTable.h"
#include "platform/Graphics.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CBonus)

namespace tg {

namespace {

const char kCaption[] = "Message";
const char kGlowTable[] = "bonus_glow";
const char kBonusTable[] = "bonus";
const float kTwoPi = 6.283f;
const float kDegreesToRadians = 0.017452778f;

struct BonusData {
    std::map<std::string, std::string> images;  // bonus id -> image id
    kv::gui::CImage glow;
    CBonus::GlowDefinition definition;
};

BonusData& Data() {
    static BonusData data;
    return data;
}

int ClampAlpha(float alpha) {
    if (!(alpha > 0))
        return 0;
    return alpha >= 255 ? 255 : static_cast<int>(alpha);
}

void SetAlpha(kv::gui::CImage& image, int alpha) {
    Sexy::Color colour = image.GetColor();
    colour.mAlpha = alpha;
    image.SetColor(colour);
}

}  // namespace

CBonus::CBonus() : kv::gui::CImageWidget(kv::gui::CImage(), "", 0) {}

CBonus::CBonus(float fadeInTime, float fadeOutTime, float lifeTime, const std::string& bonusId)
    : kv::gui::CImageWidget(kv::gui::CImage(), "", 0),
      mBonusId(bonusId),
      mEnabled(true),
      mLifeTime(lifeTime),
      mFadeInTime(fadeInTime),
      mFadeOutTime(fadeOutTime) {
    UpdateImage();
    const GlowDefinition& glow = Data().definition;
    mGlowAngle = static_cast<float>(platform::Rand() % 1000) / 1000 * kTwoPi;
    const float magnitude = glow.minRotSpeed + static_cast<float>(platform::Rand() % 1000) / 1000 *
                                                   (glow.maxRotSpeed - glow.minRotSpeed);
    mGlowSpeed = (platform::Rand() % 2 == 1) ? magnitude : -magnitude;
    mGlowScale = glow.minScale;
}

CBonus::CBonus(const CBonus& other)
    : kv::gui::CImageWidget(kv::gui::CImage(), "", 0),
      mBonusId(other.mBonusId),
      mEnabled(other.mEnabled),
      mLifeTime(other.mLifeTime),
      mFadeInTime(other.mFadeInTime),
      mFadeOutTime(other.mFadeOutTime),
      mTimer(other.mTimer),
      mGlowAngle(other.mGlowAngle),
      mGlowSpeed(other.mGlowSpeed),
      mGlowScale(other.mGlowScale) {
    UpdateImage();
    // A copy of a running bonus goes on fading where the original stood.
    SetAlpha(GetImage(), other.GetImage().GetColor().mAlpha);
}

CBonus::~CBonus() = default;

void CBonus::UpdateImage() {
    const BonusData& data = Data();
    if (data.images.empty()) {
        platform::ShowMessageBox("Call CBonus:LoadBonuses first!", kCaption);
        return;
    }
    const auto found = data.images.find(mBonusId);
    if (found != data.images.end())
        SetImage(found->second);
    const kv::gui::CIntVector size = GetImage().GetImageSize();
    Resize(static_cast<float>(size.x), static_cast<float>(size.y));
}

void CBonus::UpdateF(float dt) {
    const GlowDefinition& glow = Data().definition;
    mTimer += dt;
    if (mTimer > mLifeTime)
        mEnabled = false;
    mGlowAngle += dt * mGlowSpeed / 1000;
    // A scale period of 0 cannot pulse: the glow keeps its smallest size.
    if (glow.scalePeriod != 0) {
        const float phase =
            static_cast<float>(std::fmod(std::trunc(static_cast<double>(mTimer)), glow.scalePeriod)) /
            static_cast<float>(glow.scalePeriod) * kTwoPi;
        mGlowScale = glow.minScale + (std::cos(phase) + 1) * (glow.maxScale - glow.minScale) * 0.5f;
    } else {
        mGlowScale = glow.minScale;
    }
    const bool fadingIn = mFadeInTime > 0 && mTimer < mFadeInTime;
    const bool fadingOut = mLifeTime - mFadeOutTime < mTimer && mTimer <= mLifeTime;
    if (fadingOut)
        SetAlpha(GetImage(), ClampAlpha((mLifeTime - mTimer) * 255 / mFadeOutTime));
    else if (fadingIn)
        SetAlpha(GetImage(), ClampAlpha(mTimer * 255 / mFadeInTime));
    else if (mEnabled)
        // Between the fades the bonus is fully opaque, not stuck at the last
        // step of its fade-in.
        SetAlpha(GetImage(), 255);
    kv::gui::CImageWidget::UpdateF(dt);
}

void CBonus::Draw(Sexy::Graphics* g) {
    if (!mEnabled || !g)
        return;
    {
        Sexy::GraphicsState state(g);
        BeginDraw(g);
        g->SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
        kv::gui::CImage& glow = Data().glow;
        glow.SetColor(GetImage().GetColor());
        glow.SetScale(mGlowScale);
        glow.DrawRotated(g, GetRect().mWidth * 0.5f, GetRect().mHeight * 0.5f, mGlowAngle);
    }
    kv::gui::CImageWidget::Draw(g);
}

void CBonus::LoadBonuses() { LoadBonuses(kBonusesFile); }

void CBonus::LoadBonuses(const std::string& path) {
    BonusData& data = Data();
    try {
        kv::CXmlTable file;
        for (const char* column :
             {"image", "min_rot_speed", "max_rot_speed", "min_scale", "max_scale", "scale_period"})
            file.AddColumn(kGlowTable, column, "");
        file.AddColumn(kBonusTable, "id", "none");
        file.AddColumn(kBonusTable, "image", "");
        file.Load(path);
        const int rows = file.GetRowCount(kBonusTable);
        for (int i = 0; i < rows; ++i) {
            std::string id, image;
            file.GetRow(kBonusTable, i, id, image);
            data.images.emplace(id, image);
        }
        if (file.GetRowCount(kGlowTable) > 0) {
            std::string image;
            GlowDefinition glow;
            file.GetRow(kGlowTable, 0, image, glow.minRotSpeed, glow.maxRotSpeed, glow.minScale,
                        glow.maxScale, glow.scalePeriod);
            glow.minRotSpeed *= kDegreesToRadians;
            glow.maxRotSpeed *= kDegreesToRadians;
            data.definition = glow;
            data.glow.SetImage(image);
            data.glow.AddFlags(kv::gui::CImage::center_pos);
        }
    } catch (const char* error) {
        platform::ShowMessageBox(std::string("Error in bonuses.xml: ") + (error ? error : ""), kCaption);
    }
}

const CBonus::GlowDefinition& CBonus::GetGlowDefinition() { return Data().definition; }

const kv::gui::CImage& CBonus::GetGlowImage() { return Data().glow; }

std::string CBonus::GetBonusImageId(const std::string& bonusId) {
    const BonusData& data = Data();
    const auto found = data.images.find(bonusId);
    return found == data.images.end() ? std::string() : found->second;
}

void CBonus::ResetBonuses() { Data() = BonusData(); }

}  // namespace tg
