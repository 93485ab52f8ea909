#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <luabind/luabind.hpp>

#include "../data/WaitFor.h"
#include "../lua/LuaTestSupport.h"
#include "framework/data/CFileMonitor.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "support/TempDir.h"

namespace {

using kv::CFileMonitor;
using kv::gui::CBaseWidget;
using kv::gui::CLoader;
using CTemplate = CLoader::CTemplate;
using testing_support::TempDir;
using testing_support::WaitFor;

// Logs "id:caption" for every template applied to it.
class TemplatedWidget : public CBaseWidget {
public:
    TemplatedWidget(const std::string& id, std::vector<std::string>* log) : CBaseWidget(id, 0), mLog(log) {}

    // Runs inside LoadTemplate, after the entry is logged.
    std::function<void()> hook;

    void LoadTemplate(const CTemplate& t) override {
        std::string caption;
        t.GetAttribute("caption", caption);
        mLog->push_back(GetId() + ":" + caption);
        if (hook)
            hook();
        CBaseWidget::LoadTemplate(t);
    }

private:
    std::vector<std::string>* mLog;
};

class LoaderReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFileMonitor::SetPollIntervalForTesting(10);
        CFileMonitor::SetDisabled(false);
        mBaseWatchers = CFileMonitor::GetLiveWatcherCount();
    }
    // Waits until that many watchers of this test run and have read their
    // files' times, so that the next write counts as a change.
    void Settle(int watchers) {
        ASSERT_TRUE(WaitFor([&] { return CFileMonitor::GetLiveWatcherCount() == mBaseWatchers + watchers; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    void TearDown() override { CFileMonitor::SetPollIntervalForTesting(1000); }

    // Writes a template file with an explicit, new last-write time, so that a
    // change never hangs on the file system's time resolution.
    std::string Write(const std::string& name, const std::string& body) {
        const std::string path = mDir.Write(name, "<templates>" + body + "</templates>");
        struct timespec times[2] = {{mClock, 0}, {mClock, 0}};
        ++mClock;
        EXPECT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
        return path;
    }
    // Rewrites files and waits until the loader's monitor has seen them all.
    // Written again with a newer time while unseen, in case a watcher on a
    // busy machine read its first time only after the write.
    void Change(CLoader& loader, const std::vector<std::pair<std::string, std::string>>& files) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            for (const auto& file : files)
                Write(file.first, file.second);
            if (WaitFor([&] { return loader.GetFileMonitor().GetChangedFiles().size() == files.size(); },
                        std::chrono::milliseconds(500)))
                return;
        }
        FAIL() << "the monitor saw no change";
    }
    std::unique_ptr<TemplatedWidget> Registered(CLoader& loader, const std::string& name, const std::string& id) {
        auto widget = std::make_unique<TemplatedWidget>(id, &mLog);
        loader.GetTemplate(name)->RegisterWidget(widget.get());
        return widget;
    }
    static std::string Error(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    using Log = std::vector<std::string>;

    TempDir mDir;
    int mBaseWatchers = 0;
    time_t mClock = 1000000;
    Log mLog;
};

TEST_F(LoaderReloadTest, AChangedTemplateIsAppliedToItsWidgetsInRegistrationOrder) {
    CLoader loader(true);
    loader.LoadFile(Write("a.xml", "<dialog caption=\"one\"/><other caption=\"x\"/>"));
    auto first = Registered(loader, "dialog", "first");
    auto second = Registered(loader, "dialog", "second");
    auto bystander = Registered(loader, "other", "bystander");
    Settle(1);
    EXPECT_EQ(1u, loader.GetFileMonitor().GetFileCount());

    loader.UpdateFileChanges();  // nothing changed yet
    EXPECT_TRUE(mLog.empty());

    Change(loader, {{"a.xml", "<dialog caption=\"two\"/><other caption=\"x\"/>"}});
    loader.UpdateFileChanges();
    EXPECT_EQ((Log{"first:two", "second:two"}), mLog);
    EXPECT_FALSE(loader.GetFileMonitor().HasChanges());

    // Saved again unchanged: reloaded, but nothing differs.
    mLog.clear();
    Change(loader, {{"a.xml", "<dialog caption=\"two\"/><other caption=\"x\"/>"}});
    loader.UpdateFileChanges();
    EXPECT_TRUE(mLog.empty());
    std::string caption;
    EXPECT_TRUE(loader.GetTemplate("dialog")->GetAttribute("caption", caption));
    EXPECT_EQ("two", caption);
}

TEST_F(LoaderReloadTest, ChangingOnlyAParentLeavesTheInheritingTemplatesWidgetsAlone) {
    CLoader loader(true);
    loader.LoadFile(Write("a.xml", "<base caption=\"one\"/><dialog inherite=\"base\"/>"));
    auto ofBase = Registered(loader, "base", "of_base");
    auto ofDialog = Registered(loader, "dialog", "of_dialog");
    Settle(1);
    Change(loader, {{"a.xml", "<base caption=\"two\"/><dialog inherite=\"base\"/>"}});
    loader.UpdateFileChanges();
    // The inheriting definition itself compares equal.
    EXPECT_EQ((Log{"of_base:two"}), mLog);
}

TEST_F(LoaderReloadTest, ALoaderWithoutMonitoringNeitherWatchesNorRegisters) {
    CLoader loader(false);
    loader.LoadFile(Write("a.xml", "<dialog caption=\"one\"/>"));
    auto widget = Registered(loader, "dialog", "w");
    EXPECT_TRUE(loader.GetRegisteredWidgets("dialog").empty());
    EXPECT_EQ(0u, loader.GetFileMonitor().GetFileCount());
    Write("a.xml", "<dialog caption=\"two\"/>");
    loader.UpdateFileChanges();
    EXPECT_TRUE(mLog.empty());
}

TEST_F(LoaderReloadTest, AWidgetRegisteredTwiceIsAppliedOnce) {
    CLoader loader(true);
    loader.LoadFile(Write("a.xml", "<dialog caption=\"one\"/>"));
    auto widget = Registered(loader, "dialog", "w");
    loader.GetTemplate("dialog")->RegisterWidget(widget.get());
    EXPECT_EQ(1u, loader.GetRegisteredWidgets("dialog").size());
    Settle(1);
    Change(loader, {{"a.xml", "<dialog caption=\"two\"/>"}});
    loader.UpdateFileChanges();
    EXPECT_EQ((Log{"w:two"}), mLog);
}

// The loader's lists hold plain pointers; a widget leaves them when it dies,
// also when it dies while templates are being applied.
TEST_F(LoaderReloadTest, ADestroyedWidgetIsNeverTemplatedAgain) {
    CLoader loader(true);
    CLoader other(true);
    loader.LoadFile(Write("a.xml", "<dialog caption=\"one\"/>"));
    other.LoadFile(Write("b.xml", "<dialog caption=\"one\"/>"));
    auto gone = Registered(loader, "dialog", "gone");
    auto killer = Registered(loader, "dialog", "killer");
    auto victim = Registered(loader, "dialog", "victim");
    auto survivor = Registered(loader, "dialog", "survivor");
    other.GetTemplate("dialog")->RegisterWidget(gone.get());
    Settle(2);

    gone.reset();  // before the change: out of every loader's lists
    EXPECT_TRUE(other.GetRegisteredWidgets("dialog").empty());
    EXPECT_EQ(3u, loader.GetRegisteredWidgets("dialog").size());

    // One widget's re-templating destroys the next one, and makes a script
    // load a file that replaces the template being applied.
    const std::string third = Write("c.xml", "<dialog caption=\"three\"/>");
    killer->hook = [&] {
        victim.reset();
        loader.LoadFile(third);
    };
    Change(loader, {{"a.xml", "<dialog caption=\"two\"/>"}});
    loader.UpdateFileChanges();
    EXPECT_EQ((Log{"killer:two", "survivor:three"}), mLog);

    // A widget that outlives its loader leaves nothing behind.
    {
        CLoader shortLived(true);
        shortLived.LoadFile(Write("d.xml", "<dialog/>"));
        shortLived.GetTemplate("dialog")->RegisterWidget(survivor.get());
    }
    survivor.reset();
    killer.reset();
}

// One broken file must not keep the changes of the others from their widgets;
// it is tried again on every update until it loads.
TEST_F(LoaderReloadTest, ABrokenFileDoesNotStopTheOtherChangedFiles) {
    CLoader loader(true);
    const std::string a = Write("a.xml", "<dialog caption=\"one\"/>");
    const std::string b = Write("b.xml", "<panel caption=\"one\"/>");
    loader.LoadFile(a);
    loader.LoadFile(b);
    auto ofDialog = Registered(loader, "dialog", "of_dialog");
    auto ofPanel = Registered(loader, "panel", "of_panel");
    Settle(2);

    Change(loader, {{"a.xml", "<dialog caption=\"two\">"}, {"b.xml", "<panel caption=\"two\"/>"}});
    std::string error = Error([&] { loader.UpdateFileChanges(); });
    EXPECT_NE(std::string::npos, error.find(a + ": Cannot load file: ")) << error;
    EXPECT_EQ(std::string::npos, error.find(b)) << error;
    EXPECT_EQ((Log{"of_panel:two"}), mLog);
    std::string caption;
    EXPECT_TRUE(loader.GetTemplate("dialog")->GetAttribute("caption", caption));
    EXPECT_EQ("one", caption);  // the old definition stays

    // Still broken: the next update tries it again and says so again.
    mLog.clear();
    EXPECT_NE("", Error([&] { loader.UpdateFileChanges(); }));
    EXPECT_TRUE(mLog.empty());

    // A refused inheritance cycle counts as a failure like a parse error.
    Change(loader, {{"a.xml", "<dialog inherite=\"dialog\"/>"}, {"b.xml", "<panel caption=\"three\"/>"}});
    error = Error([&] { loader.UpdateFileChanges(); });
    EXPECT_NE(std::string::npos, error.find("inherits from itself")) << error;
    EXPECT_EQ((Log{"of_panel:three"}), mLog);

    // Mended: it loads, its widgets follow and the errors stop.
    mLog.clear();
    Change(loader, {{"a.xml", "<dialog caption=\"four\"/>"}});
    EXPECT_EQ("", Error([&] { loader.UpdateFileChanges(); }));
    EXPECT_EQ((Log{"of_dialog:four"}), mLog);
    mLog.clear();
    EXPECT_EQ("", Error([&] { loader.UpdateFileChanges(); }));
    EXPECT_TRUE(mLog.empty());
}

TEST_F(LoaderReloadTest, AWidgetThatFailsToTakeItsTemplateDoesNotStopTheOthers) {
    CLoader loader(true);
    loader.LoadFile(Write("a.xml", "<dialog caption=\"one\"/>"));
    auto failing = Registered(loader, "dialog", "failing");
    auto next = Registered(loader, "dialog", "next");
    failing->hook = [] { throw std::runtime_error("no such image"); };
    Settle(1);
    Change(loader, {{"a.xml", "<dialog caption=\"two\"/>"}});
    const std::string error = Error([&] { loader.UpdateFileChanges(); });
    EXPECT_NE(std::string::npos, error.find("no such image")) << error;
    EXPECT_NE(std::string::npos, error.find("failing")) << error;
    EXPECT_EQ((Log{"failing:two", "next:two"}), mLog);
    EXPECT_FALSE(loader.GetFileMonitor().HasChanges());
}

}  // namespace

// Re-applying a changed window template builds a child whose "init" handler
// reloads the file again: neither the applied template nor the two it
// inherits from may be freed under the walk.
TEST_F(LoaderReloadTest, AReloadFromAChildsHandlerWhileReapplyingFreesNothingTheWalkReads) {
    kv::gui::RegisterStandardWidgetCreators();
    kv::lua::CLua machine("reapplying machine");
    kv::gui::RegisterToolkitLuaBindings(machine);
    CLoader loader(true);
    auto body = [](const std::string& caption) {
        return "<grand><lua_window id=\"from_grand\"/></grand>"
               "<base inherite=\"grand\">"
               "<lua_window id=\"reloader\" lua=\"reapplying machine\">"
               "<handler action=\"init\" function=\"reload\"/></lua_window>"
               "<lua_window id=\"from_base\"/></base>"
               "<dialog inherite=\"base\" caption=\"" + caption + "\"><lua_window id=\"own\"/></dialog>";
    };
    const std::string path = Write("screens.xml", body("one"));
    lua_State* L = machine.GetState();
    luabind::globals(L)["loader"] = &loader;
    luabind::globals(L)["path"] = path;
    ASSERT_TRUE(machine.DoString("reloads = 0\n"
                                 "function reload() reloads = reloads + 1 loader:LoadFile(path) end"));
    loader.LoadFile(path);
    auto window = boost::make_shared<kv::gui::CLuaWindow>(loader.GetTemplate("dialog"), &machine);
    EXPECT_EQ(1, lua_test::GlobalNumber(machine, "reloads"));
    Settle(1);

    Change(loader, {{"screens.xml", body("two")}});
    loader.UpdateFileChanges();
    EXPECT_EQ(2, lua_test::GlobalNumber(machine, "reloads")) << "applied once more";
    for (const char* id : {"own", "reloader", "from_base", "from_grand"})
        EXPECT_TRUE(window->GetWidget(id)) << id;
    EXPECT_EQ(std::list<CBaseWidget*>{window.get()}, loader.GetRegisteredWidgets("dialog"));
}
