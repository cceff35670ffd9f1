/*
 * Turns a console control event or the end of piped standard input into one shared event that
 * wait() blocks on.
 */
#include <windows.h>

#include <thread>

#include "stop_request.hpp"

namespace tessary::devhost {
namespace {

HANDLE stop_event() {
    // Manual reset: once set it stays set, so a stop asked for before wait() is called is not
    // lost.
    static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI on_console_event(DWORD) {
    ::SetEvent(stop_event());
    // TRUE marks the event as handled, so on Ctrl+C the default handler, which ends the process,
    // does not run.
    return TRUE;
}

}  // namespace

StopRequest::StopRequest() {
    ::SetConsoleCtrlHandler(&on_console_event, TRUE);
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input != nullptr && input != INVALID_HANDLE_VALUE && ::GetFileType(input) == FILE_TYPE_PIPE) {
        std::thread([input] {
            char byte = 0;
            DWORD got = 0;
            // The bytes themselves are dropped; what counts is the failed or empty read once the
            // other end is closed.
            while (::ReadFile(input, &byte, 1, &got, nullptr) && got == 1) {
            }
            ::SetEvent(stop_event());
        }).detach();
    }
}

void StopRequest::wait() { ::WaitForSingleObject(stop_event(), INFINITE); }

}  // namespace tessary::devhost
