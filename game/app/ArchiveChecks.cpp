#include "game/app/ArchiveChecks.h"

#include <boost/archive/basic_archive.hpp>

#include <cstring>

#include "game/app/CArchiveFile.h"

namespace tg {

namespace {
thread_local std::istream* tSource = nullptr;
}

CScopedArchiveSource::CScopedArchiveSource(std::istream& stream) : mPrevious(tSource) { tSource = &stream; }

CScopedArchiveSource::~CScopedArchiveSource() { tSource = mPrevious; }

uint64_t CScopedArchiveSource::BytesLeft() {
    if (!tSource) return CArchiveFile::kMaxPayload;
    std::streambuf* buffer = tSource->rdbuf();
    if (!buffer) return 0;
    // The archive reads the buffer directly, so ask the buffer, not the stream.
    const std::streamoff at = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    const std::streamoff end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (at < 0 || end < 0) return CArchiveFile::kMaxPayload;
    buffer->pubseekoff(at, std::ios_base::beg, std::ios_base::in);
    return end > at ? static_cast<uint64_t>(end - at) : 0;
}

namespace archive_checks {

void CheckSignature(const std::string& bytes) {
    const char* signature = boost::archive::BOOST_ARCHIVE_SIGNATURE();
    const std::size_t length = std::strlen(signature);
    std::size_t stored = 0;
    if (bytes.size() < sizeof stored + length) throw CDamagedArchive("too short for an archive");
    std::memcpy(&stored, bytes.data(), sizeof stored);
    if (stored != length || bytes.compare(sizeof stored, length, signature) != 0)
        throw CDamagedArchive("not an archive of this program");
}

}  // namespace archive_checks
}  // namespace tg
