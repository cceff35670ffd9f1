#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ordinary_user.hpp"

namespace tessary::testing {
namespace {

// The traditional id of "nobody": no file of the test belongs to it.
constexpr uid_t kNobody = 65534;

std::string failed(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

}  // namespace

AsOrdinaryUser::AsOrdinaryUser() {
    if (::geteuid() != 0) return;
    saved_group_ = ::getegid();
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0 && ::getgroups(count, groups.data()) != count) {
        failure_ = failed("getgroups");
        return;
    }
    saved_groups_.assign(groups.begin(), groups.end());
    // Groups first: once the user is no longer root, they cannot be changed.
    if (::setgroups(0, nullptr) != 0) {
        failure_ = failed("setgroups");
        return;
    }
    if (::setegid(kNobody) != 0) {
        failure_ = failed("setegid");
        ::setgroups(groups.size(), groups.data());
        return;
    }
    if (::seteuid(kNobody) != 0) {
        failure_ = failed("seteuid");
        ::setegid(saved_group_);
        ::setgroups(groups.size(), groups.data());
        return;
    }
    dropped_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (!dropped_) return;
    // The saved user id is still root's, so root comes back.
    (void)::seteuid(0);
    (void)::setegid(saved_group_);
    const std::vector<gid_t> groups(saved_groups_.begin(), saved_groups_.end());
    (void)::setgroups(groups.size(), groups.data());
}

}  // namespace tessary::testing
