#pragma once

#include <string>
#include <vector>

namespace tessary::testing {

// While it lives, the test acts as an ordinary user, one that folder and file
// permissions apply to. A test run as root (as CI runs them) is let through
// every permission, so a case about a folder it may not write could not fail
// as intended. On Linux and the like, a process running as root takes the
// effective user and group "nobody" and no extra groups, and gets them back
// when this ends; for an ordinary user, and on Windows, it changes nothing.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // Why root could not be given up, or "" when it was, or did not have to be.
    const std::string& failure() const { return failure_; }

private:
    bool dropped_ = false;
    unsigned saved_group_ = 0;
    std::vector<unsigned> saved_groups_;
    std::string failure_;
};

}  // namespace tessary::testing
