#pragma once
#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Sexy {
class HTTPTransfer;
}

namespace tg {

// The score tables: the local table of this machine and the daily and global
// tables a score server sends back. Every new local score is also queued as a
// pending submission; UpdateOnlineScores posts the queue and the unsent local
// scores in one form post, IsUpdateComplete polls it and reads the reply. The
// wire format is described in ScoreProtocol.md.
class CRecords {
public:
    struct Record {
        std::string name;
        int32_t score = 0;
        std::string level;
        int32_t gems = 0;
        int32_t satisfaction = 0;
        bool generated = false;  // a placeholder row, not a real score
        bool sended = false;     // already sent to the server

        // Not archived: tells a row apart from its neighbours while a
        // submission is under way, so that only what was sent is marked sent.
        uint64_t serial = 0;

        template <class Archive>
        void serialize(Archive& ar, const unsigned int) {
            ar & name & score & level & gems & satisfaction & generated & sended;
        }
    };

    // A queued submission: a copy of the row and when it was made, as a
    // file time (100-ns units since 1601-01-01 UTC).
    struct SendRecord {
        Record record;
        uint64_t time = 0;

        template <class Archive>
        void save(Archive& ar, const unsigned int) const {
            ar & record;
            uint32_t low = static_cast<uint32_t>(time), high = static_cast<uint32_t>(time >> 32);
            ar & low & high;
        }
        template <class Archive>
        void load(Archive& ar, const unsigned int) {
            ar & record;
            uint32_t low = 0, high = 0;
            ar & low & high;
            time = (static_cast<uint64_t>(high) << 32) | low;
        }
        BOOST_SERIALIZATION_SPLIT_MEMBER()
    };

    static constexpr int max_local = 10;
    static constexpr int max_daily = 100;
    static constexpr int max_global = 100;

    // Update states.
    static constexpr int not_started = -1;
    static constexpr int not_completed = 0;
    static constexpr int complete_success = 1;
    static constexpr int complete_failure = 2;

    // Score types of GetRecord: 0 local, 1 daily, any other value global.
    static constexpr int local_scores = 0;
    static constexpr int daily_scores = 1;

    // The byte every byte of the submission is XORed with before it is
    // Base64-encoded, unless the scripts set another with SetScrambleKey.
    static constexpr int kDefaultScrambleKey = 0x5A;
    // A pending submission this old (24 hours, in 100-ns units) is dropped.
    static constexpr uint64_t kExpiry = 864000000000ull;
    static constexpr int kPlaceholderStringId = 98;

    CRecords();
    ~CRecords();
    CRecords(const CRecords&) = delete;
    CRecords& operator=(const CRecords&) = delete;

    // Every row of all three tables becomes a placeholder (the name is string
    // 98 of the string table, level "1 - 1", numbers 0, generated and sended).
    void ClearRecords();
    // The tables of a first run: placeholder rows, nothing queued, no URL
    // (for a start whose saved tables could not be read whole).
    void Reset();

    // Inserts the score into the local table and queues it; returns its place
    // (0-based) or -1 when it does not beat the last row (nothing changes
    // then). The satisfaction is stored divided by 10, rounded half up.
    int AddRecord(const std::string& name, int score, const std::string& level, int gems, float satisfaction);

    // Throws std::exception "Wrong place passed to function
    // CRecords::GetRecord !" for a place outside the selected table.
    const Record& GetRecord(int scoreType, int place) const;

    void SetUrl(const std::string& url) { mUrl = url; }
    const std::string& GetUrl() const { return mUrl; }
    bool IsOnlineAvailable() const { return !mUrl.empty(); }

    // The protocol's scramble byte (0 to 255; see ScoreProtocol.md). False,
    // and the key unchanged, for a value outside that range.
    bool SetScrambleKey(int key);
    int GetScrambleKey() const { return mScrambleKey; }

    // Purges expired submissions, then posts the pending submissions and the
    // unsent local scores to the URL. Always true.
    bool UpdateOnlineScores();
    // not_started, not_completed, or once the transfer has ended
    // complete_success (an HTTP 2xx status and a well-formed reply) or
    // complete_failure (nothing changed).
    int IsUpdateComplete();
    // Stops the transfer; the updating flag stays, so the next poll reports
    // the failure.
    void AbortOnlineUpdate();

    // Drops submissions 24 hours old or more; one dated in the future is
    // dated now.
    void PurgeExpired();

    // The submission text for the current queue and table (before scrambling).
    std::string BuildSubmissionText() const;
    // XORs every byte with the key; applying it twice restores the text.
    static std::string Scramble(std::string text, int key);
    // Reads a reply into the daily and global tables. False, and both tables
    // unchanged, for anything but a whole well-formed reply.
    bool ReadReply(const std::string& content);

    const std::vector<Record>& GetLocalTable() const { return mLocal; }
    const std::vector<SendRecord>& GetPending() const { return mPending; }
    bool IsUpdating() const { return mUpdating; }

    // Timeouts of later transfers (values <= 0: the transfer's defaults).
    void SetTransferTimeouts(int connectMs, int totalMs);

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int) const {
        ar & mUrl & mLocal & mPending;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int) {
        ar & mUrl & mLocal & mPending;
        AfterLoad();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    void AfterLoad();
    Record Placeholder() const;
    uint64_t NextSerial() { return ++mLastSerial; }

    std::string mUrl;
    bool mUpdating = false;
    std::vector<Record> mLocal;
    std::vector<SendRecord> mPending;
    std::vector<Record> mDaily;
    std::vector<Record> mGlobal;
    std::unique_ptr<Sexy::HTTPTransfer> mTransfer;

    int mScrambleKey = kDefaultScrambleKey;
    uint64_t mLastSerial = 0;
    // The rows the running submission carries, by serial: only these are
    // marked sent, and only their queued copies removed, when it succeeds.
    std::set<uint64_t> mInFlight;
};

// The process-wide score tables: created on first use, destroyed at exit; a
// use after that throws std::logic_error "Dead Reference Detected".
CRecords& records_manager();

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CRecords, "tg::CRecords")
