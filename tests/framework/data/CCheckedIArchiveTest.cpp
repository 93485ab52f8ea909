// The checked archive on small classes of its own: what binary_oarchive
// writes reads back, and each kind of damage is a "damaged save" error that
// leaves nothing behind (LeakSanitizer watches every case).
#include <gtest/gtest.h>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "framework/data/CCheckedIArchive.h"

namespace checked_test {

int gAlive = 0;

// A node holding others through shared pointers and naming one through a
// plain pointer that owns nothing.
class CNode {
public:
    CNode() { ++gAlive; }
    virtual ~CNode() { --gAlive; }
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    std::string name;
    bool flag = false;
    std::vector<boost::shared_ptr<CNode>> held;
    CNode* link = nullptr;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int) {
        ar & name & flag & held & link;
    }
};

class CLeaf : public CNode {
public:
    int value = 0;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int) {
        ar & boost::serialization::base_object<CNode>(*this);
        ar & value;
    }
};

}  // namespace checked_test

BOOST_CLASS_EXPORT_GUID(checked_test::CNode, "checked_test::CNode")
BOOST_CLASS_EXPORT_GUID(checked_test::CLeaf, "checked_test::CLeaf")

namespace {

using checked_test::CLeaf;
using checked_test::CNode;
using checked_test::gAlive;
using NodePtr = boost::shared_ptr<CNode>;

std::string Save(const NodePtr& root) {
    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        ar << root;
    }
    return stream.str();
}

NodePtr Load(const std::string& bytes) {
    NodePtr root;
    kv::data::LoadChecked(bytes.data(), bytes.size(), [&root](auto& ar) { ar >> root; });
    return root;
}

// The error's text, or "" when it loaded.
std::string Refusal(const std::string& bytes) {
    try {
        Load(bytes);
    } catch (const kv::data::CDamagedArchive& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not a damaged save: ") + e.what();
    }
    return "";
}

NodePtr Tree() {
    auto root = boost::make_shared<CNode>();
    root->name = "root";
    auto leaf = boost::make_shared<CLeaf>();
    leaf->name = "leaf";
    leaf->flag = true;
    leaf->value = 7;
    leaf->link = root.get();
    root->held.push_back(leaf);
    root->held.push_back(leaf);  // held twice: one object
    root->link = leaf.get();
    return root;
}

size_t Find(const std::string& bytes, const std::string& text) {
    const size_t at = bytes.find(text);
    EXPECT_NE(std::string::npos, at) << text;
    return at;
}

TEST(CheckedIArchive, ReadsWhatTheBinaryArchiveWrites) {
    const int before = gAlive;
    {
        const NodePtr root = Load(Save(Tree()));
        ASSERT_TRUE(root);
        ASSERT_EQ(2u, root->held.size());
        EXPECT_EQ(root->held[0], root->held[1]);
        auto leaf = boost::dynamic_pointer_cast<CLeaf>(root->held[0]);
        ASSERT_TRUE(leaf);
        EXPECT_EQ(7, leaf->value);
        EXPECT_TRUE(leaf->flag);
        EXPECT_EQ(root.get(), leaf->link);
        EXPECT_EQ(leaf.get(), root->link);
        EXPECT_EQ(before + 2, gAlive);
    }
    EXPECT_EQ(before, gAlive);
}

TEST(CheckedIArchive, EachDamageIsRefusedAndFreesWhatWasBuilt) {
    const std::string good = Save(Tree());
    const size_t leafName = Find(good, "leaf");
    const size_t leafKey = Find(good, "checked_test::CLeaf");
    auto patched = [&good](size_t at, std::vector<unsigned char> bytes) {
        std::string out = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            out[at + i] = static_cast<char>(bytes[i]);
        return out;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        // The leaf's flag follows its name.
        {"a flag of 2", patched(leafName + 4, {2}), "neither 0 nor 1"},
        {"a name 2^62 long", patched(leafName - 8, {0, 0, 0, 0, 0, 0, 0, 0x40}), "text is longer"},
        {"a class name 200 long", patched(leafKey - 8, {200}), "class name is too long"},
        {"an unknown class", patched(leafKey, {'X'}), "unknown class"},
        // The library version follows the signature's length and text.
        {"another archive version", patched(8 + 22, {static_cast<unsigned char>(good[8 + 22] - 1)}),
         "another version"},
        {"not an archive", std::string("hello, world, this is no archive"), "not an archive"},
    };
    const int before = gAlive;
    for (const Case& c : cases) {
        const std::string error = Refusal(c.bytes);
        EXPECT_EQ(0u, error.rfind("damaged save: ", 0)) << c.what << ": " << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.what << ": " << error;
        EXPECT_EQ(before, gAlive) << c.what << ": everything built is freed";
    }
    for (size_t keep = 0; keep < good.size(); ++keep) {
        EXPECT_NE("", Refusal(good.substr(0, keep))) << keep;
        EXPECT_EQ(before, gAlive) << "cut at " << keep;
    }
}

TEST(CheckedIArchive, SharedPointersThatHoldEachOtherAreRefused) {
    auto root = boost::make_shared<CNode>();
    root->held.push_back(root);  // saved as a reference back to itself
    const std::string bytes = Save(root);
    root->held.clear();
    const int before = gAlive;
    EXPECT_NE(std::string::npos, Refusal(bytes).find("hold each other"));
    EXPECT_EQ(before, gAlive);
}

TEST(CheckedIArchive, AnObjectOnlyAPlainPointerNamesIsRefusedAndFreed) {
    auto root = boost::make_shared<CNode>();
    CNode orphan;
    orphan.name = "orphan";
    root->link = &orphan;  // written in full through the plain pointer
    const std::string bytes = Save(root);
    const int before = gAlive;
    EXPECT_NE(std::string::npos, Refusal(bytes).find("nothing holds"));
    EXPECT_EQ(before, gAlive);
}

TEST(CheckedIArchive, AReferenceMustNameAnObjectOfItsClass) {
    const std::string good = Save(Tree());
    // The last pointer written is root->link, a reference to the leaf
    // (object 1); object 0 is the root, a CNode, not a CLeaf.
    std::string forged = good;
    ASSERT_GE(forged.size(), 4u);
    forged[forged.size() - 4] = 0;
    const int before = gAlive;
    const std::string error = Refusal(forged);
    EXPECT_NE("", error);
    EXPECT_EQ(0u, error.rfind("damaged save: ", 0)) << error;
    EXPECT_EQ(before, gAlive);
}

}  // namespace
