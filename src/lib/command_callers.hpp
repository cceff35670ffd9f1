#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tessary::host {

// The label of the one window; commands are granted to it alone.
inline constexpr std::string_view kMainWindowLabel = "main";

// Who sends a command. The desktop window and the test host both speak for
// the window labelled main; the team server's roles will join this list, each
// command then naming which of them may call it.
enum class Caller : std::uint8_t {
    desktop_window,
    test_host,
};

// Every caller, for whoever must go through them all.
inline constexpr Caller kEveryCaller[] = {Caller::desktop_window, Caller::test_host};

// A set of callers, fixed at build time in the command table.
class Callers {
public:
    constexpr Callers(std::initializer_list<Caller> callers) {
        for (Caller caller : callers) bits_ |= bit(caller);
    }
    constexpr bool contains(Caller caller) const { return (bits_ & bit(caller)) != 0; }

private:
    static constexpr std::uint32_t bit(Caller caller) { return std::uint32_t{1} << static_cast<unsigned>(caller); }
    std::uint32_t bits_ = 0;
};

}  // namespace tessary::host
