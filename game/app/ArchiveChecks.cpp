#include "game/app/ArchiveChecks.h"

#include <boost/archive/basic_archive.hpp>

#include <cstring>

namespace tg::archive_checks {

void CheckSignature(const std::string& bytes) {
    const char* signature = boost::archive::BOOST_ARCHIVE_SIGNATURE();
    const std::size_t length = std::strlen(signature);
    std::size_t stored = 0;
    if (bytes.size() < sizeof stored + length) throw CDamagedArchive("too short for an archive");
    std::memcpy(&stored, bytes.data(), sizeof stored);
    if (stored != length || bytes.compare(sizeof stored, length, signature) != 0)
        throw CDamagedArchive("not an archive of this program");
}

}  // namespace tg::archive_checks
