#include "ordinary_user.hpp"

namespace tessary::testing {

// Windows has no root to give up: an administrator's own processes meet
// folder permissions as any user's do.
AsOrdinaryUser::AsOrdinaryUser() = default;
AsOrdinaryUser::~AsOrdinaryUser() = default;

}  // namespace tessary::testing
