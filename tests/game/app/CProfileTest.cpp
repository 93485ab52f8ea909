#include "game/app/CProfile.h"

#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <chrono>
#include <climits>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/app/ArchiveChecks.h"
#include "game/app/CArchiveFile.h"
#include "game/app/CProfileManager.h"
#include "game/app/SaveFolder.h"
#include "tests/game/app/SaveTestSupport.h"

namespace {

using save_fixtures::FirstDifference;
using save_fixtures::TempDataFolder;
using tg::CArchiveFile;
using tg::CProfileManager;
using tg::CProfilePtr;

std::string ToArchive(const CProfileManager& manager) {
    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        ar << manager;
    }
    return stream.str();
}

void FromArchive(CProfileManager& manager, const std::string& bytes) {
    tg::LoadCheckedArchive(bytes, [&manager](auto& ar) { ar >> manager; });
}

// One line per profile: name, slot, hints, god images; "*" marks the current.
std::string Describe(const CProfileManager& m) {
    std::string text;
    for (int i = 0; i < m.EnumProfiles(); ++i) {
        const CProfilePtr p = m.GetProfile(i);
        text += (m.GetCurrentProfile() == p ? "*" : "") + p->GetName() + " " + std::to_string(p->GetSaveFileNum()) +
                (p->IsHintsEnabled() ? " hints" : " nohints");
        for (int g = 0; g < tg::CProfile::kGodImageCount; ++g) text += " [" + p->GetGodImage(g) + "]";
        text += "\n";
    }
    return text;
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { tg::SetSaveDataFolderForTests(mData.Path()); }
    void TearDown() override { tg::ResetSaveDataFolderForTests(); }

    TempDataFolder mData;
    CProfileManager mManager;
};

TEST_F(ProfileTest, PrepareSaveTakesTheSmallestFreeSlot) {
    struct Case {
        int prepared;             // profiles given slots 1, 2, ... first
        std::vector<int> cleared;  // of those, the ones whose slot is freed
        int expected;
    } cases[] = {
        {0, {}, 1}, {2, {}, 3}, {3, {1}, 2}, {3, {0}, 1}, {3, {0, 1}, 1}, {3, {2}, 3},
    };
    for (const Case& c : cases) {
        CProfileManager manager;
        for (int i = 0; i < c.prepared; ++i) {
            manager.CreateProfile("p" + std::to_string(i));
            manager.GetProfile(i)->PrepareSave();
        }
        for (int i : c.cleared) manager.GetProfile(i)->ClearSave();
        manager.CreateProfile("new");
        const CProfilePtr fresh = manager.GetProfile("new");
        EXPECT_FALSE(fresh->IsSaved());
        fresh->PrepareSave();
        EXPECT_EQ(fresh->GetSaveFileNum(), c.expected) << c.prepared << " prepared";
        EXPECT_TRUE(fresh->IsSaved());
        fresh->PrepareSave();  // a profile with a slot keeps it
        EXPECT_EQ(fresh->GetSaveFileNum(), c.expected);
    }
}

TEST_F(ProfileTest, DeletingAProfileWithoutASaveNeverDeletesAnotherGame) {
    // A game written under slot 0 belongs to no profile; no deletion of a
    // profile without a slot may take it (or anything else) away.
    mData.Touch("saves/0");
    mData.Touch("saves/0.lua");
    mManager.CreateProfile("Ann");
    mManager.CreateProfile("Bob");
    mManager.GetProfile("Ann")->ClearSave();
    EXPECT_EQ(mManager.GetProfile("Ann")->GetSaveFileNum(), 0);
    mManager.DeleteProfile("Bob");
    EXPECT_TRUE(mData.Exists("saves/0"));
    EXPECT_TRUE(mData.Exists("saves/0.lua"));
}

TEST_F(ProfileTest, ClearSaveDeletesExactlyTheFilesOfItsSlot) {
    mManager.CreateProfile("Ann");
    mManager.CreateProfile("Bob");
    const CProfilePtr ann = mManager.GetProfile("Ann"), bob = mManager.GetProfile("Bob");
    ann->PrepareSave();
    bob->PrepareSave();
    ASSERT_EQ(ann->GetSaveFileNum(), 1);
    ASSERT_EQ(bob->GetSaveFileNum(), 2);
    for (const char* name : {"saves/1", "saves/1.lua", "saves/1.bak", "saves/10", "saves/10.lua", "saves/2",
                             "saves/2.lua", "saves/21", "1"})
        mData.Touch(name);
    ASSERT_EQ(::mkdir((mData.Path() + "saves/1.d").c_str(), 0700), 0);

    mManager.DeleteProfile("Ann");
    struct Case {
        const char* name;
        bool kept;
    } cases[] = {{"saves/1", false},  {"saves/1.lua", false}, {"saves/1.bak", false}, {"saves/10", true},
                 {"saves/10.lua", true}, {"saves/2", true},    {"saves/2.lua", true},  {"saves/21", true},
                 {"1", true},           {"saves/1.d", true}};
    for (const Case& c : cases) EXPECT_EQ(mData.Exists(c.name), c.kept) << c.name;
    EXPECT_EQ(ann->GetSaveFileNum(), 0);
    EXPECT_EQ(mManager.EnumProfiles(), 1);

    // A data folder given without its closing separator.
    std::string bare = mData.Path();
    bare.pop_back();
    tg::SetSaveDataFolderForTests(bare);
    mManager.DeleteProfile("Bob");
    EXPECT_FALSE(mData.Exists("saves/2"));
    EXPECT_FALSE(mData.Exists("saves/2.lua"));
    EXPECT_TRUE(mData.Exists("saves/21"));
}

TEST_F(ProfileTest, ProfilesAreFoundByIndexAndExactName) {
    mManager.CreateProfile("Ann");
    mManager.CreateProfile("Bob");
    mManager.CreateProfile("Ann");  // a name already present is added again
    ASSERT_EQ(mManager.EnumProfiles(), 3);
    EXPECT_EQ(mManager.GetProfile("Ann"), mManager.GetProfile(0));
    struct Case {
        int index;
        bool found;
    } indices[] = {{0, true}, {2, true}, {3, false}, {-1, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const Case& c : indices) EXPECT_EQ(mManager.GetProfile(c.index) != nullptr, c.found) << c.index;
    for (const char* name : {"ann", "Ann ", "", "Bo"}) EXPECT_EQ(mManager.GetProfile(name), nullptr) << name;

    EXPECT_EQ(mManager.GetCurrentProfile(), nullptr);
    mManager.SetCurrentProfile(1);
    EXPECT_EQ(mManager.GetCurrentProfile(), mManager.GetProfile(1));
    mManager.SetCurrentProfile(3);
    mManager.SetCurrentProfile(-1);
    mManager.SetCurrentProfile("nobody");
    EXPECT_EQ(mManager.GetCurrentProfile(), mManager.GetProfile(1));  // unchanged
    mManager.SetCurrentProfile("Ann");
    EXPECT_EQ(mManager.GetCurrentProfile(), mManager.GetProfile(0));

    mManager.DeleteProfile("Ann");  // the current one: no current profile after
    EXPECT_EQ(mManager.GetCurrentProfile(), nullptr);
    EXPECT_EQ(mManager.EnumProfiles(), 2);
    EXPECT_EQ(mManager.GetProfile(0)->GetName(), "Bob");
    mManager.DeleteProfile("nobody");
    EXPECT_EQ(mManager.EnumProfiles(), 2);
}

TEST_F(ProfileTest, ADeletedProfileHeldElsewhereStaysAliveButOwnsNoSlot) {
    mManager.CreateProfile("Ann");
    const CProfilePtr held = mManager.GetProfile("Ann");
    mManager.DeleteProfile("Ann");
    EXPECT_EQ(held->GetName(), "Ann");
    EXPECT_EQ(held->GetManager(), nullptr);

    // It could otherwise take slot 1, which the next new profile gets too,
    // and later delete that profile's game.
    held->PrepareSave();
    EXPECT_EQ(held->GetSaveFileNum(), 0);
    mManager.CreateProfile("Bob");
    mManager.GetProfile("Bob")->PrepareSave();
    mData.Touch("saves/1");
    held->ClearSave();
    EXPECT_TRUE(mData.Exists("saves/1"));
}

TEST_F(ProfileTest, GodImageIndexOutsideZeroToThreeThrows) {
    tg::CProfile profile("Ann");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(profile.GetGodImage(i), "");
        profile.SetGodImage(i, "god" + std::to_string(i));
        EXPECT_EQ(profile.GetGodImage(i), "god" + std::to_string(i));
    }
    for (int bad : {-1, 4, INT_MIN, INT_MAX}) {
        EXPECT_THROW(profile.GetGodImage(bad), std::out_of_range) << bad;
        EXPECT_THROW(profile.SetGodImage(bad, "x"), std::out_of_range) << bad;
    }
    EXPECT_TRUE(profile.IsHintsEnabled());
    profile.EnableHints(false);
    EXPECT_FALSE(profile.IsHintsEnabled());
}

// Three profiles with every field set; the second is current.
void Fill(CProfileManager& m) {
    m.CreateProfile("Ann");
    m.CreateProfile("Bob");
    m.CreateProfile("");
    m.GetProfile(0)->PrepareSave();
    m.GetProfile(1)->PrepareSave();
    m.GetProfile(1)->EnableHints(false);
    m.GetProfile(1)->SetGodImage(0, "ra");
    m.GetProfile(1)->SetGodImage(3, std::string("with\0zero", 9));
    m.GetProfile(2)->SetName("Cy");
    m.SetCurrentProfile(1);
}

// Writes the manager through the save container and loads it into target.
void RoundTrip(const std::string& folder, const CProfileManager& source, CProfileManager& target) {
    ASSERT_TRUE(CArchiveFile::Write(folder, "saves\\state", ToArchive(source)));
    std::string payload;
    ASSERT_TRUE(CArchiveFile::Read(folder, "saves\\state", payload));
    FromArchive(target, payload);
}

TEST_F(ProfileTest, ManagerRoundTripThroughTheSaveFile) {
    Fill(mManager);
    CProfileManager loaded;
    loaded.CreateProfile("replaced");
    const CProfilePtr old = loaded.GetProfile(0);
    RoundTrip(mData.Path(), mManager, loaded);
    EXPECT_EQ(Describe(loaded), Describe(mManager));
    // The current profile is the loaded list element, not a copy of it.
    ASSERT_EQ(loaded.GetCurrentProfile(), loaded.GetProfile(1));
    loaded.GetCurrentProfile()->SetName("renamed");
    EXPECT_EQ(loaded.GetProfile(1)->GetName(), "renamed");
    EXPECT_EQ(loaded.GetProfile(1)->GetManager(), &loaded);
    EXPECT_EQ(old->GetManager(), nullptr);  // replaced profiles leave the manager

    // Without a current profile.
    mManager.DeleteProfile("Bob");
    ASSERT_EQ(mManager.GetCurrentProfile(), nullptr);
    RoundTrip(mData.Path(), mManager, loaded);
    EXPECT_EQ(loaded.GetCurrentProfile(), nullptr);
    EXPECT_EQ(Describe(loaded), Describe(mManager));
}

TEST_F(ProfileTest, DamagedValuesAreRefusedAndChangeNothing) {
    // Pairs of managers that differ in one field locate it in the bytes.
    CProfileManager one, two;
    one.CreateProfile("a");
    two.CreateProfile("a");
    two.CreateProfile("b");
    const std::string base = ToArchive(one);
    const size_t countAt = FirstDifference(base, ToArchive(two));

    CProfileManager longer;
    longer.CreateProfile("ab");
    const size_t nameLengthAt = FirstDifference(base, ToArchive(longer));

    CProfileManager noHints;
    noHints.CreateProfile("a");
    noHints.GetProfile(0)->EnableHints(false);
    const size_t hintsAt = FirstDifference(base, ToArchive(noHints));

    CProfileManager slotted, slotted2, currentA, currentB;
    for (CProfileManager* m : {&slotted, &slotted2, &currentA, &currentB}) {
        m->CreateProfile("a");
        m->CreateProfile("b");
        m->GetProfile(0)->PrepareSave();
        m->GetProfile(1)->PrepareSave();
    }
    slotted2.GetProfile(1)->ClearSave();
    slotted2.CreateProfile("c");
    slotted2.GetProfile(2)->PrepareSave();
    slotted2.DeleteProfile("c");
    // slotted: slots 1, 2; slotted2: slots 1, 0
    const std::string twoSlots = ToArchive(slotted);
    const size_t secondSlotAt = FirstDifference(twoSlots, ToArchive(slotted2));
    currentA.SetCurrentProfile(0);
    currentB.SetCurrentProfile(1);
    const std::string withCurrent = ToArchive(currentA);
    const size_t currentAt = FirstDifference(withCurrent, ToArchive(currentB));

    auto patched = [](std::string bytes, size_t at, std::vector<unsigned char> values) {
        for (size_t i = 0; i < values.size(); ++i) bytes[at + i] = static_cast<char>(values[i]);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // part of the error's text
    } cases[] = {
        {"profile count far past the file", patched(base, countAt, {0, 0, 0, 0, 0, 1}), "list is longer than the file"},
        {"name length far past the file", patched(base, nameLengthAt, {0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}), "text is longer than the file"},
        {"hints flag 2", patched(base, hintsAt, {2}), "neither 0 nor 1"},
        {"god image count 5", patched(base, hintsAt + 1, {5}), "god image count"},
        {"negative save slot", patched(twoSlots, secondSlotAt, {0xff, 0xff, 0xff, 0xff}), "slot is negative"},
        {"two profiles in slot 1", patched(twoSlots, secondSlotAt, {1}), "share a save slot"},
        {"current profile past the list", patched(withCurrent, currentAt, {2}), "not one of the profiles"},
        {"current profile far past the list", patched(withCurrent, currentAt, {0x7f}), "not one of the profiles"},
        {"current profile -2", patched(withCurrent, currentAt, {0xfe, 0xff, 0xff, 0xff}), "not one of the profiles"},
        {"cut before the current profile", withCurrent.substr(0, currentAt), "input stream error"},
    };
    for (const Case& c : cases) {
        CProfileManager target;
        Fill(target);
        const std::string before = Describe(target);
        std::string error = "<loaded>";
        try {
            FromArchive(target, c.bytes);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(Describe(target), before) << c.what;
    }
}

TEST_F(ProfileTest, MutatedManagerArchivesNeverCrash) {
    CProfileManager rich;
    Fill(rich);
    const std::string good = ToArchive(rich);
    const auto start = std::chrono::steady_clock::now();
    int loaded = 0;
    for (const std::string& payload : save_fixtures::Mutations(good, 4000)) {
        // The checksum is recomputed, so the container passes it on.
        std::string decoded;
        ASSERT_TRUE(CArchiveFile::Decode(CArchiveFile::Encode(payload), decoded));
        CProfileManager target;
        target.CreateProfile("kept");
        try {
            FromArchive(target, decoded);
            ++loaded;
        } catch (const std::exception&) {
            ASSERT_EQ(target.EnumProfiles(), 1);
            ASSERT_EQ(target.GetProfile(0)->GetName(), "kept");
        }
        const CProfilePtr current = target.GetCurrentProfile();
        if (current) {
            bool inList = false;
            for (int i = 0; i < target.EnumProfiles(); ++i) inList = inList || target.GetProfile(i) == current;
            ASSERT_TRUE(inList);
        }
    }
    EXPECT_GT(loaded, 0);  // some flips only change a value
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(ProfileTest, SingletonIsOneObject) {
    EXPECT_EQ(&tg::profile_manager(), &tg::profile_manager());
}

}  // namespace
