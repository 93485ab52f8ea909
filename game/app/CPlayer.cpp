#include "game/app/CPlayer.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <boost/serialization/array.hpp>

#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <sstream>
#include <unordered_set>

#include "game/app/ArchiveChecks.h"
#include "game/app/SaveFolder.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CPlayer)

namespace tg {

namespace {

bool ValidGiftKind(int kind) { return kind >= 0 && kind < CPlayer::kGiftKinds; }

uint32_t BonusBit(int n) { return 1u << (static_cast<uint32_t>(n) & 31u); }

// The bought amulets as the archive library stores a set.
struct AmuletSet {
    std::set<int32_t>* ids;

    template <class Archive>
    void save(Archive& ar, const unsigned int) const {
        archive_checks::SaveCount(ar, ids->size());
        for (int32_t id : *ids) ar << id;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int) {
        const size_t count = archive_checks::LoadCount(ar, sizeof(int32_t), "amulet");
        for (size_t i = 0; i < count; ++i) {
            int32_t id = 0;
            ar >> id;
            if (id < 0) throw CDamagedArchive("a bought amulet id is negative");
            ids->insert(id);
        }
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

}  // namespace

void CPlayer::AddCoins(int32_t n) {
    // Wrapping, not overflowing: a script's sums may grow without bound.
    mCoins = static_cast<int32_t>(static_cast<uint32_t>(mCoins) + static_cast<uint32_t>(n));
    if (n > 0) mOverallCoins = static_cast<int32_t>(static_cast<uint32_t>(mOverallCoins) + static_cast<uint32_t>(n));
}

int32_t CPlayer::GetGiftCount(int kind) const { return ValidGiftKind(kind) ? mGifts[kind] : 0; }

void CPlayer::SetGiftCount(int kind, int32_t count) {
    if (ValidGiftKind(kind)) mGifts[kind] = count;
}

namespace {

std::mutex gLiveMutex;

std::unordered_set<const CPlayer*>& LivePlayers() {
    static std::unordered_set<const CPlayer*> live;
    return live;
}

}  // namespace

CPlayer::CPlayer() {
    const std::lock_guard<std::mutex> lock(gLiveMutex);
    LivePlayers().insert(this);
}

CPlayer::CPlayer(const CPlayer& other) : boost::enable_shared_from_this<CPlayer>(other) {
    *this = other;
    const std::lock_guard<std::mutex> lock(gLiveMutex);
    LivePlayers().insert(this);
}

CPlayer::~CPlayer() {
    const std::lock_guard<std::mutex> lock(gLiveMutex);
    LivePlayers().erase(this);
}

bool CPlayer::IsLive(const CPlayer* player) {
    const std::lock_guard<std::mutex> lock(gLiveMutex);
    return player && LivePlayers().count(player) != 0;
}

int32_t CPlayer::GetAmulet(int i) const {
    if (i < 0 || i >= EnumAmulets()) return -1;
    return *std::next(mAmulets.begin(), i);
}

void CPlayer::AddAmulet(int32_t id) {
    mLastAddedAmulet = id;
    if (id >= 0) mAmulets.insert(id);
}

void CPlayer::SetBonusLevelDone(int n) { mCompletedBonusLevels |= BonusBit(n); }

bool CPlayer::IsBonusLevelDone(int n) const { return (mCompletedBonusLevels & BonusBit(n)) != 0; }

bool CPlayer::operator==(const CPlayer& o) const {
    return mLives == o.mLives && mLevel == o.mLevel && mGlobalScore == o.mGlobalScore && mCoins == o.mCoins &&
           std::memcmp(&mOverallSatisfaction, &o.mOverallSatisfaction, sizeof(float)) == 0 &&
           mOverallCoins == o.mOverallCoins && std::memcmp(mGifts, o.mGifts, sizeof mGifts) == 0 &&
           mAmulets == o.mAmulets && mLastAddedAmulet == o.mLastAddedAmulet &&
           mCompletedBonusLevels == o.mCompletedBonusLevels && mLastOpenedBonusLevel == o.mLastOpenedBonusLevel;
}

template <class Archive>
void CPlayer::save(Archive& ar, const unsigned int) const {
    ar << mLives << mLevel << mGlobalScore << mCoins;
    ar << mGifts;
    const AmuletSet amulets{const_cast<std::set<int32_t>*>(&mAmulets)};
    ar << amulets;
    ar << mLastAddedAmulet << mOverallSatisfaction << mOverallCoins << mCompletedBonusLevels
       << mLastOpenedBonusLevel;
}

template <class Archive>
void CPlayer::load(Archive& ar, const unsigned int) {
    CPlayer read;
    ar >> read.mLives >> read.mLevel >> read.mGlobalScore >> read.mCoins;
    ar >> read.mGifts;  // the library refuses more than three
    read.mAmulets.clear();
    AmuletSet amulets{&read.mAmulets};
    ar >> amulets;
    ar >> read.mLastAddedAmulet >> read.mOverallSatisfaction >> read.mOverallCoins >> read.mCompletedBonusLevels >>
        read.mLastOpenedBonusLevel;
    *this = read;
}

template void CPlayer::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void CPlayer::load(kv::data::CCheckedIArchive&, const unsigned int);
// A game that holds a player is registered for every archive its file sees,
// the plain reader included, so the player's fields must exist for it too.
template void CPlayer::load(boost::archive::binary_iarchive&, const unsigned int);

std::string CPlayer::ToArchive() const {
    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        ar << *this;
    }
    return stream.str();
}

void CPlayer::FromArchive(const std::string& bytes) {
    LoadCheckedArchive(bytes, [this](auto& ar) { ar >> *this; });
}

CArchiveFile::Result CPlayer::Save(const std::string& name) const {
    return CArchiveFile::Write(GetSaveDataFolder(), name, ToArchive());
}

CArchiveFile::Result CPlayer::Load(const std::string& name) {
    std::string payload;
    CArchiveFile::Result result = CArchiveFile::Read(GetSaveDataFolder(), name, payload);
    if (!result) return result;
    try {
        FromArchive(payload);
    } catch (const std::exception& e) {
        return CArchiveFile::Result{CArchiveFile::Status::Damaged,
                                    "The player file \"" + name + "\" is damaged (" + e.what() + ") and cannot be loaded."};
    }
    return result;
}

}  // namespace tg
