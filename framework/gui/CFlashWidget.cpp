#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CFlashWidget.h"

#include <cstdlib>

#include "platform/FlashWidget.h"
#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CFlashWidget)

namespace kv::gui {

namespace {

const char* const kFlashAttribute = "flash";
const char* const kWidthVariable = "width";
const char* const kHeightVariable = "height";

}  // namespace

CFlashWidget::CFlashWidget() : CBaseWidget("", 0), mFlash(new Sexy::FlashWidget(0, nullptr)) {}

CFlashWidget::CFlashWidget(const std::string& movie, const std::string& id, int layer)
    : CBaseWidget(id, layer), mFlash(new Sexy::FlashWidget(0, nullptr)), mMovie(movie) {
    // A new movie widget shows nothing already; asking it for the empty name
    // would only log a missing description.
    if (!mMovie.empty())
        mFlash->StartAnimation(mMovie);
}

CFlashWidget::CFlashWidget(const CLoader::CTemplate* t) : CFlashWidget() {
    if (t)
        LoadTemplate(*t);
}

CFlashWidget::~CFlashWidget() = default;

void CFlashWidget::PlayFlash(const std::string& movie, bool resize) {
    mMovie = movie;
    mFlash->StartAnimation(mMovie);
    if (!resize)
        return;
    const int height = std::atoi(mFlash->GetVariable(kHeightVariable).c_str());
    const int width = std::atoi(mFlash->GetVariable(kWidthVariable).c_str());
    Resize(static_cast<float>(width), static_cast<float>(height));
}

void CFlashWidget::Draw(Sexy::Graphics* g) {
    CBaseWidget::Draw(g);
    Sexy::GraphicsState state(g);
    BeginDraw(g);
    mFlash->Draw(g);
}

void CFlashWidget::Update(float dt) {
    CBaseWidget::Update(dt);
    mFlash->Update();
}

const std::string& CFlashWidget::GetTypeId() const {
    static const std::string kTypeId = "CFlashWidget";
    return kTypeId;
}

void CFlashWidget::Resize(float width, float height) {
    CBaseWidget::Resize(width, height);
    mFlash->Resize(0, 0, static_cast<int>(width), static_cast<int>(height));
}

void CFlashWidget::LoadTemplate(const CLoader::CTemplate& t) {
    std::string movie;
    if (t.GetAttribute(kFlashAttribute, movie))
        PlayFlash(movie, true);
    CBaseWidget::LoadTemplate(t);
}

}  // namespace kv::gui
