#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tessary::storage {

// Writers of one database file in this process, served one at a time in the
// order they asked.
//
// SQLite lets one connection write at a time and makes the others wait with
// its busy handler, which only sleeps and tries again, up to 100 ms between
// tries and with no order among the waiters. Two commands writing back to back
// can then keep a third from ever finding the file free: on a busy machine it
// lost every try for longer than the busy time-out and failed with "database
// is locked" although nothing was wrong. Taking a turn here first means a
// command's write meets no other write of this process; the busy time-out is
// left for other processes.
class WriteTurns {
public:
    // Holds a turn from construction to destruction, waiting for it first.
    class Turn {
    public:
        explicit Turn(WriteTurns& turns) : turns_(turns) { turns_.take(); }
        ~Turn() { turns_.give_back(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        WriteTurns& turns_;
    };

private:
    void take() {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = next_ticket_++;
        served_.wait(lock, [&] { return now_serving_ == ticket; });
    }
    void give_back() {
        {
            std::lock_guard lock(mutex_);
            ++now_serving_;
        }
        served_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable served_;
    std::uint64_t next_ticket_ = 0;
    std::uint64_t now_serving_ = 0;
};

}  // namespace tessary::storage
