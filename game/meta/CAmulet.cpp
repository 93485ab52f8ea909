#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/meta/CAmulet.h"

#include <map>

#include "framework/data/CXmlTable.h"
#include "platform/MessageBox.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CAmulet)

namespace tg {

namespace {

const char kCaption[] = "Message";
const char kTable[] = "amulet";

std::map<int, CAmulet>& Table() {
    static std::map<int, CAmulet> table;
    return table;
}

}  // namespace

CAmulet::CAmulet(int id) {
    const auto found = Table().find(id);
    if (found != Table().end())
        *this = found->second;
}

CAmulet::CAmulet(int price, int scoreValue, int coinsValue, const std::string& name, const std::string& image)
    : mPrice(price), mScoreValue(scoreValue), mCoinsValue(coinsValue), mName(name), mImage(image) {}

bool CAmulet::operator==(const CAmulet& other) const {
    return mPrice == other.mPrice && mScoreValue == other.mScoreValue && mCoinsValue == other.mCoinsValue &&
           mName == other.mName && mImage == other.mImage;
}

void CAmulet::LoadAmulets() { LoadAmulets(kAmuletsFile); }

void CAmulet::LoadAmulets(const std::string& path) {
    try {
        kv::CXmlTable file;
        file.AddColumn(kTable, "name", "amulet");
        file.AddColumn(kTable, "price", "0");
        file.AddColumn(kTable, "score_value", "0");
        file.AddColumn(kTable, "coins_value", "0");
        file.AddColumn(kTable, "image", "");
        file.Load(path);
        bool duplicates = false;
        const int rows = file.GetRowCount(kTable);
        for (int i = 0; i < rows; ++i) {
            std::string name, image;
            int price = 0, scoreValue = 0, coinsValue = 0;
            file.GetRow(kTable, i, name, price, scoreValue, coinsValue, image);
            if (!Table().emplace(i, CAmulet(price, scoreValue, coinsValue, name, image)).second)
                duplicates = true;
        }
        if (duplicates)
            platform::ShowMessageBox("Duplicates in amulets.xml!", kCaption);
    } catch (const char* error) {
        platform::ShowMessageBox(error ? error : "", kCaption);
    }
}

int CAmulet::GetAmuletCount() { return static_cast<int>(Table().size()); }

void CAmulet::ResetAmulets() { Table().clear(); }

}  // namespace tg
