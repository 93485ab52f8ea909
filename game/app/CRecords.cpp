#include "game/app/CRecords.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "framework/data/Base64.h"
#include "framework/data/CStringTable.h"
#include "framework/data/Singleton.h"
#include "platform/FileAccess.h"
#include "platform/HTTPTransfer.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CRecords)

namespace tg {

namespace {

constexpr uint64_t kTicksPerMinute = 600000000ull;

// A name or level holding a line break would start a line of its own in the
// submission and so forge an entry; line breaks become blanks on the wire.
std::string OneLine(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

// The reply's lines: each ends at LF or at the end of the content; the LF is
// not part of it (a CR is). Content ending in LF has no empty last line.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A decimal integer filling the whole line (a CR before the LF is allowed, as
// a server on another system may end its lines with CR LF), in range.
bool ParseInteger(std::string line, bool allowSign, long long low, long long high, long long& value) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t at = 0;
    bool negative = false;
    if (allowSign && at < line.size() && (line[at] == '-' || line[at] == '+')) negative = line[at++] == '-';
    if (at == line.size()) return false;
    long long v = 0;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > (1ll << 40)) return false;  // far past any range asked for
    }
    if (negative) v = -v;
    if (v < low || v > high) return false;
    value = v;
    return true;
}

// The address as the log shows it: a player may put a password or a key
// into the address of the score server (user:password@, ?key=...), and the
// log is a plain file anyone with the folder can read.
std::string UrlForLog(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = url.find_first_of("/?#", from);
    if (end == std::string::npos)
        end = url.size();
    std::string shown = url.substr(0, from);
    const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    shown += (at != std::string::npos && at >= from) ? "***" + url.substr(at, end - at)
                                                     : url.substr(from, end - from);
    const size_t query = url.find_first_of("?#", end);
    shown += url.substr(end, query == std::string::npos ? std::string::npos : query - end);
    if (query != std::string::npos)
        shown += url[query] + std::string("***");
    return shown;
}

bool BlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// One table of the reply: a count, then five lines a row. The first
// table.size() rows are kept, the rest only checked.
bool ReadTable(const std::vector<std::string>& lines, size_t& at, std::vector<CRecords::Record>& table) {
    long long count = 0;
    if (at >= lines.size() || !ParseInteger(lines[at], false, 0, INT_MAX, count)) return false;
    ++at;
    // Counts past the rows the reply holds are a truncated or forged reply.
    if (static_cast<unsigned long long>(count) > (lines.size() - at) / 5) return false;
    for (long long row = 0; row < count; ++row, at += 5) {
        long long score = 0, gems = 0, satisfaction = 0;
        if (!ParseInteger(lines[at + 1], true, INT_MIN, INT_MAX, score) ||
            !ParseInteger(lines[at + 3], true, INT_MIN, INT_MAX, gems) ||
            !ParseInteger(lines[at + 4], true, INT_MIN, INT_MAX, satisfaction))
            return false;
        if (row >= static_cast<long long>(table.size())) continue;
        CRecords::Record& r = table[static_cast<size_t>(row)];
        r.name = lines[at];
        r.score = static_cast<int32_t>(score);
        r.level = lines[at + 2];
        r.gems = static_cast<int32_t>(gems);
        r.satisfaction = static_cast<int32_t>(satisfaction);
        r.generated = false;
    }
    return true;
}

// satisfaction / 10, rounded half up, within the 32-bit range; not a number
// (a hostile script value) counts as 0.
int32_t StoredSatisfaction(float satisfaction) {
    const double value = std::floor(static_cast<double>(satisfaction) / 10.0 + 0.5);
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

CRecords::CRecords() : mTransfer(std::make_unique<Sexy::HTTPTransfer>()) { ClearRecords(); }

CRecords::~CRecords() = default;

CRecords::Record CRecords::Placeholder() const {
    Record r;
    r.name = kv::gui::CStringTable::Instance().GetString(kPlaceholderStringId);
    r.level = "1 - 1";
    r.generated = true;
    r.sended = true;
    return r;
}

void CRecords::ClearRecords() {
    const Record placeholder = Placeholder();
    mLocal.assign(max_local, placeholder);
    mDaily.assign(max_daily, placeholder);
    mGlobal.assign(max_global, placeholder);
    for (Record& r : mLocal) r.serial = NextSerial();
}

void CRecords::Reset() {
    if (mTransfer)
        mTransfer->Abort();
    mUpdating = false;
    mInFlight.clear();
    mUrl.clear();
    mPending.clear();
    ClearRecords();
}

int CRecords::AddRecord(const std::string& name, int score, const std::string& level, int gems,
                        float satisfaction) {
    const auto at = std::find_if(mLocal.begin(), mLocal.end(), [score](const Record& r) { return r.score < score; });
    if (at == mLocal.end()) return -1;
    const int place = static_cast<int>(at - mLocal.begin());

    Record r;
    r.name = name;
    r.score = score;
    r.level = level;
    r.gems = gems;
    r.satisfaction = StoredSatisfaction(satisfaction);
    r.generated = false;
    r.sended = false;
    r.serial = NextSerial();
    mLocal.insert(at, r);
    mLocal.resize(max_local);

    SendRecord pending;
    pending.record = r;
    pending.time = platform::GetSystemTimeAsFileTime();
    mPending.push_back(std::move(pending));
    return place;
}

const CRecords::Record& CRecords::GetRecord(int scoreType, int place) const {
    const std::vector<Record>& table = scoreType == local_scores ? mLocal : scoreType == daily_scores ? mDaily : mGlobal;
    if (place < 0 || static_cast<size_t>(place) >= table.size())
        throw std::runtime_error("Wrong place passed to function CRecords::GetRecord !");
    return table[static_cast<size_t>(place)];
}

bool CRecords::SetScrambleKey(int key) {
    if (key < 0 || key > 255) return false;
    mScrambleKey = key;
    return true;
}

void CRecords::SetTransferTimeouts(int connectMs, int totalMs) { mTransfer->SetTimeouts(connectMs, totalMs); }

void CRecords::PurgeExpired() {
    const uint64_t now = platform::GetSystemTimeAsFileTime();
    std::vector<SendRecord> kept;
    kept.reserve(mPending.size());
    for (SendRecord& s : mPending) {
        if (s.time > now)
            s.time = now;
        else if (now - s.time >= kExpiry)
            continue;
        kept.push_back(std::move(s));
    }
    mPending = std::move(kept);
}

std::string CRecords::BuildSubmissionText() const {
    const uint64_t now = platform::GetSystemTimeAsFileTime();
    std::string text;
    auto line = [&text](const std::string& value) { text += OneLine(value) + "\n"; };
    auto number = [&text](long long value) { text += std::to_string(value) + "\n"; };

    number(static_cast<long long>(mPending.size()));
    for (const SendRecord& s : mPending) {
        const Record& r = s.record;
        line(r.name);
        number(r.score);
        line(r.level);
        number(r.gems);
        number(r.satisfaction);
        number(static_cast<long long>((now > s.time ? now - s.time : 0) / kTicksPerMinute));
    }

    // Each name's first unsent row is its best one.
    std::vector<const Record*> best;
    std::set<std::string> names;
    for (const Record& r : mLocal)
        if (!r.sended && names.insert(r.name).second) best.push_back(&r);
    number(static_cast<long long>(best.size()));
    for (const Record* r : best) {
        line(r->name);
        number(r->score);
        line(r->level);
        number(r->gems);
        number(r->satisfaction);
    }
    return text;
}

std::string CRecords::Scramble(std::string text, int key) {
    const unsigned char k = static_cast<unsigned char>(key);
    for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ k);
    return text;
}

bool CRecords::UpdateOnlineScores() {
    PurgeExpired();
    const std::string text = BuildSubmissionText();
    std::printf("TRANSFER STRING BEGIN\n%s\nTRANSFER STRING END\n", text.c_str());

    const std::string crypted = kv::Base64Encode(Scramble(text, mScrambleKey));
    std::printf("TRANSFER CRYPTED STRING BEGIN\n%s\nTRANSFER CRYPTED STRING END\n", crypted.c_str());
    std::printf("URL = \"%s\"\n", UrlForLog(mUrl).c_str());

    // What this submission carries; scores added while it runs stay queued.
    mInFlight.clear();
    for (const SendRecord& s : mPending) mInFlight.insert(s.record.serial);
    for (const Record& r : mLocal)
        if (!r.sended) mInFlight.insert(r.serial);

    // Form-encoded, so that a server's form decoder gets Base64's '+', '/'
    // and '=' and the CR LF line breaks back intact.
    mTransfer->PostForm(mUrl, {{"Data", crypted}});
    mUpdating = true;
    std::fflush(stdout);
    return true;
}

bool CRecords::ReadReply(const std::string& content) {
    const std::vector<std::string> lines = SplitLines(content);
    std::vector<Record> daily = mDaily, global = mGlobal;
    size_t at = 0;
    if (!ReadTable(lines, at, daily) || !ReadTable(lines, at, global)) return false;
    for (; at < lines.size(); ++at)
        if (!BlankLine(lines[at])) return false;
    mDaily = std::move(daily);
    mGlobal = std::move(global);
    return true;
}

int CRecords::IsUpdateComplete() {
    if (!mUpdating) return not_started;
    if (mTransfer->IsRunning()) return not_completed;
    mUpdating = false;

    const int result = mTransfer->GetResultCode();
    const std::string content = mTransfer->GetContent();
    std::printf("TRANSFER RESULT %i\n", result);
    std::printf("CONTENT IN BEGIN\n%sCONTENT IN END\n", content.c_str());

    // Only an HTTP 2xx status with a whole, well-formed reply counts: an
    // error page or a cut-off answer must not mark the scores as sent.
    if (result != Sexy::HTTPTransfer::RESULT_DONE || !ReadReply(content)) {
        if (result == Sexy::HTTPTransfer::RESULT_DONE) std::printf("Score reply refused: not well-formed\n");
        mInFlight.clear();
        std::fflush(stdout);
        return complete_failure;
    }

    mPending.erase(std::remove_if(mPending.begin(), mPending.end(),
                                  [this](const SendRecord& s) { return mInFlight.count(s.record.serial) != 0; }),
                   mPending.end());
    for (Record& r : mLocal)
        if (mInFlight.count(r.serial)) r.sended = true;
    mInFlight.clear();
    std::fflush(stdout);
    return complete_success;
}

void CRecords::AbortOnlineUpdate() {
    mTransfer->Abort();
    std::printf("Online update aborted!\n");
    std::fflush(stdout);
}

void CRecords::AfterLoad() {
    // A damaged or foreign file may hold any number of rows; the table always
    // has its fixed size.
    if (mLocal.size() > static_cast<size_t>(max_local)) mLocal.resize(max_local);
    while (mLocal.size() < static_cast<size_t>(max_local)) mLocal.push_back(Placeholder());
    for (Record& r : mLocal) r.serial = NextSerial();
    for (SendRecord& s : mPending) s.record.serial = NextSerial();
    PurgeExpired();
}

CRecords& records_manager() { return kv::Singleton<CRecords>::Instance(); }

}  // namespace tg
