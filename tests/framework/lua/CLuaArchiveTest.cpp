#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/extended_type_info_typeid.hpp>

#include <fstream>
#include <memory>
#include <sstream>

#include "LuaTestSupport.h"
#include "framework/lua/CLuaRefSerializator.h"
#include "support/TempDir.h"

using kv::lua::CLua;
using kv::lua::CLuaRefSerializator;
using lua_test::GlobalNumber;
using testing_support::TempDir;

namespace {

class CLuaArchiveTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        script = dir.Write("restore.lua", "restored = (restored or 0) + 1\n");
    }
    TempDir dir;
    std::string script;
};

// An object of another class that keeps a machine pointer, as widgets do.
struct CHolder {
    CLua* lua = nullptr;
    int after = 0;  // proves the id is read to its end
    template <class Archive>
    void serialize(Archive& ar, const unsigned int) {
        CLuaRefSerializator ref(lua);
        ar & ref;
        ar & after;
    }
};

std::string SaveHolder(CHolder holder) {
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out);
        oa << holder;
    }
    return out.str();
}

void LoadHolder(const std::string& bytes, CHolder& holder) {
    std::istringstream in(bytes, std::ios::binary);
    boost::archive::binary_iarchive ia(in);
    ia >> holder;
}

}  // namespace

TEST_F(CLuaArchiveTest, RoundTripThroughAPointerRunsTheScriptsInANewAnonymousMachine) {
    CLua original("archived machine");
    original.LoadScript(script);
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        boost::archive::binary_oarchive oa(stream);
        CLua* pointer = &original;
        oa << pointer;
    }

    CLua* loadedRaw = nullptr;
    {
        boost::archive::binary_iarchive ia(stream);
        ia >> loadedRaw;
    }
    std::unique_ptr<CLua> loaded(loadedRaw);
    ASSERT_NE(nullptr, loaded);
    EXPECT_NE(&original, loaded.get());
    EXPECT_EQ("", loaded->GetId());
    EXPECT_EQ(&original, CLua::FindById("archived machine"));
    EXPECT_FALSE(loaded->IsMonitoring());
    EXPECT_TRUE(loaded->IsBound());
    EXPECT_EQ(original.GetLoadedScripts(), loaded->GetLoadedScripts());
    EXPECT_EQ(1, GlobalNumber(*loaded, "restored"));
    EXPECT_TRUE(Boxes().empty());
}

// The archive library writes a class's key only for an object saved through a
// pointer to one of its bases; the key must still be registered under the
// qualified name so that archives can name the class.
TEST_F(CLuaArchiveTest, ExportKeyIsTheQualifiedName) {
    EXPECT_STREQ("kv::lua::CLua", boost::serialization::guid<CLua>());
    const boost::serialization::extended_type_info* byKey =
        boost::serialization::extended_type_info::find("kv::lua::CLua");
    ASSERT_NE(nullptr, byKey);
    EXPECT_EQ(&boost::serialization::singleton<
                  boost::serialization::extended_type_info_typeid<CLua>>::get_const_instance(),
              byKey);
}

TEST_F(CLuaArchiveTest, MonitorFlagIsRestoredAndLoadedScriptsAreWatched) {
    TempDir files;
    const std::string path = files / "machine.bin";
    {
        CLua original("", true);
        original.LoadScript(script);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        boost::archive::binary_oarchive oa(out);
        oa << original;
    }
    CLua target("archive target");
    ASSERT_TRUE(target.DoString("restored = 10"));
    {
        std::ifstream in(path, std::ios::binary);
        boost::archive::binary_iarchive ia(in);
        ia >> target;
    }
    EXPECT_EQ("archive target", target.GetId());
    EXPECT_TRUE(target.IsMonitoring());
    EXPECT_EQ(1u, target.GetFileMonitor().GetFileCount());
    EXPECT_EQ(11, GlobalNumber(target, "restored"));  // ran again on the same state
}

TEST_F(CLuaArchiveTest, TruncatedArchiveThrowsWithoutLeaking) {
    CLua original("truncated source");
    original.LoadScript(script);
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out);
        CLua* pointer = &original;
        oa << pointer;
    }
    const std::string bytes = out.str();
    for (size_t keep : {bytes.size() / 2, bytes.size() - 3}) {
        std::istringstream in(bytes.substr(0, keep), std::ios::binary);
        CLua* loaded = nullptr;
        EXPECT_THROW(
            {
                boost::archive::binary_iarchive ia(in);
                ia >> loaded;
            },
            boost::archive::archive_exception)
            << keep;
        delete loaded;
    }
}

TEST_F(CLuaArchiveTest, MachinePointerIsArchivedAsItsIdOnly) {
    CLua named("referenced machine");
    CLua* pointer = &named;
    std::ostringstream wrapped(std::ios::binary);
    std::ostringstream plain(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(wrapped);
        const CLuaRefSerializator ref(pointer);
        oa << ref;
        boost::archive::binary_oarchive pa(plain);
        pa << std::string("referenced machine");
    }
    EXPECT_EQ(plain.str(), wrapped.str());
}

TEST_F(CLuaArchiveTest, MachinePointerMembersLoadBackByIdOrStayUnchanged) {
    CLua named("pointer target");
    CLua anonymous;
    CLua other("other machine");
    struct Case {
        const char* name;
        CLua* saved;
        CLua* before;    // the member's value before loading
        CLua* expected;  // after loading
    };
    const Case cases[] = {
        {"null saves empty and loads unchanged", nullptr, &other, &other},
        {"null into null", nullptr, nullptr, nullptr},
        {"named machine is found again", &named, nullptr, &named},
        {"named machine replaces the member", &named, &other, &named},
        {"anonymous machine saves empty", &anonymous, &other, &other},
    };
    for (const Case& c : cases) {
        CHolder saved;
        saved.lua = c.saved;
        saved.after = 77;
        CHolder loaded;
        loaded.lua = c.before;
        LoadHolder(SaveHolder(saved), loaded);
        EXPECT_EQ(c.expected, loaded.lua) << c.name;
        EXPECT_EQ(77, loaded.after) << c.name;
    }
}

TEST_F(CLuaArchiveTest, IdOfAMachineThatNoLongerExistsLoadsAsNull) {
    std::string bytes;
    {
        CLua gone("machine that goes away");
        CHolder saved;
        saved.lua = &gone;
        bytes = SaveHolder(saved);
    }
    CLua other("still here");
    CHolder loaded;
    loaded.lua = &other;
    LoadHolder(bytes, loaded);
    EXPECT_EQ(nullptr, loaded.lua);
}

TEST_F(CLuaArchiveTest, NamedWrapperRestoresTheMachine) {
    CLua named("named wrapper target");
    CLua* source = &named;
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out);
        CLuaRefSerializator wrapper(source);
        oa << wrapper;
    }
    CLua* target = nullptr;
    std::istringstream in(out.str(), std::ios::binary);
    boost::archive::binary_iarchive ia(in);
    CLuaRefSerializator wrapper(target);
    ia >> wrapper;
    EXPECT_EQ(&named, target);
}
