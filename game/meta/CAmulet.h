#pragma once
// One amulet: a reward bought with coins and filled with score. The shop's
// amulets are the rows of "properties/amulets.xml", keyed by row number.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/string.hpp>

#include <cstdint>
#include <string>

namespace tg {

class CAmulet {
public:
    // Table "amulet": name, price, score_value, coins_value, image.
    static constexpr const char* kAmuletsFile = "properties/amulets.xml";

    // The empty amulet: 0, 0, 0 and two empty texts.
    CAmulet() = default;
    // A copy of row id of the table; the empty amulet when there is none.
    explicit CAmulet(int id);
    CAmulet(int price, int scoreValue, int coinsValue, const std::string& name, const std::string& image);

    int GetPrice() const { return mPrice; }
    int GetScoreValue() const { return mScoreValue; }
    int GetCoinsValue() const { return mCoinsValue; }
    const std::string& GetAmuletName() const { return mName; }
    const std::string& GetImage() const { return mImage; }

    bool operator==(const CAmulet& other) const;

    // Adds the table's rows under their row numbers. A row number already in
    // the table keeps its first amulet and is reported once, after all rows,
    // as "Duplicates in amulets.xml!"; a file that cannot be read is
    // reported with the reader's text. Both in a message box, start-up goes
    // on.
    static void LoadAmulets();
    static void LoadAmulets(const std::string& path);
    // The number of amulets in the table.
    static int GetAmuletCount();
    // Forgets the table, as before start-up (for tests).
    static void ResetAmulets();

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & mPrice;
        ar & mScoreValue;
        ar & mCoinsValue;
        ar & mName;
        ar & mImage;
    }

    int32_t mPrice = 0;
    int32_t mScoreValue = 0;
    int32_t mCoinsValue = 0;
    std::string mName;
    std::string mImage;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CAmulet, "tg::CAmulet")
