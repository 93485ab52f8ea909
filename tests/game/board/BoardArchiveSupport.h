#pragma once
// A widget tree through the game's save path: written by the plain binary
// archive, read back by the checked one.

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <sstream>
#include <string>

#include "framework/gui/CBaseWidget.h"
#include "game/app/ArchiveChecks.h"

namespace board_test {

inline std::string Save(const boost::shared_ptr<kv::gui::CBaseWidget>& root) {
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out, 0);
        oa << root;
    }
    return out.str();
}

inline boost::shared_ptr<kv::gui::CBaseWidget> Load(const std::string& bytes) {
    boost::shared_ptr<kv::gui::CBaseWidget> root;
    tg::LoadCheckedArchive(bytes, [&](auto& ia) { ia >> root; });
    return root;
}

}  // namespace board_test
