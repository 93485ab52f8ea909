#pragma once
#include <boost/serialization/access.hpp>
#include <boost/smart_ptr/enable_shared_from_this.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>

#include <cstdint>
#include <set>
#include <string>

#include "game/app/CArchiveFile.h"

namespace tg {

// The progress of one game: lives, level, score, coins, gifts, bought
// amulets and completed bonus levels. The game state owns one and saves it
// with the game; scripts can also keep it in a player file of its own.
// Owned through a shared pointer (the game's), a player reaches scripts as
// a checked reference: a script that keeps it after its game is gone gets a
// Lua error, not freed memory.
class CPlayer : public boost::enable_shared_from_this<CPlayer> {
public:
    // Gift kinds.
    static constexpr int gift_lotus = 0;
    static constexpr int gift_food = 1;
    static constexpr int gift_aroma = 2;
    static constexpr int kGiftKinds = 3;

    CPlayer();
    CPlayer(const CPlayer& other);
    CPlayer& operator=(const CPlayer&) = default;
    ~CPlayer();

    // Whether a player object lives at that address now: for a link read
    // from a save that must not follow a player its owner has freed.
    static bool IsLive(const CPlayer* player);

    int32_t GetLives() const { return mLives; }
    void SetLives(int32_t lives) { mLives = lives; }
    int32_t GetLevel() const { return mLevel; }
    void SetLevel(int32_t level) { mLevel = level; }
    int32_t GetGlobalScore() const { return mGlobalScore; }
    void SetGlobalScore(int32_t score) { mGlobalScore = score; }
    int32_t GetCoins() const { return mCoins; }
    void SetCoins(int32_t coins) { mCoins = coins; }

    // coins += n; a gain (n > 0) also counts in the overall coins.
    void AddCoins(int32_t n);
    int32_t GetOverallCoins() const { return mOverallCoins; }
    void AddLevelSatisfaction(float value) { mOverallSatisfaction += value; }
    float GetOverallSatisfaction() const { return mOverallSatisfaction; }

    // Kinds outside 0 to 2 (negative ones too) read as 0 and are not set.
    int32_t GetGiftCount(int kind) const;
    void SetGiftCount(int kind, int32_t count);

    int EnumAmulets() const { return static_cast<int>(mAmulets.size()); }
    // The i-th bought id in ascending order; -1 for i outside the set.
    int32_t GetAmulet(int i) const;
    bool IsBoughtAmulet(int32_t id) const { return mAmulets.count(id) != 0; }
    // Last added := id; an id >= 0 also joins the bought set.
    void AddAmulet(int32_t id);
    int32_t LastAddedAmulet() const { return mLastAddedAmulet; }

    // Bit (n mod 32) of the completed mask, the residue taken as 0 to 31
    // for negative n too (-1 is bit 31), so no shift is out of range.
    void SetBonusLevelDone(int n);
    bool IsBonusLevelDone(int n) const;
    uint32_t GetBonusLevelMask() const { return mCompletedBonusLevels; }
    int32_t GetLastOpenedBonusLevel() const { return mLastOpenedBonusLevel; }
    void SetLastOpenedBonusLevel(int32_t level) { mLastOpenedBonusLevel = level; }

    // A player file under the save folder (GetSaveDataFolder). Save writes
    // it through CArchiveFile (a name leading out of the folder is refused);
    // Load reads it into this player, and changes nothing unless the whole
    // player was read: a missing file is Missing, a damaged one Damaged.
    CArchiveFile::Result Save(const std::string& name) const;
    CArchiveFile::Result Load(const std::string& name);

    // The archive bytes of the player (without the file's header), and
    // reading them back (throws on a damaged archive; nothing changed then).
    std::string ToArchive() const;
    void FromArchive(const std::string& bytes);

    bool operator==(const CPlayer& other) const;

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    int32_t mLives = 3;
    int32_t mLevel = 1;
    int32_t mGlobalScore = 0;
    int32_t mCoins = 0;
    float mOverallSatisfaction = 0;
    int32_t mOverallCoins = 0;
    int32_t mGifts[kGiftKinds] = {2, 1, 0};
    std::set<int32_t> mAmulets{0, 1, 2};
    int32_t mLastAddedAmulet = -1;
    uint32_t mCompletedBonusLevels = 0;
    int32_t mLastOpenedBonusLevel = -1;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CPlayer, "tg::CPlayer")
