#include "game/board/CSwitchShape.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "game/app/ArchiveChecks.h"
#include "platform/MessageBox.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CSwitchShape)

namespace tg {

CSwitchShape::CSwitchShape(float period, const Sexy::Color& colour)
    : CShape(kNoShape, colour), mPeriod(period) {}

CSwitchShape::CSwitchShape() = default;

CSwitchShape::~CSwitchShape() = default;

void CSwitchShape::AddID(int id) {
    if (id == kNoShape || std::find(mIds.begin(), mIds.end(), id) != mIds.end())
        return;
    mIds.push_back(id);
    if (mIds.size() != 1)
        return;
    // Only the picture changes: the shape may already sit in the pipeline,
    // with its place, children and bonus score.
    mIndex = 0;
    SetStoredShapeID(mIds[0]);
    SetShape();
    if (GetImage().GetImage()) {
        const kv::gui::CIntVector size = GetImage().GetImageSize();
        Resize(static_cast<float>(size.x), static_cast<float>(size.y));
    }
}

void CSwitchShape::Update(float dt) {
    if (mIds.empty() || !mSwitching)
        return;
    mElapsed += dt;
    if (mElapsed > mPeriod) {
        ++mIndex;
        mElapsed = 0;
        if (mIndex >= static_cast<int>(mIds.size()))
            mIndex = 0;
        SetStoredShapeID(mIds[static_cast<size_t>(mIndex)]);
        try {
            SetShape();
        } catch (const std::exception& e) {
            platform::ShowMessageBox(std::string("Cannot set image on CSwitchShape") + e.what(), "Message");
        }
    }
    CShape::Update(dt);
}

int CSwitchShape::GetShapeID() const {
    if (mIndex < 0 || mIndex >= static_cast<int>(mIds.size()))
        return kNoShape;
    return mIds[static_cast<size_t>(mIndex)];
}

bool CSwitchShape::IsEqualID(int id) const { return !mIds.empty() && id == GetShapeID(); }

void CSwitchShape::OnPickupShape() { mSwitching = false; }

const std::string& CSwitchShape::GetType() const {
    static const std::string type = "CSwitchShape";
    return type;
}

template <class Archive>
void CSwitchShape::save(Archive& ar, const unsigned int /*version*/) const {
    archive_checks::SaveCount(ar, mIds.size());
    for (int32_t id : mIds)
        ar << id;
    ar << mIndex;
    ar << mPeriod;
    ar << mElapsed;
    ar << mSwitching;
    ar << boost::serialization::base_object<CShape>(*this);
}

template <class Archive>
void CSwitchShape::load(Archive& ar, const unsigned int /*version*/) {
    const size_t count = archive_checks::LoadCount(ar, sizeof(int32_t), "switch shape id");
    std::vector<int> ids(count);
    for (int& id : ids)
        ar >> id;
    int32_t index = 0;
    ar >> index;
    if (index < 0 || (!ids.empty() && index >= static_cast<int32_t>(ids.size())) ||
        (ids.empty() && index != 0))
        throw CDamagedArchive("a switch shape's index is outside its id list");
    mIds.swap(ids);
    mIndex = index;
    ar >> mPeriod;
    ar >> mElapsed;
    mSwitching = archive_checks::LoadBool(ar);
    ar >> boost::serialization::base_object<CShape>(*this);
}

template void CSwitchShape::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void CSwitchShape::load(boost::archive::binary_iarchive&, const unsigned int);

}  // namespace tg
