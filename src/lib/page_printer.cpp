/*
 * Keeps one print callback behind a mutex and turns its asynchronous answer into a blocking call:
 * print copies the callback, starts it, then waits on a future until an answer or the limit
 * arrives.
 */
#include "page_printer.hpp"

#include <future>
#include <memory>
#include <stdexcept>

namespace tessary::host {

void PagePrinter::install(Print print) {
    std::lock_guard lock(mutex_);
    print_ = std::move(print);
}

void PagePrinter::remove() {
    std::lock_guard lock(mutex_);
    print_ = nullptr;
}

bool PagePrinter::available() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(print_);
}

void PagePrinter::print(const std::filesystem::path& pdf, std::chrono::seconds limit) const {
    Print print;
    {
        // The copy is called outside the lock, so a long print holds up neither install nor
        // remove; a remove in the meantime does not stop a print already started.
        std::lock_guard lock(mutex_);
        print = print_;
    }
    if (!print) throw std::runtime_error("this window cannot print to a file");
    // Shared with the window's thread, which may answer after we stop waiting.
    auto outcome = std::make_shared<std::promise<std::optional<std::string>>>();
    std::future<std::optional<std::string>> answer = outcome->get_future();
    print(pdf, [outcome](std::optional<std::string> failure) {
        try {
            outcome->set_value(std::move(failure));
        } catch (const std::future_error&) {
            // Answered twice: the first answer stands.
        }
    });
    if (answer.wait_for(limit) != std::future_status::ready) {
        throw std::runtime_error("the packet took too long to print");
    }
    // An empty optional means success; a value is the reason for the failure.
    if (const std::optional<std::string> failure = answer.get()) {
        throw std::runtime_error("the packet could not be printed: " + *failure);
    }
}

}  // namespace tessary::host
